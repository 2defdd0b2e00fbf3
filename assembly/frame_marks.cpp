#include "assembly/frame_marks.h"

bool IsExcluded(const std::string& caption) {
  return caption.find(kExcludedMark) != std::string::npos;
}

std::string WithExclusionMark(const std::string& caption) {
  return IsExcluded(caption) ? caption : kExcludedMark + caption;
}

std::string WithoutExclusionMark(const std::string& caption) {
  if (!IsExcluded(caption)) return caption;
  if (caption.size() <= 3) return std::string();
  return caption.substr(3, 50);
}

std::string FrameFileName(int index) { return "frame" + std::to_string(index + 1) + ".bmp"; }
