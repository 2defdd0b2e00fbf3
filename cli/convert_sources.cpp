/*
 * Decides whether convert's inputs are frames rather than a video and turns them into a frame
 * list: a lone GIF goes to the GIF reader, and every other input is expanded into a list of
 * picture files.
 */
#include "cli/convert_sources.h"

#include <filesystem>

#include "cli/cli_command.h"

namespace {

bool IsFolder(const std::string& path) {
  std::error_code error;
  // The error_code form treats a missing or unreadable path as not a folder instead of throwing.
  return std::filesystem::is_directory(path, error);
}

}  // namespace

bool AreFrameSources(const std::vector<std::string>& inputs) {
  return inputs.size() > 1 ||
         (inputs.size() == 1 && (IsFolder(inputs[0]) || IsGifFile(inputs[0]) || IsPictureFile(inputs[0])));
}

TOpenedFrames OpenFrameSources(const std::vector<std::string>& inputs, const TFrameFolder& folder) {
  // A GIF is taken only as the sole input; in a longer list the loop below refuses it.
  if (inputs.size() == 1 && IsGifFile(inputs[0])) return OpenGifFrames(inputs[0], folder);
  std::vector<std::string> pictures;
  for (const std::string& input : inputs) {
    if (IsFolder(input)) {
      const std::vector<std::string> inside = PicturesInFolder(input);
      pictures.insert(pictures.end(), inside.begin(), inside.end());
    } else if (IsGifFile(input)) {
      throw TUserError{input + " is a GIF: a GIF is converted alone, not among other inputs"};
    } else if (IsPictureFile(input)) {
      pictures.push_back(input);
    } else {
      throw TUserError{input + " is neither a PNG, JPEG or BMP picture nor a folder of them"};
    }
  }
  if (pictures.empty()) throw TUserError{"no PNG, JPEG or BMP picture among the inputs"};
  return OpenPictureFrames(pictures, folder);
}
