#include "platform/replacing_file.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/exceptions.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPartialSuffix[] = ".partial-XXXXXX";
constexpr int kMostLinks = 40;  // as the kernel's own limit on a chain of links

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

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

TReplacingFile::TReplacingFile(const std::string& target, const std::vector<std::string>& inputs)
    : target_(target), final_path_(FollowLinks(target)) {
  for (const std::string& input : inputs) {
    if (IsSameFile(final_path_, input)) Refuse(target, "it is the input \"" + input + "\"");
  }
  struct stat existing {};
  const bool exists = ::stat(final_path_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) Refuse(target, "it is a folder");
  if (exists && !S_ISREG(existing.st_mode)) Refuse(target, "it is not a regular file");

  const std::string folder = FolderOf(final_path_);
  const long name_max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  std::string pattern = PartialFilePattern(final_path_, name_max > 0 ? size_t(name_max) : size_t{NAME_MAX});
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw EFCreateError("Cannot create file \"" + target + "\"");
  if (exists) {
    // The new file takes the place of the old one: same owner where allowed, same permissions.
    // Where the owner is not ours to give, the file stays ours with the old permissions.
    [[maybe_unused]] const int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
    ::fchmod(fd, existing.st_mode & 0777);
  } else {
    // mkstemp makes the file private; give it the mode a plainly created file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  ::close(fd);
  temp_path_ = pattern;
}

TReplacingFile::~TReplacingFile() {
  if (!committed_) ::unlink(temp_path_.c_str());
}

void TReplacingFile::Commit() {
  if (::rename(temp_path_.c_str(), final_path_.c_str()) != 0) {
    throw EFCreateError("Cannot create file \"" + target_ + "\"");
  }
  committed_ = true;
}
