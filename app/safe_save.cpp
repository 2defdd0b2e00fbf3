#include "app/safe_save.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/dialogs.h"
#include "platform/replacing_file.h"

void SaveReplacing(const std::string& target, const std::function<void(const std::string& file)>& write,
                   const std::vector<std::string>& inputs) {
  TReplacingFile file(target, inputs);
  write(file.TempPath());
  file.Commit();
}

bool SaveFolderExists(QWidget* window, const std::string& target) {
  const std::filesystem::path path(target);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::error_code error;
  const QString name = QString::fromStdString(folder.string());
  if (!std::filesystem::is_directory(folder, error)) {
    Dialogs().ShowMessage(window, "The folder \"" + name + "\" does not exist. Nothing was saved.");
    return false;
  }
  // A file is made and removed again to learn whether the folder takes one,
  // so the user hears the reason before the save rather than a bare "Cannot
  // create file" after it (permissions alone do not tell: read-only file
  // systems, the administrator).
  std::string probe = (folder / ".vaglo-probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    Dialogs().ShowMessage(window, "The folder \"" + name + "\" cannot be written (" +
                                      QString::fromLocal8Bit(std::strerror(errno)) + "). Nothing was saved.");
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}
