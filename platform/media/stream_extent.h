// Where a video stream really ends, when the container does not say or
// says more than the file holds: read to the end for streams without a
// stated duration (raw H.264 or MJPEG, a Matroska recording that was never
// finished), and compare the index with the bytes present for files cut
// short (an MP4 whose index lies before its media).
#pragma once

#include <cstdint>

struct AVFormatContext;

namespace media_detail {

struct StreamEnd {
  int64_t end = INT64_MIN;  // in the stream's time base; INT64_MIN: not found
  int64_t packets = 0;      // packets of the stream read
};

// Reads every packet of the input (nothing is decoded) and gives the end of
// the last packet of `stream_index`. The demuxer is left at the end of the
// input: the caller seeks back. Gives up early when the interrupt
// callback says so.
StreamEnd ReadToEnd(AVFormatContext& format, int stream_index);

// The start of the first packet of `stream_index` that the index places
// past the end of the file (INT64_MIN when the index holds none, or the
// input's size is unknown).
int64_t FirstMissingByIndex(AVFormatContext& format, int stream_index);

}  // namespace media_detail
