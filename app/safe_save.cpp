#include "app/safe_save.h"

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
  if (std::filesystem::is_directory(folder, error)) return true;
  Dialogs().ShowMessage(window, "The folder \"" + QString::fromStdString(folder.string()) +
                                    "\" does not exist. Nothing was saved.");
  return false;
}
