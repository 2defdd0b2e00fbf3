/*
 * Manages the folder that holds frame and still files. It names the files under path_, creates the
 * folder, clears old frame files and checks whether the disk can hold a capture. FrameFileBytes
 * gives one BMP's size, which CheckSpaceFor multiplies by the frame count and compares with the
 * free space statvfs reports. DefaultFrameFolder picks "temp" beside the executable when that can
 * be written or created, and otherwise a per-user cache folder.
 */
#include "capture/frame_folder.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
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
  // create_directories succeeds on a folder that already exists. The is_directory check still
  // rejects a path taken by something that is not a folder.
  if (error || !fs::is_directory(path_, error)) {
    throw EFCreateError("Cannot create the frame folder " + path_);
  }
}

void TFrameFolder::DeleteFrameFiles() const {
  // Tries both the .bmp and .jpg names for every number from 0 to 10000 and ignores each unlink
  // result.
  for (int n = 0; n <= 10000; ++n) {
    // A missing or locked file is skipped.
    ::unlink(FrameFile(n).c_str());
    ::unlink((path_ + "/" + std::to_string(n) + ".jpg").c_str());
  }
}

uint64_t FrameFileBytes(int width, int height) {
  constexpr uint64_t kHeaders = 54;  // file header and info header
  // BMP rows are padded to 4 bytes. Width 641 gives 1923 + 3 = 1926, rounded down to 1924. 640 x
  // 480 gives 54 + 1920*480 = 921654 bytes.
  const uint64_t row = (uint64_t(width) * 3 + 3) & ~uint64_t{3};
  return kHeaders + row * uint64_t(height);
}

std::optional<uint64_t> TFrameFolder::FreeBytes() const {
  struct statvfs status {};
  if (::statvfs(path_.c_str(), &status) != 0) return std::nullopt;
  // f_bavail counts blocks free to unprivileged users, and f_frsize is the block size.
  return uint64_t(status.f_bavail) * status.f_frsize;
}

namespace {

std::string Gigabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / 1e9);
  return text;
}

}  // namespace

std::optional<std::string> TFrameFolder::CheckSpaceFor(int frames, int width, int height) const {
  const std::optional<uint64_t> room = FreeBytes();
  const uint64_t needed = uint64_t(frames > 0 ? frames : 0) * FrameFileBytes(width, height);
  // If free space cannot be read, no warning is given. A negative frame count counts as zero
  // frames.
  if (!room || needed <= *room) return std::nullopt;
  return "the " + std::to_string(frames) + " frame files of " + std::to_string(width) + "x" +
         std::to_string(height) + " need " + Gigabytes(needed) + " in " + path_ + ", which has " +
         Gigabytes(*room) + " free";
}

std::string ExecutableFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  // Falls back to the working directory when /proc/self/exe cannot be read. If that also fails,
  // the result is an empty string.
  if (error) return fs::current_path(error).string();
  return exe.parent_path().string();
}

namespace {

// The folder can be written, or does not exist yet and could be made.
bool UsableFolder(const fs::path& path) {
  std::error_code error;
  if (fs::exists(path, error)) {
    // An existing folder must let this process add entries, which needs both write and search
    // permission.
    return fs::is_directory(path, error) && ::access(path.c_str(), W_OK | X_OK) == 0;
  }
  const fs::path parent = path.parent_path();
  // Only the immediate parent is checked, so a path two levels below an existing folder is
  // rejected.
  return fs::is_directory(parent, error) && ::access(parent.c_str(), W_OK | X_OK) == 0;
}

std::string UserCacheFolder() {
  // XDG_CACHE_HOME is used only when it is an absolute path. Next comes HOME/.cache, and then the
  // system temp directory.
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
