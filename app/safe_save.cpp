#include "app/safe_save.h"

#include "platform/replacing_file.h"

void SaveReplacing(const std::string& target, const std::function<void(const std::string& file)>& write) {
  TReplacingFile file(target);
  write(file.TempPath());
  file.Commit();
}
