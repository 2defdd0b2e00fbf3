/*
 * Picks the video stream to decode from an opened container. It drops attached pictures and
 * streams whose size is unknown or above max_pixels. It prefers default-marked streams only when
 * the marking tells candidates apart, then takes the largest area. It writes a note when more than
 * one candidate remained.
 */
#include "platform/media/video_stream_choice.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <vector>

namespace media_detail {

VideoStreamChoice ChooseVideoStream(const AVFormatContext& format, long long max_pixels) {
  std::vector<const AVStream*> candidates;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVStream* st = format.streams[i];
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC))
      continue;
    if (par->width <= 0 || par->height <= 0 ||
        static_cast<long long>(par->width) * par->height > max_pixels)
      continue;
    candidates.push_back(st);
  }
  VideoStreamChoice choice;
  if (candidates.empty()) return choice;
  size_t marked = 0;
  for (const AVStream* st : candidates) marked += (st->disposition & AV_DISPOSITION_DEFAULT) != 0;
  // A mark that every candidate carries, or none does, says nothing, so it is ignored: with three
  // candidates and two marked, only those two compete; with all three marked, all three compete.
  const bool by_mark = marked > 0 && marked < candidates.size();
  const AVStream* best = nullptr;
  auto area = [](const AVStream* st) {
    return static_cast<long long>(st->codecpar->width) * st->codecpar->height;
  };
  for (const AVStream* st : candidates) {
    if (by_mark && !(st->disposition & AV_DISPOSITION_DEFAULT)) continue;
    // Strict greater-than keeps the earliest of equal areas, so two 1920x1080 streams leave the
    // lower index.
    if (!best || area(st) > area(best)) best = st;
  }
  choice.index = best->index;
  bool one_size = true;
  for (const AVStream* st : candidates) one_size = one_size && area(st) == area(best);
  const char* why = by_mark ? "marked as the default" : one_size ? "the first" : "the largest";
  if (candidates.size() > 1) {
    choice.note = "the file holds " + std::to_string(candidates.size()) +
                  " video streams; stream " + std::to_string(best->index) + " (" +
                  std::to_string(best->codecpar->width) + "x" +
                  std::to_string(best->codecpar->height) + ", " + why + ") is shown";
  }
  return choice;
}

}  // namespace media_detail
