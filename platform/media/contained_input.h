// Keeps a demuxer inside the one input it was given. Playlists and lists of
// files (HLS, DASH, concat lists, RTSP/SDP descriptions) make FFmpeg open
// further URLs named inside the input: a downloaded "clip" could then copy
// any local media file into a GIF. Such inputs are refused by their demuxer
// before their header is read, and every URL a demuxer asks to open other
// than the input itself is refused as well.
#pragma once

#include <string>

struct AVFormatContext;
struct AVInputFormat;
struct AVIOContext;
struct AVDictionary;

namespace media_detail {

class ContainedInput {
 public:
  // Installs the guard on `format` (before avformat_open_input) and keeps
  // its state in `format->opaque`; `own_url` is the only URL it may open
  // (empty for bytes read through custom I/O: then none). The guard must
  // outlive the format context's use.
  ContainedInput(AVFormatContext* format, std::string own_url);
  ContainedInput(const ContainedInput&) = delete;
  ContainedInput& operator=(const ContainedInput&) = delete;

  // Why a demuxer is not allowed: it reads its media from other files or
  // places; empty when it holds its own media.
  static std::string RefusedDemuxer(const AVInputFormat* format);
  // The first URL other than the input itself that the demuxer asked to
  // open (and was refused); empty when none.
  const std::string& RefusedUrl() const { return refused_url_; }

 private:
  using OpenFunction = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);
  static int Open(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                  AVDictionary** options);

  std::string own_url_;
  OpenFunction default_open_ = nullptr;
  std::string refused_url_;
};

}  // namespace media_detail
