// The description of a rendered graph as a list of filters, each with its
// pins and the media types a pin offers: the material of the program's video
// information text. Built from what the demuxer and the codecs report.
#pragma once

#include <string>
#include <vector>

struct TMediaTypeInfo {
  std::string MajorType;  // "Video", "Audio", "Stream", ...
  std::string SubType;    // codec or sample layout, e.g. "MPEG-1 video", "RGB24"
  std::string Format;     // details, e.g. "160 x 120, 25 fps"

  // "Major Type: <major> - Sub Type: <sub> Format: <format>"
  std::string Description() const;
};

enum class TPinDirection { Input, Output };

struct TPinInfo {
  std::string Name;
  TPinDirection Direction = TPinDirection::Output;
  std::vector<TMediaTypeInfo> MediaTypes;
};

struct TFilterInfo {
  std::string Name;  // at most 128 characters
  std::vector<TPinInfo> Pins;
};
