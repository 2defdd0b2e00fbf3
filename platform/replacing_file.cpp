#include "platform/replacing_file.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/exceptions.h"
#include "platform/run_lock.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPartialSuffix[] = ".partial-XXXXXX";
constexpr char kPartialMark[] = ".partial-";
constexpr size_t kRandomPart = 6;  // the X's mkstemp fills in
constexpr int kMostLinks = 40;  // as the kernel's own limit on a chain of links
constexpr int kMostTries = 10;  // private files a sweep of another run may remove before ours is locked

[[noreturn]] void Refuse(const std::string& target, const std::string& why) {
  throw EFCreateError("Cannot create file \"" + target + "\": " + why);
}

// The target with every symbolic link along the chain followed to the file it
// names; a link to a file not yet there leads to where that file will be made.
std::string FollowLinks(const std::string& target) {
  fs::path path(target);
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path.string();
    std::error_code error;
    const fs::path next = fs::read_symlink(path, error);
    if (error) Refuse(target, "the link cannot be read");
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  Refuse(target, "too many links");
}

std::string FolderOf(const std::string& path) {
  const fs::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

mode_t CreatedFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string PartialFilePattern(const std::string& target, size_t name_max) {
  const fs::path path(target);
  std::string name = path.filename().string();
  const size_t room = name_max - 1 - (sizeof kPartialSuffix - 1);  // the leading '.'
  if (name.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return (fs::path(FolderOf(target)) / ("." + name + kPartialSuffix)).string();
}

bool IsPartialFileName(const std::string& name) {
  const size_t tail = sizeof kPartialMark - 1 + kRandomPart;
  if (name.size() < 1 + tail || name[0] != '.') return false;
  if (name.compare(name.size() - tail, sizeof kPartialMark - 1, kPartialMark) != 0) return false;
  for (size_t i = name.size() - kRandomPart; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

TReplacingFile::TReplacingFile(const std::string& target, const std::vector<std::string>& inputs,
                               TTargetLinks links)
    : target_(target), final_path_(links == TTargetLinks::Follow ? FollowLinks(target) : target) {
  for (const std::string& input : inputs) {
    if (IsSameFile(final_path_, input)) Refuse(target, "it is the input \"" + input + "\"");
  }
  // A link under a name that is replaced, not followed, is no file of the user's.
  struct stat existing {};
  const bool exists = ::lstat(final_path_.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode);
  if (exists && S_ISDIR(existing.st_mode)) Refuse(target, "it is a folder");
  if (exists && !S_ISREG(existing.st_mode)) Refuse(target, "it is not a regular file");

  // Everything the rename at the end could fail on is asked now, before the work.
  const std::string folder = FolderOf(final_path_);
  const long name_limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const size_t name_max = name_limit > 0 ? size_t(name_limit) : size_t{NAME_MAX};
  if (fs::path(final_path_).filename().string().size() > name_max) Refuse(target, std::strerror(ENAMETOOLONG));
  if (exists && ::access(final_path_.c_str(), W_OK) != 0) Refuse(target, std::strerror(errno));

  for (int attempt = 0; fd_ < 0; ++attempt) {
    std::string pattern = PartialFilePattern(final_path_, name_max);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) Refuse(target, std::strerror(errno));
    if (LockForRun(fd, pattern)) {
      fd_ = fd;
      temp_path_ = pattern;
    } else {
      ::close(fd);
      if (attempt + 1 == kMostTries) Refuse(target, "its private file was removed by another run");
    }
  }
  if (exists) {
    // The new file takes the place of the old one: same owner where allowed, same permissions.
    // Where the owner is not ours to give, the file stays ours with the old permissions.
    [[maybe_unused]] const int owned = ::fchown(fd_, existing.st_uid, existing.st_gid);
    mode_ = existing.st_mode & 0777;
  } else {
    mode_ = CreatedFileMode();  // mkstemp made it private; it gets a plainly created file's mode at the end
  }
  RemoveStaleLeftovers(folder, IsPartialFileName);
}

TReplacingFile::~TReplacingFile() {
  if (!committed_) ::unlink(temp_path_.c_str());
  ::close(fd_);  // after the rename or removal: no sweep takes the file before
}

void TReplacingFile::Commit() {
  ::fchmod(fd_, mode_);
  if (::rename(temp_path_.c_str(), final_path_.c_str()) != 0) Refuse(target_, std::strerror(errno));
  committed_ = true;
}
