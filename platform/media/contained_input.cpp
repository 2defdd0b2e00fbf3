#include "platform/media/contained_input.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cerrno>
#include <cstring>
#include <string_view>

namespace media_detail {
namespace {

// Demuxers whose input is a list of other inputs, or a description of
// network streams; each would open what the list names.
constexpr std::string_view kListDemuxers[] = {
    "hls", "dash", "concat", "webm_dash_manifest", "imf",
    "sdp", "rtsp", "rtp",    "avisynth",           "vapoursynth",
};

bool IsListDemuxer(std::string_view names) {
  // A demuxer's name may list several, "mov,mp4,m4a,...".
  while (!names.empty()) {
    const size_t comma = names.find(',');
    const std::string_view name = names.substr(0, comma);
    for (std::string_view refused : kListDemuxers)
      if (name == refused) return true;
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

ContainedInput::ContainedInput(AVFormatContext* format, std::string own_url)
    : own_url_(std::move(own_url)), default_open_(format->io_open) {
  format->opaque = this;
  format->io_open = Open;
}

std::string ContainedInput::RefusedDemuxer(const AVInputFormat* format) {
  if (!format) return "";
  // Demuxers that open their input themselves, other than single pictures
  // (whose name patterns are switched off), read places the file names.
  const bool opens_itself =
      (format->flags & AVFMT_NOFILE) && std::strcmp(format->name, "image2") != 0;
  if (!IsListDemuxer(format->name) && !opens_itself) return "";
  return std::string("it is a playlist or a list of other files or streams (") +
         (format->long_name ? format->long_name : format->name) +
         "), and only files that hold their own media are opened";
}

int ContainedInput::Open(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                         AVDictionary** options) {
  auto* self = static_cast<ContainedInput*>(s->opaque);
  if (self && self->default_open_ && url && !self->own_url_.empty() && self->own_url_ == url &&
      !(flags & AVIO_FLAG_WRITE))
    return self->default_open_(s, pb, url, flags, options);
  if (self && self->refused_url_.empty()) self->refused_url_ = url ? url : "";
  return AVERROR(EPERM);
}

}  // namespace media_detail
