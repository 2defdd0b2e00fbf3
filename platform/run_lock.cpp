/*
 * Locks a run's private files and folders with an exclusive flock, and sweeps a folder for
 * leftovers whose lock can be taken at once. LockForRun waits for the lock, then checks that the
 * name still leads to the opened file. RemoveIfStale holds that same lock while it removes, so a
 * new run and a sweep never act on one file together.
 */
#include "platform/run_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace {

// The open file and the name are one file.
bool SameFile(int fd, const std::string& path) {
  struct stat opened {}, named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

void RemoveIfStale(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || status.st_uid != ::geteuid()) return;
  const bool folder = S_ISDIR(status.st_mode);
  if (!folder && !S_ISREG(status.st_mode)) return;
  // O_NOFOLLOW refuses a link put under the name after the lstat. O_NONBLOCK keeps the open from
  // hanging if the entry became a pipe in the meantime.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return;
  // Held while removing, so that a run starting meanwhile waits and then sees its name gone.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path)) {
    std::error_code error;
    if (folder)
      std::filesystem::remove_all(path, error);
    else
      ::unlink(path.c_str());
  }
  ::close(fd);
}

}  // namespace

bool LockForRun(int fd, const std::string& path) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return SameFile(fd, path);
}

void RemoveStaleLeftovers(const std::string& folder, const std::function<bool(const std::string&)>& matches) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  // Names are collected first and removed only after the listing is closed, so removals do not
  // change the folder while readdir walks it.
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(listing)) {
    if (matches(entry->d_name)) candidates.push_back(folder + "/" + entry->d_name);
  }
  ::closedir(listing);
  for (const std::string& path : candidates) RemoveIfStale(path);
}
