#include "app/safe_save.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/exceptions.h"

namespace {

// Removes the private file unless it was renamed over the target.
struct TPrivateFile {
  std::string path;
  bool kept = false;
  ~TPrivateFile() {
    if (!kept) ::unlink(path.c_str());
  }
};

}  // namespace

void SaveReplacing(const std::string& target, const std::function<void(const std::string& file)>& write) {
  namespace fs = std::filesystem;
  const fs::path path(target);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string name = ".";
  name += path.filename().string();
  name += ".partial-XXXXXX";
  std::string pattern = (folder / name).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw EFCreateError("Cannot create file \"" + target + "\"");
  // mkstemp makes the file private; give it the mode a plainly created file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);

  TPrivateFile file{pattern};
  write(file.path);
  if (::rename(file.path.c_str(), target.c_str()) != 0)
    throw EFCreateError("Cannot create file \"" + target + "\"");
  file.kept = true;
}
