// The status line after a save: the file's name and its size.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

// "Saved NAME (SIZE)", the size read from the file now on disk.
QString SavedFileText(const std::string& path);

// A size in bytes as people read it: "950 bytes", "12.3 KB", "4.1 MB".
QString FileSizeText(uintmax_t bytes);
