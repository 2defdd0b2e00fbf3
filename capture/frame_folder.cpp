#include "capture/frame_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/exceptions.h"

namespace fs = std::filesystem;

std::string TFrameFolder::FrameFile(int n) const { return path_ + "/frame" + std::to_string(n) + ".bmp"; }

std::string TFrameFolder::StillFile(int k) const { return path_ + "/" + std::to_string(k) + ".bmp"; }

void TFrameFolder::Create() const {
  std::error_code error;
  fs::create_directories(path_, error);
  if (error || !fs::is_directory(path_, error)) {
    throw EFCreateError("Cannot create the frame folder " + path_);
  }
}

void TFrameFolder::DeleteFrameFiles() const {
  for (int n = 0; n <= 10000; ++n) {
    // A missing or locked file is skipped.
    ::unlink(FrameFile(n).c_str());
    ::unlink((path_ + "/" + std::to_string(n) + ".jpg").c_str());
  }
}

std::string ExecutableFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return fs::current_path(error).string();
  return exe.parent_path().string();
}

namespace {

// The folder can be written, or does not exist yet and could be made.
bool UsableFolder(const fs::path& path) {
  std::error_code error;
  if (fs::exists(path, error)) {
    return fs::is_directory(path, error) && ::access(path.c_str(), W_OK | X_OK) == 0;
  }
  const fs::path parent = path.parent_path();
  return fs::is_directory(parent, error) && ::access(parent.c_str(), W_OK | X_OK) == 0;
}

std::string UserCacheFolder() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') return cache;
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
    return std::string(home) + "/.cache";
  }
  return fs::temp_directory_path().string();
}

}  // namespace

TFrameFolder DefaultFrameFolder() {
  const std::string beside = ExecutableFolder() + "/temp";
  if (UsableFolder(beside)) return TFrameFolder(beside);
  return TFrameFolder(UserCacheFolder() + "/vaglo/temp");
}
