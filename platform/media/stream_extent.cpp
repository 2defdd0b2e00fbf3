/*
 * Finds where a stream ends: ReadToEnd demuxes every packet and keeps the latest end among the
 * stream's packets, and FirstMissingByIndex checks the index entries against the input's byte
 * size.
 */
#include "platform/media/stream_extent.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace media_detail {

StreamEnd ReadToEnd(AVFormatContext& format, int stream_index) {
  StreamEnd end;
  AVPacket* packet = av_packet_alloc();
  if (!packet) return end;
  int errors = 0;
  for (;;) {
    const int r = av_read_frame(&format, packet);
    // EAGAIN is retried up to 63 times in a row; each good packet resets the count.
    if (r == AVERROR(EAGAIN) && ++errors < 64) continue;
    if (r < 0) break;  // the end, damage or an interrupt
    errors = 0;
    if (packet->stream_index == stream_index) {
      ++end.packets;
      // The end is pts, or dts without one, plus the duration, with a negative duration counted as
      // 0: pts 9000 with duration 3000 ends at 12000.
      const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      if (start != AV_NOPTS_VALUE)
        end.end = std::max(end.end, start + std::max<int64_t>(packet->duration, 0));
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return end;
}

int64_t FirstMissingByIndex(AVFormatContext& format, int stream_index) {
  if (!format.pb) return INT64_MIN;
  const int64_t size = avio_size(format.pb);
  if (size <= 0) return INT64_MIN;
  AVStream* st = format.streams[stream_index];
  int64_t first_missing = INT64_MIN;
  const int entries = avformat_index_get_entries_count(st);
  for (int i = 0; i < entries; ++i) {
    const AVIndexEntry* e = avformat_index_get_entry(st, i);
    // Keeps the earliest timestamp among entries whose bytes end past the input's size.
    if (e && e->pos + e->size > size &&
        (first_missing == INT64_MIN || e->timestamp < first_missing))
      first_missing = e->timestamp;
  }
  return first_missing;
}

}  // namespace media_detail
