// A file that replaces its target only when complete: it is created at once
// beside the target under a private name (so an unwritable target fails
// before any work), written through TempPath(), and renamed over the target
// by Commit(). Destroyed without Commit(), it removes the private file, so a
// failure part-way leaves an existing target as it was and no partial file.
//
// A target the user names (TTargetLinks::Follow) that is a symbolic link is
// written through: the file the link leads to is replaced and the link stays.
// Files a command makes inside a folder (TTargetLinks::Replace) never go
// through a link: a link under the name is itself replaced. A target that
// exists but is not a regular file (a folder, a device, a pipe, a socket) is
// refused, as is one that is the same file as one of the inputs the caller
// names, a name too long for its folder, and an existing file this user may
// not write. A replaced file keeps its permissions (and its owner, where the
// process may set it).
//
// The private file is held under a run lock (platform/run_lock.h) from its
// creation to its end; making one removes the stale private files of killed
// runs from the same folder.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

enum class TTargetLinks { Follow, Replace };

class TReplacingFile {
 public:
  // Raises EFCreateError naming the target, and the system's reason where
  // there is one, when it is refused or the private file cannot be made.
  explicit TReplacingFile(const std::string& target, const std::vector<std::string>& inputs = {},
                          TTargetLinks links = TTargetLinks::Follow);
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  const std::string& TempPath() const { return temp_path_; }
  // The file that Commit() replaces: the target, with its links followed
  // when they are.
  const std::string& FinalPath() const { return final_path_; }
  // Renames the private file over the target. Raises EFCreateError on failure.
  void Commit();

 private:
  std::string target_;
  std::string final_path_;
  std::string temp_path_;
  int fd_ = -1;  // the private file, open and locked for this object's life
  mode_t mode_ = 0;
  bool committed_ = false;
};

// True when both names lead to one existing file (same device and inode).
bool IsSameFile(const std::string& a, const std::string& b);

// The private name beside `target` for its temporary file, as a mkstemp
// pattern: "." + name + ".partial-XXXXXX", the name shortened (on a whole
// UTF-8 character) when that would pass `name_max` bytes.
std::string PartialFilePattern(const std::string& target, size_t name_max);

// True for a name PartialFilePattern makes once mkstemp has filled it in.
bool IsPartialFileName(const std::string& name);
