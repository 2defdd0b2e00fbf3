// Which of a file's video streams is shown: the one marked default when
// only some are marked, the largest picture among those, the first of equal
// ones; cover art and pictures of no size or too large to decode never.
// This is the stream FFmpeg's own tools take.
#pragma once

#include <string>

struct AVFormatContext;

namespace media_detail {

struct VideoStreamChoice {
  int index = -1;    // -1: no video stream to show
  std::string note;  // when several could be shown: which one is, and why
};

VideoStreamChoice ChooseVideoStream(const AVFormatContext& format, long long max_pixels);

}  // namespace media_detail
