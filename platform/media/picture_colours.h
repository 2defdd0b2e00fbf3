// How a decoded picture's samples map to colours: the YCbCr matrix, the
// range of its levels and where its chroma samples sit. Read from what the
// stream says of itself; what it leaves unsaid is guessed as players do.
#pragma once

struct AVFrame;

namespace media_detail {

struct PictureColours {
  int matrix = 0;          // one of swscale's SWS_CS_* matrices
  bool full_range = false;  // levels 0-255 rather than 16-235 (16-240 chroma)
  int chroma_x = -513;      // chroma sample position in 1/256 luma pixels,
  int chroma_y = -513;      // -513 for swscale's own default (centred)
};

// An untagged matrix is BT.709 for HD pictures (1280 wide or more, or taller
// than 576) and BT.601 below; an untagged range is limited, but full for
// JPEG-style formats; untagged chroma sits where FFmpeg's own scaler puts it
// when it writes 4:2:0 (between the luma samples), which is where the
// pictures FFmpeg makes have it.
PictureColours ColoursOf(const AVFrame& frame);

}  // namespace media_detail
