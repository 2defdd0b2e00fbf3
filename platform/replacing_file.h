// A file that replaces its target only when complete: it is created at once
// beside the target under a private name (so an unwritable target fails
// before any work), written through TempPath(), and renamed over the target
// by Commit(). Destroyed without Commit(), it removes the private file, so a
// failure part-way leaves an existing target as it was and no partial file.
#pragma once

#include <string>

class TReplacingFile {
 public:
  // Raises EFCreateError naming the target when the private file cannot be made.
  explicit TReplacingFile(const std::string& target);
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  const std::string& TempPath() const { return temp_path_; }
  // Renames the private file over the target. Raises EFCreateError on failure.
  void Commit();

 private:
  std::string target_;
  std::string temp_path_;
  bool committed_ = false;
};
