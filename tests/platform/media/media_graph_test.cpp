/*
 * Drives TMediaGraph with generated clips whose pictures carry their own frame numbers, so each
 * check can name the exact frame the graph delivered. ContainerTest repeats the opening, seek,
 * step and run, pause and stop checks for every video container; the other tests cover key frame
 * spacing, long program streams, graphs before Activate or after a failed render, Deactivate,
 * sound sinks, devices that pull sound, sound-only files, and grabbed frames and bitmaps. Each
 * test calls Activate, then RenderFile, then Pause or Run, and waits with WaitUntilIdle or WaitFor
 * before reading what the graph delivered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/bitmap.h"
#include "platform/media/audio_feed.h"
#include "platform/media/media_graph.h"
#include "tests/platform/media/clip_maker.h"
#include "tests/platform/media/media_test_support.h"

namespace {

using namespace media_test;
using test_clips::ClipContainer;
using test_clips::ClipOptions;
using test_clips::TempClip;

// 50 frames at 25 fps make a 2 s clip whose frame n spans [40n, 40n + 40) ms.
constexpr int kFrames = 50;
constexpr int kFps = 25;

class ContainerTest : public ::testing::TestWithParam<ClipContainer> {
 protected:
  // Each case gets a fresh 160 x 120 clip with sound in its container; the callback counts every
  // picture the grabber delivers, which lets tests require exactly one picture per seek or step.
  void SetUp() override {
    ClipOptions options;
    options.container = GetParam();
    options.frames = kFrames;
    options.fps = kFps;
    clip_ = std::make_unique<TempClip>(options);
    graph_.Activate();
    graph_.SampleGrabber().SetBufferCallback([this](double, const uint8_t*, size_t) { ++samples_; });
    graph_.RenderFile(clip_->path());
  }
  // The callback captures this and increments samples_, so it is removed before the fixture's
  // members are destroyed.
  void TearDown() override { graph_.SampleGrabber().SetBufferCallback(nullptr); }

  int Shown() { return FrameNumber(graph_.SampleGrabber().LastSample()); }
  void Settle() { ASSERT_TRUE(graph_.WaitUntilIdle(10s)); }

  // Declared before graph_, so it is destroyed after it and the temp file goes only once the graph
  // is gone.
  std::unique_ptr<TempClip> clip_;
  TMediaGraph graph_;
  std::atomic<int> samples_{0};
};

TEST_P(ContainerTest, OpensWithSizeDurationAndStreamDescriptions) {
  EXPECT_TRUE(graph_.Rendered());
  EXPECT_TRUE(graph_.HasVideo());
  EXPECT_TRUE(graph_.HasAudio());
  EXPECT_TRUE(graph_.SampleGrabber().Connected());
  EXPECT_EQ(graph_.VideoWidth(), 160);
  EXPECT_EQ(graph_.VideoHeight(), 120);
  EXPECT_NEAR(graph_.DurationMs(), kFrames * 1000 / kFps, 120);
  // 10000000 / 25 = 400000: a frame's 40 ms in 100 ns units.
  EXPECT_EQ(graph_.VideoFrameDuration(), 10000000 / kFps);  // the rate the file states, before any playback
  EXPECT_EQ(graph_.State(), TGraphState::Stopped);
  EXPECT_EQ(graph_.CurrentPosition(), 0);

  // The checks need an output pin offering 160 x 120 video, the Sample Grabber offering RGB24, and
  // a filter whose name holds "decoder" with an output type.
  bool source_video = false, grabber_rgb = false, decoder = false;
  for (const TFilterInfo& filter : graph_.Filters()) {
    EXPECT_FALSE(filter.Name.empty());
    for (const TPinInfo& pin : filter.Pins) {
      for (const TMediaTypeInfo& type : pin.MediaTypes) {
        const std::string d = type.Description();
        EXPECT_EQ(d.rfind("Major Type: ", 0), 0u) << d;
        // Input pins have only their description's prefix checked.
        if (pin.Direction != TPinDirection::Output) continue;
        if (d.find("Major Type: Video - Sub Type: ") == 0 && d.find(" Format: 160 x 120") != std::string::npos)
          source_video = true;
        if (filter.Name == "Sample Grabber" && type.SubType == "RGB24") grabber_rgb = true;
        if (filter.Name.find("decoder") != std::string::npos) decoder = true;
      }
    }
  }
  EXPECT_TRUE(source_video);
  EXPECT_TRUE(grabber_rgb);
  EXPECT_TRUE(decoder);
}

TEST_P(ContainerTest, PausedSeeksShowTheFrameWhoseSpanHoldsTheTarget) {
  ASSERT_TRUE(graph_.Pause());
  Settle();
  // Forward and backward jumps, frame edges, points between frames, the
  // first and the last frame.
  const int64_t targets_ms[] = {0,    1,    39,   40,   41,   79,  80,   500,  1999, 1960,
                                1959, 1000, 1020, 1040, 1041, 250, 260,  270,  1500, 1510,
                                700,  10,   1300, 1339, 1340, 880, 1985, 333,  1234, 0};
  for (const int64_t ms : targets_ms) {
    // The position must read the target at once, before settling, and each seek must deliver
    // exactly one picture: 39 ms is frame 0, 40 ms frame 1, 1339 ms frame 33 (33.475 rounded
    // down), and 1999 ms frame 49.
    const int before = samples_;
    graph_.SetPosition(ms * kMs);
    EXPECT_EQ(graph_.CurrentPosition(), ms * kMs);
    Settle();
    EXPECT_EQ(samples_ - before, 1) << "seek to " << ms << " ms";
    EXPECT_EQ(Shown(), test_clips::FrameAtMs(ms, kFps, kFrames)) << "seek to " << ms << " ms";
  }
}

TEST_P(ContainerTest, FrameStepsGiveTheNextFrames) {
  graph_.Pause();
  // 530 / 40 = 13.25, inside frame 13's span [520, 560).
  graph_.SetPosition(530 * kMs);  // frame 13
  Settle();
  ASSERT_EQ(Shown(), 13);
  for (int step = 1; step <= 5; ++step) {
    const int before = samples_;
    ASSERT_TRUE(graph_.StepFrame());
    Settle();
    EXPECT_EQ(samples_ - before, 1);
    EXPECT_EQ(Shown(), 13 + step);
  }
  EXPECT_EQ(graph_.State(), TGraphState::Paused);
}

TEST_P(ContainerTest, RunPauseAndStop) {
  graph_.Run();
  ASSERT_TRUE(WaitFor([&] { return samples_ >= 4; }));
  EXPECT_GE(Shown(), 3);

  // Pause keeps the current frame and the position.
  graph_.Pause();
  Settle();
  const int shown = Shown();
  const int count = samples_;
  const int64_t paused_at = graph_.CurrentPosition();
  // 120 ms is three frame spans, time enough for a paused graph to show any picture or position
  // change it should not.
  std::this_thread::sleep_for(120ms);
  EXPECT_EQ(samples_, count);
  EXPECT_EQ(Shown(), shown);
  EXPECT_EQ(graph_.CurrentPosition(), paused_at);
  // The paused position lies at or past the start of the frame on show: frame 12 means at least
  // 480 ms.
  EXPECT_GE(paused_at, int64_t(shown) * 40 * kMs);

  // Running again goes on from there.
  graph_.Run();
  ASSERT_TRUE(WaitFor([&] { return samples_ > count; }));
  EXPECT_GT(Shown(), shown);

  // Stop, then back to 0: nothing flows until the graph runs again.
  graph_.Stop();
  // Seeking a stopped graph must not deliver a picture; only the Pause below shows one.
  graph_.SetPosition(0);
  Settle();
  const int stopped_count = samples_;
  EXPECT_EQ(graph_.CurrentPosition(), 0);
  EXPECT_EQ(graph_.State(), TGraphState::Stopped);
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(samples_, stopped_count);
  // Pausing the stopped graph shows the frame at its position.
  graph_.Pause();
  Settle();
  EXPECT_EQ(samples_, stopped_count + 1);
  EXPECT_EQ(Shown(), 0);
  graph_.Run();

  // Playing to the end leaves the last frame and the position at the end.
  graph_.SetPosition(1850 * kMs);
  // 1850 ms is frame 46, so completion comes a few frames later, and the end position is compared
  // with Duration, in graph units, not with DurationMs.
  ASSERT_TRUE(WaitFor([&] { return graph_.Completed(); }));
  EXPECT_EQ(Shown(), kFrames - 1);
  EXPECT_EQ(graph_.CurrentPosition(), graph_.Duration());
}

INSTANTIATE_TEST_SUITE_P(Containers, ContainerTest, ::testing::ValuesIn(test_clips::AllVideoContainers()),
                         [](const auto& info) { return std::string(test_clips::ContainerName(info.param)); });

TEST(MediaGraphTest, SeeksAreExactWhateverTheKeyFrameSpacing) {
  const struct {
    ClipContainer container;
    int keyframe_interval;
  } cases[] = {{ClipContainer::MpegPs, 1}, {ClipContainer::Mp4, 1}, {ClipContainer::MpegPs, 100},
               {ClipContainer::Mp4, 100}, {ClipContainer::Asf, 100}};
  // An interval of 1 makes every frame a key frame; 100 exceeds the 50 frames, so no key frame is
  // due after the first and seeks must decode forward from the start.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(test_clips::ContainerName(c.container)) + " key frames every " +
                 std::to_string(c.keyframe_interval));
    ClipOptions options;
    options.container = c.container;
    options.keyframe_interval = c.keyframe_interval;
    options.frames = kFrames;
    options.audio = false;
    TempClip clip(options);
    TMediaGraph graph;
    graph.Activate();
    graph.RenderFile(clip.path());
    graph.Pause();
    // 960 and 961 ms both fall in frame 24; 1239 ms is the last millisecond of frame 30.
    for (const int64_t ms : {1500, 20, 1999, 960, 961, 0, 1200, 1239}) {
      graph.SetPosition(ms * kMs);
      ASSERT_TRUE(graph.WaitUntilIdle(10s));
      EXPECT_EQ(FrameNumber(graph.SampleGrabber().LastSample()), test_clips::FrameAtMs(ms, kFps, kFrames))
          << "seek to " << ms << " ms";
    }
  }
}

TEST(MediaGraphTest, LongProgramStreamsShowTheirFirstFrameAtZero) {
  // MPEG program streams of some length land a seek to the start on a
  // later key frame; position 0 must still show frame 0.
  ClipOptions options;
  options.container = ClipContainer::MpegPs;
  options.width = 640;
  options.height = 480;
  options.frames = 250;
  options.keyframe_interval = 15;
  options.audio = false;
  TempClip clip(options);
  TMediaGraph graph;
  graph.Activate();
  graph.RenderFile(clip.path());
  graph.Pause();
  // 250 frames at 25 fps run 10 s: 9990 ms falls in the last frame, 249, and 40 ms in frame 1.
  for (const int64_t ms : {0, 5000, 0, 9990, 40}) {
    graph.SetPosition(ms * kMs);
    ASSERT_TRUE(graph.WaitUntilIdle(10s));
    EXPECT_EQ(FrameNumber(graph.SampleGrabber().LastSample()), test_clips::FrameAtMs(ms, kFps, 250)) << ms;
  }
}

TEST(MediaGraphTest, InactiveAndEmptyGraphs) {
  TMediaGraph graph;
  EXPECT_FALSE(graph.Active());
  EXPECT_TRUE(graph.Filters().empty());
  EXPECT_THROW(graph.Run(), EMediaError);
  EXPECT_FALSE(graph.Pause());
  EXPECT_EQ(graph.CurrentPosition(), 0);
  EXPECT_EQ(graph.DurationMs(), 0);
  EXPECT_THROW(graph.RenderFile("/nonexistent.mpg"), EMediaError);

  graph.Activate();
  // Activate alone adds two filters, and a failed render must leave exactly these two.
  ASSERT_EQ(graph.Filters().size(), 2u);
  try {
    graph.RenderFile("/nonexistent/clip.mpg");
    FAIL() << "rendering a missing file succeeded";
  } catch (const EMediaError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/clip.mpg"), std::string::npos) << e.what();
  }
  // The graph stays active with nothing to play.
  EXPECT_TRUE(graph.Active());
  EXPECT_EQ(graph.Filters().size(), 2u);
  // Running with nothing rendered is accepted, but there is no frame to step to.
  EXPECT_NO_THROW(graph.Run());
  EXPECT_FALSE(graph.StepFrame());
  EXPECT_FALSE(graph.SampleGrabber().Connected());
}

TEST(MediaGraphTest, DeactivateReleasesTheFile) {
  TempClip clip(ClipOptions{});
  TMediaGraph graph;
  graph.Activate();
  graph.RenderFile(clip.path());
  graph.Run();
  ASSERT_TRUE(WaitFor([&] { return graph.SampleGrabber().SampleCount() > 0; }));
  // Deactivating a running graph must also drop the held pictures: both the grabber's and the
  // surface's become null.
  graph.Deactivate();
  EXPECT_FALSE(graph.Active());
  EXPECT_FALSE(graph.Rendered());
  EXPECT_FALSE(graph.SampleGrabber().Connected());
  EXPECT_EQ(graph.SampleGrabber().LastSample(), nullptr);
  EXPECT_EQ(graph.VideoSurface().LatestFrame(), nullptr);
}

// A sink that records what the graph asks of it.
struct SinkLog {
  // The sink writes these fields and the test reads them, both under this lock.
  std::mutex mutex;
  int rate = 0, channels = 0;
  int64_t frames = 0;
  std::vector<double> volumes;
};

class RecordingSink : public TAudioSink {
 public:
  // The log is shared because the graph owns the sink it builds from its factory, while the test
  // keeps reading the log.
  RecordingSink(std::shared_ptr<SinkLog> log, bool device) : log_(std::move(log)), device_(device) {}
  bool Open(int rate, int channels) override {
    std::lock_guard lock(log_->mutex);
    log_->rate = rate;
    log_->channels = channels;
    // With device_ false, Open fails as it would on a machine without a sound device; otherwise
    // clock_ keeps the played-frame count.
    return device_ && clock_.Open(rate, channels);
  }
  // Counts every frame offered, while clock_ decides how many are taken.
  size_t Write(const int16_t* s, size_t frames) override {
    std::lock_guard lock(log_->mutex);
    log_->frames += int64_t(frames);
    return clock_.Write(s, frames);
  }
  int64_t PlayedFrames() override { return clock_.PlayedFrames(); }
  void Pause() override { clock_.Pause(); }
  void Resume() override { clock_.Resume(); }
  void Flush() override { clock_.Flush(); }
  void SetVolume(double v) override {
    std::lock_guard lock(log_->mutex);
    // Each volume that reaches the sink is recorded in order as a linear gain.
    log_->volumes.push_back(v);
  }

 private:
  std::shared_ptr<SinkLog> log_;
  bool device_;
  TNullAudioSink clock_;
};

TEST(MediaGraphTest, SoundGoesToTheSinkAtTheGraphsVolume) {
  TempClip clip(ClipOptions{.container = ClipContainer::Mkv});
  auto log = std::make_shared<SinkLog>();
  TMediaGraph graph([log] { return std::make_unique<RecordingSink>(log, true); });
  graph.Activate();
  // Set before rendering, so the first recorded gain comes from the sink the render creates: -2000
  // hundredths of a dB is -20 dB, a gain of 0.1.
  graph.SetVolume(-2000);
  graph.RenderFile(clip.path());
  graph.Run();
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard lock(log->mutex);
    return log->frames > 0;
  }));
  graph.SetVolume(-10000);
  graph.SetVolume(0);
  graph.SetVolume(-20000);  // below the range: silent
  ASSERT_TRUE(graph.WaitUntilIdle(10s));
  // -20000 is clamped to the -10000 floor, which both Volume() reports and the fourth gain, 0,
  // shows.
  EXPECT_EQ(graph.Volume(), -10000);
  std::lock_guard lock(log->mutex);
  EXPECT_EQ(log->rate, 44100);
  EXPECT_EQ(log->channels, 2);
  ASSERT_EQ(log->volumes.size(), 4u);
  EXPECT_NEAR(log->volumes[0], 0.1, 1e-9);
  EXPECT_EQ(log->volumes[1], 0.0);
  EXPECT_EQ(log->volumes[2], 1.0);
  EXPECT_EQ(log->volumes[3], 0.0);
}

// A device whose clock leaps a second ahead once it has played a little,
// as when the picture cannot keep up: the picture must catch up by dropping
// frames rather than show every late one in a burst.
class LeapingSink : public TAudioSink {
 public:
  bool Open(int rate, int channels) override {
    rate_ = rate;
    return clock_.Open(rate, channels);
  }
  size_t Write(const int16_t* s, size_t frames) override { return clock_.Write(s, frames); }
  int64_t PlayedFrames() override {
    const int64_t played = clock_.PlayedFrames();
    // Once more than a tenth of a second has played (4410 frames at 44100 Hz), the clock reports
    // rate_ frames, one second, more than it played.
    return played > rate_ / 10 ? played + rate_ : played;
  }
  void Pause() override { clock_.Pause(); }
  void Resume() override { clock_.Resume(); }
  void Flush() override { clock_.Flush(); }
  void SetVolume(double) override {}

 private:
  int64_t rate_ = 44100;
  TNullAudioSink clock_;
};

TEST(MediaGraphTest, PlayingBehindTheClockDropsFramesToCatchUp) {
  TempClip clip(ClipOptions{.container = ClipContainer::Mkv, .frames = 75});  // 3 s
  TMediaGraph graph([] { return std::make_unique<LeapingSink>(); });
  std::mutex mutex;
  std::vector<int> shown;
  graph.SampleGrabber().SetBufferCallback([&](double time, const uint8_t*, size_t) {
    std::lock_guard lock(mutex);
    // Turns the sample time back into a frame number: 1.96 s * 25 + 0.5 rounds to frame 49.
    shown.push_back(static_cast<int>(time * kFps + 0.5));
  });
  graph.Activate();
  graph.RenderFile(clip.path());
  graph.Run();
  ASSERT_TRUE(WaitFor([&] { return graph.Completed(); }));
  graph.SampleGrabber().SetBufferCallback(nullptr);
  std::lock_guard lock(mutex);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 74);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  // A one-second leap at 25 fps leaves about 25 of the 75 frames unshown; under 60 shown allows
  // some slack.
  EXPECT_LT(shown.size(), 75u - 15u);  // about a second's 25 frames went unseen
}

TEST(MediaGraphTest, WithoutASoundDeviceThePictureStillPlays) {
  TempClip clip(ClipOptions{.container = ClipContainer::Avi});
  auto log = std::make_shared<SinkLog>();
  // Open fails here, so the picture must play with no sound written and no volume passed to the
  // sink.
  TMediaGraph graph([log] { return std::make_unique<RecordingSink>(log, false); });
  graph.Activate();
  graph.RenderFile(clip.path());
  graph.Run();
  ASSERT_TRUE(WaitFor([&] { return graph.SampleGrabber().SampleCount() >= 3; }));
  graph.SetVolume(-500);
  ASSERT_TRUE(graph.WaitUntilIdle(10s));
  // The volume is still stored and reported even though no sink took it.
  EXPECT_EQ(graph.Volume(), -500);
  std::lock_guard lock(log->mutex);
  EXPECT_EQ(log->frames, 0);
  EXPECT_TRUE(log->volumes.empty());
}

TEST(MediaGraphTest, ADevicePullsSoundInItsOwnFormatAtTheVolume) {
  TempClip clip(ClipOptions{.container = ClipContainer::Mkv});  // 44.1 kHz sine at 0.3 of full scale
  // The feed runs at 48 kHz stereo, the device's format, while the clip's sound is 44.1 kHz.
  auto feed = std::make_shared<TAudioFeed>(48000, 2);
  TMediaGraph graph(feed->SinkFactory());
  graph.Activate();
  graph.RenderFile(clip.path());

  // Pulls like a device would, 10 ms at a time, until 100 ms of sound came
  // (or 10 s passed); gives the loudest sample.
  std::vector<int16_t> buffer(480 * 2);
  // The buffer holds 480 stereo frames, 10 ms at 48 kHz; 4800 real frames make the 100 ms.
  auto peak_of_next_sound = [&] {
    int peak = 0;
    size_t sound = 0;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (sound < 4800 && std::chrono::steady_clock::now() < end) {
      // Pull gives how many frames were real sound, and only those are scanned for the peak.
      const size_t real = feed->Pull(buffer.data(), 480);
      for (size_t i = 0; i < real * 2; ++i) peak = std::max(peak, std::abs(int(buffer[i])));
      sound += real;
      std::this_thread::sleep_for(10ms);
    }
    return peak;
  };
  // Before Run the feed gives no real frames and fills the buffer with silence.
  EXPECT_EQ(feed->Pull(buffer.data(), 480), 0u);  // stopped: silence
  EXPECT_EQ(buffer[0], 0);
  graph.Run();
  // 0.3 of full scale is about 9830, checked within 1500.
  EXPECT_NEAR(peak_of_next_sound(), 0.3 * 32767, 1500);
  graph.SetVolume(-2000);  // a tenth, applied as the device pulls
  ASSERT_TRUE(graph.WaitUntilIdle(10s));
  // A tenth of about 9830 is about 983, checked within 300.
  EXPECT_NEAR(peak_of_next_sound(), 0.03 * 32767, 300);
  graph.Pause();
  ASSERT_TRUE(graph.WaitUntilIdle(10s));
  // Paused, the feed again gives no real frames, while the position has moved past 0.
  EXPECT_EQ(feed->Pull(buffer.data(), 480), 0u);
  EXPECT_GT(graph.CurrentPosition(), 0);
}

class SoundOnlyTest : public ::testing::TestWithParam<ClipContainer> {};

TEST_P(SoundOnlyTest, PlaysOnTheClock) {
  TempClip clip(ClipOptions{.container = GetParam()});
  TMediaGraph graph;
  graph.Activate();
  graph.RenderFile(clip.path());
  EXPECT_FALSE(graph.HasVideo());
  EXPECT_TRUE(graph.HasAudio());
  EXPECT_FALSE(graph.SampleGrabber().Connected());
  EXPECT_EQ(graph.VideoWidth(), 0);
  EXPECT_EQ(graph.VideoFrameDuration(), 0);
  EXPECT_NEAR(graph.DurationMs(), 2000, 50);
  EXPECT_FALSE(graph.StepFrame());
  graph.Run();
  ASSERT_TRUE(WaitFor([&] { return graph.CurrentPosition() > 100 * kMs; }));
  graph.SetPosition(1000 * kMs);
  // The position read right after the seek is already at or past the target.
  EXPECT_GE(graph.CurrentPosition(), 1000 * kMs);
  graph.Pause();
  ASSERT_TRUE(graph.WaitUntilIdle(10s));
  EXPECT_EQ(graph.SampleGrabber().SampleCount(), 0u);
  // An 8-bit bitmap whose format must stay as it is when there is no picture to copy.
  TBitmap untouched(4, 4, pf8bit);
  EXPECT_FALSE(graph.SampleGrabber().CopyLastSample(untouched));
  EXPECT_EQ(untouched.PixelFormat(), pf8bit);
}

INSTANTIATE_TEST_SUITE_P(SoundFiles, SoundOnlyTest, ::testing::Values(ClipContainer::Wav, ClipContainer::Mp3),
                         [](const auto& info) { return std::string(test_clips::ContainerName(info.param)); });

TEST(MediaGraphTest, VideoSurfaceFollowsTheGrabber) {
  TempClip clip(ClipOptions{.container = ClipContainer::Mp4});
  TMediaGraph graph;
  std::atomic<int> repaints{0};
  graph.VideoSurface().SetFrameListener([&] { ++repaints; });
  graph.Activate();
  graph.RenderFile(clip.path());
  graph.Pause();
  graph.SetPosition(400 * kMs);
  ASSERT_TRUE(graph.WaitUntilIdle(10s));
  EXPECT_EQ(FrameNumber(graph.VideoSurface().LatestFrame()), 10);
  // The surface holds the same frame object the grabber last delivered, not a copy.
  EXPECT_EQ(graph.VideoSurface().LatestFrame(), graph.SampleGrabber().LastSample());
  EXPECT_EQ(repaints, 2);  // the cue at 0, then the seek

  TBitmap bitmap;
  ASSERT_TRUE(graph.SampleGrabber().CopyLastSample(bitmap));
  EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
  EXPECT_EQ(bitmap.HandleType(), bmDIB);
  ASSERT_EQ(bitmap.Width(), 160);
  ASSERT_EQ(bitmap.Height(), 120);
  EXPECT_EQ(FrameNumber(bitmap), 10);
  graph.VideoSurface().SetFrameListener(nullptr);
}

// Grabbed bitmaps share the frame's pixels and frame buffers are reused:
// neither may change a frame someone still holds.
TEST(MediaGraphTest, GrabbedBitmapsAndHeldFramesKeepTheirPixels) {
  TempClip clip(ClipOptions{.container = ClipContainer::MpegPs});
  TMediaGraph graph;
  graph.Activate();
  graph.RenderFile(clip.path());
  graph.Pause();
  graph.SetPosition(400 * kMs);
  ASSERT_TRUE(graph.WaitUntilIdle(10s));
  const TVideoFramePtr held = graph.SampleGrabber().LastSample();
  ASSERT_EQ(FrameNumber(held), 10);
  TBitmap kept, changed;
  ASSERT_TRUE(graph.SampleGrabber().CopyLastSample(kept));
  ASSERT_TRUE(graph.SampleGrabber().CopyLastSample(changed));

  // Whitens every row of changed, 160 pixels of 3 bytes each; the held frame and the other copy
  // must still read 10, so writing one grabbed bitmap reaches neither the frame nor the other
  // bitmap.
  for (int y = 0; y < changed.Height(); ++y) std::fill_n(static_cast<uint8_t*>(changed.ScanLine(y)), 160 * 3, 0xFF);
  EXPECT_EQ(FrameNumber(held), 10);
  EXPECT_EQ(FrameNumber(kept), 10);

  // Each time is a whole multiple of 40 ms, so ms / 40 is its frame: 800 ms is frame 20, 1600 ms
  // frame 40.
  for (int ms : {800, 1200, 40, 1600}) {
    graph.SetPosition(ms * kMs);
    ASSERT_TRUE(graph.WaitUntilIdle(10s));
    EXPECT_EQ(FrameNumber(graph.SampleGrabber().LastSample()), ms / 40);
  }
  // Four more decoded frames have passed through the graph, and the held frame and the earlier
  // copy must still read 10.
  EXPECT_EQ(FrameNumber(held), 10);
  EXPECT_EQ(FrameNumber(kept), 10);
  // A fresh copy takes the frame now shown, 40.
  ASSERT_TRUE(graph.SampleGrabber().CopyLastSample(kept));
  EXPECT_EQ(FrameNumber(kept), 40);
}

}  // namespace
