#include "platform/replacing_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/exceptions.h"

TReplacingFile::TReplacingFile(const std::string& target) : target_(target) {
  namespace fs = std::filesystem;
  const fs::path path(target);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string name = ".";
  name.append(path.filename().string()).append(".partial-XXXXXX");
  std::string pattern = (folder / name).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw EFCreateError("Cannot create file \"" + target + "\"");
  // mkstemp makes the file private; give it the mode a plainly created file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  temp_path_ = pattern;
}

TReplacingFile::~TReplacingFile() {
  if (!committed_) ::unlink(temp_path_.c_str());
}

void TReplacingFile::Commit() {
  if (::rename(temp_path_.c_str(), target_.c_str()) != 0) {
    throw EFCreateError("Cannot create file \"" + target_ + "\"");
  }
  committed_ = true;
}
