// The demuxer and decoders of one opened file: reads packets, decodes video
// and sound, converts pictures to 24-bit BGR and seeks frame-accurately.
// Not thread-safe: the streaming thread owns it (the constructor may run on
// any thread before the hand-over).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/media_info.h"
#include "platform/media/video_frame.h"

namespace media_detail {

// Decoded sound, interleaved signed 16-bit, at the source's rate.
struct AudioChunk {
  int64_t position = 0;  // 100 ns units from the start of the media
  int frames = 0;
  std::vector<int16_t> samples;
};

class MediaSource {
 public:
  // Opens a file, or bytes held in memory (`name` then only labels errors).
  // `abort`, when set, makes blocking reads give up. Throws EMediaError
  // naming the cause when the input cannot be played.
  static std::unique_ptr<MediaSource> OpenFile(const std::string& path,
                                               const std::atomic<bool>* abort = nullptr);
  static std::unique_ptr<MediaSource> OpenMemory(std::vector<uint8_t> bytes, const std::string& name,
                                                 const std::atomic<bool>* abort = nullptr);
  ~MediaSource();
  MediaSource(const MediaSource&) = delete;
  MediaSource& operator=(const MediaSource&) = delete;

  // What the user should know of the file that is not an error: the stream
  // shown among several, a file that ends before its stated end.
  const std::vector<std::string>& Warnings() const;
  bool HasVideo() const;
  bool HasAudio() const;
  int VideoWidth() const;
  int VideoHeight() const;
  int64_t Duration() const;  // 100 ns units; 0 when unknown
  // The time between two pictures at the rate the video stream states
  // (100 ns units), whatever the playback keeps up with; 0 when it states none.
  int64_t FrameDuration() const;
  int AudioRate() const;     // of the chunks handed out
  int AudioChannels() const;
  // Sound is handed out at this rate and channel count (0: the source's
  // own, at most 2 channels). Set before sound is first decoded.
  void SetAudioOutput(int sample_rate, int channels);
  // The source, decoder filters and their pins (the grabber and renderers
  // are added by the graph).
  std::vector<TFilterInfo> Describe() const;

  // The frame whose display span holds `target` (the last frame for targets
  // past the end, the first for targets before it); nullptr when nothing can
  // be decoded. Decodes forward from the current frame when the target lies
  // ahead and no key frame lies between them; otherwise seeks the demuxer.
  // `force_demux_seek` always seeks the demuxer (to restart the sound too).
  TVideoFramePtr SeekVideo(int64_t target, bool force_demux_seek = false);
  // The frame after the last one handed out; nullptr at the end.
  TVideoFramePtr NextVideoFrame();
  // Moves on to the next frame without converting it (a frame that is
  // dropped unseen); false at the end.
  bool SkipVideoFrame();
  // The frame moved to last (converted now if it was skipped); nullptr
  // before the first.
  TVideoFramePtr CurrentVideoFrame();
  // Display time of the frame NextVideoFrame would give, decoding it now.
  std::optional<int64_t> PeekNextVideoPosition();

  // Sound-only sources: restart the sound at `target`.
  void SeekAudio(int64_t target);
  // Reads on until decoded sound reaches `until` or the input ends.
  void FillAudio(int64_t until);
  // Decoded sound waiting to be played, in order. Sound is decoded only while
  // enabled (playing); disabling drops what waits.
  std::deque<AudioChunk>& AudioQueue() { return audio_queue_; }
  void SetAudioEnabled(bool enabled);
  bool InputEnded() const { return input_ended_; }

 private:
  struct Impl;
  explicit MediaSource(std::unique_ptr<Impl> impl);
  void FindOrigin();
  void FindEnd();
  bool ReadPacket();
  bool DecodeVideoFrame();  // into the look-ahead slot
  void DecodeAudioPacket(const void* packet);
  void DemuxSeek(int64_t target, int stream_index);
  TVideoFramePtr Convert();
  bool KeyFrameBetween(int64_t from, int64_t to) const;

  std::unique_ptr<Impl> impl_;
  std::deque<AudioChunk> audio_queue_;
  bool audio_enabled_ = false;
  bool input_ended_ = false;
};

}  // namespace media_detail
