/*
 * Builds the status text after a save from the file's name and its size on disk.
 */
#include "app/save_status.h"

#include <filesystem>

QString FileSizeText(uintmax_t bytes) {
  if (bytes < 1024) return QString::number(bytes) + " bytes";
  // Steps are 1024, so 1536 bytes reads "1.5 KB".
  if (bytes < 1024 * 1024) return QString::number(bytes / 1024.0, 'f', 1) + " KB";
  return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + " MB";
}

QString SavedFileText(const std::string& path) {
  const std::filesystem::path file(path);
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file, error);
  const QString name = QString::fromStdString(file.filename().string());
  // When the size cannot be read, only the name is shown.
  if (error) return "Saved " + name;
  return "Saved " + name + " (" + FileSizeText(size) + ")";
}
