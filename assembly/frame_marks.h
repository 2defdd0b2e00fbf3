// Exclusion marks of the frame list: an item whose caption contains "[X]" is left
// out of the build. The mark is put in front of the caption and taken off again.
#pragma once

#include <string>

inline constexpr char kExcludedMark[] = "[X]";

bool IsExcluded(const std::string& caption);

// "[X]" + caption, unless the caption is already marked (the mark is never doubled).
std::string WithExclusionMark(const std::string& caption);

// A marked caption loses its first three characters (at most 50 characters are
// kept after them); an unmarked caption comes back unchanged.
std::string WithoutExclusionMark(const std::string& caption);

// File name of the frame that list item `index` (from 0) stands for: "frame" + (index + 1) + ".bmp".
std::string FrameFileName(int index);
