// Test clips made in-process with FFmpeg's own encoders. Every video frame
// shows its own number as a 4 x 4 grid of black and white blocks (12 bits of
// frame number and a 4-bit check), big enough to survive lossy compression,
// so a test can tell exactly which frame a decoder handed it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_clips {

enum class ClipContainer {
  MpegPs,  // MPEG-1 video, MP2 sound, MPEG program stream (.mpg)
  Avi,     // MPEG-4 part 2 video, MP2 sound (.avi)
  Asf,     // WMV2 video, WMA2 sound (.wmv)
  Mp4,     // MPEG-4 part 2 video, AAC sound (.mp4)
  Mkv,     // MPEG-4 part 2 video, MP2 sound (.mkv)
  Mov,     // H.264 video (reordered frames), AAC sound, QuickTime (.mov)
  WebM,    // VP8 video, Vorbis sound (.webm)
  MpegTs,  // MPEG-2 video, MP2 sound, MPEG transport stream (.ts)
  RawH264,  // H.264 elementary stream, no container, no sound (.h264)
  RawMjpeg, // Motion JPEG pictures one after the other, no sound (.mjpeg)
  Wav,     // sound only, 16-bit PCM (.wav)
  Mp3,     // sound only, MPEG audio layer 3 (.mp3)
};

struct ClipOptions {
  ClipContainer container = ClipContainer::Mp4;
  int width = 160;
  int height = 120;
  int fps = 25;
  int frames = 50;
  int keyframe_interval = 12;  // frames between key frames
  int b_frames = 2;            // reordered frames, where the codec has them
  bool audio = true;           // a sine tone as long as the video
  int quantizer = 4;           // fixed quantizer: lower is better quality
  int rotation = 0;            // clockwise degrees a player turns the pictures
  bool streamed = false;       // written as a live recording: no duration, no index
  bool index_first = false;    // MP4 and MOV: the index before the media
  // A second video stream after the first (0: none), showing the same
  // frames at this size, and which of the two is marked as the default
  // stream (1 or 2; 0: neither).
  int second_width = 0;
  int second_height = 0;
  int marked_default = 0;
};

// The containers above from MPEG-PS to WebM, for table-driven tests.
const std::vector<ClipContainer>& AllVideoContainers();
const char* ContainerName(ClipContainer c);  // "mpeg-ps", "avi", ...
const char* ContainerExtension(ClipContainer c);  // ".mpg", ".avi", ...

// Encodes a clip to `path`. Throws std::runtime_error naming the failing step.
void MakeClip(const std::string& path, const ClipOptions& options);

// Encodes a clip into a fresh file under the system's temp folder and gives
// its path; the file is removed by the TempClip destructor.
class TempClip {
 public:
  explicit TempClip(const ClipOptions& options);
  ~TempClip();
  TempClip(const TempClip&) = delete;
  TempClip& operator=(const TempClip&) = delete;
  const std::string& path() const { return path_; }
  std::vector<uint8_t> Bytes() const;

 private:
  std::string path_;
};

// Writes bytes to a fresh temp file (removed by the destructor): for damaged
// copies of clips and files that are not videos.
class TempFile {
 public:
  TempFile(const std::vector<uint8_t>& bytes, const std::string& extension);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Reads the frame number drawn into a 24-bit BGR picture (rows top to bottom,
// `stride` bytes apart). Gives -1 when the pattern cannot be read.
int ReadFrameNumber(const uint8_t* bgr, int stride, int width, int height);

// The frame whose display span [n / fps, (n + 1) / fps) holds `ms`, clamped
// to the clip's frames.
int FrameAtMs(int64_t ms, int fps, int frames);

}  // namespace test_clips
