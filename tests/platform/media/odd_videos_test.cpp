// Videos as people have them: turned by their display matrix (phones),
// with several video streams, without a known duration, cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/media/media_graph.h"
#include "tests/platform/media/clip_maker.h"
#include "tests/platform/media/media_test_support.h"

namespace {

using namespace media_test;
using test_clips::ClipContainer;
using test_clips::ClipOptions;
using test_clips::TempClip;

// The frame shown at `ms` by a paused graph.
TVideoFramePtr FrameAt(TMediaGraph& graph, int64_t ms) {
  graph.Pause();
  graph.SetPosition(ms * kMs);
  EXPECT_TRUE(graph.WaitUntilIdle(10s));
  return graph.SampleGrabber().LastSample();
}

TEST(OddVideosTest, RotatedVideosComeOutUpright) {
  // The same frames stored upright and stored with a display rotation: the
  // rotated clip shows the upright one turned clockwise by that angle, as
  // FFmpeg's player and the phone show it.
  TempClip upright(ClipOptions{.container = ClipContainer::Mp4, .frames = 10, .audio = false});
  TMediaGraph plain;
  plain.Activate();
  plain.RenderFile(upright.path());
  const TVideoFramePtr p = FrameAt(plain, 120);
  ASSERT_TRUE(p);
  const int w = p->width, h = p->height;
  const struct {
    int rotation;
    int width, height;
    // Where upright pixel (x, y) lands in the turned picture.
    int (*x)(int x, int y, int w, int h);
    int (*y)(int x, int y, int w, int h);
  } cases[] = {
      {90, 120, 160, [](int, int y, int, int h) { return h - 1 - y; },
       [](int x, int, int, int) { return x; }},
      {180, 160, 120, [](int x, int, int w, int) { return w - 1 - x; },
       [](int, int y, int, int h) { return h - 1 - y; }},
      {270, 120, 160, [](int, int y, int, int) { return y; },
       [](int x, int, int w, int) { return w - 1 - x; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    TempClip turned(ClipOptions{
        .container = ClipContainer::Mp4, .frames = 10, .audio = false, .rotation = c.rotation});
    TMediaGraph graph;
    graph.Activate();
    graph.RenderFile(turned.path());
    EXPECT_EQ(graph.VideoWidth(), c.width);
    EXPECT_EQ(graph.VideoHeight(), c.height);
    const TVideoFramePtr t = FrameAt(graph, 120);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->width, c.width);
    ASSERT_EQ(t->height, c.height);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        wrong +=
            std::memcmp(p->Row(y) + x * 3, t->Row(c.y(x, y, w, h)) + c.x(x, y, w, h) * 3, 3) != 0;
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace

namespace {

TEST(OddVideosTest, OfSeveralVideoStreamsTheDefaultElseTheLargestIsShownAndNamed) {
  const struct {
    const char* name;
    int first_width, second_width;  // heights are 3/4 of the widths
    int marked;                     // the stream marked default: 1, 2 or 0 for neither
    int shown_width;
    const char* why;
  } cases[] = {
      {"none_marked", 160, 320, 0, 320, "stream 1 (320x240, the largest)"},
      {"small_first_marked", 160, 320, 1, 160, "stream 0 (160x120, marked as the default)"},
      {"small_second_marked", 320, 160, 2, 160, "stream 1 (160x120, marked as the default)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempClip clip(ClipOptions{.container = ClipContainer::Mkv,
                              .width = c.first_width,
                              .height = c.first_width * 3 / 4,
                              .frames = 10,
                              .audio = false,
                              .second_width = c.second_width,
                              .second_height = c.second_width * 3 / 4,
                              .marked_default = c.marked});
    TMediaGraph graph;
    graph.Activate();
    graph.RenderFile(clip.path());
    EXPECT_EQ(graph.VideoWidth(), c.shown_width);
    EXPECT_EQ(FrameNumber(FrameAt(graph, 200)), 5);
    ASSERT_EQ(graph.Warnings().size(), 1u);
    EXPECT_NE(graph.Warnings()[0].find(c.why), std::string::npos) << graph.Warnings()[0];
  }
}

TEST(OddVideosTest, VideosWithoutAStatedDurationAreReadToTheirEnd) {
  const struct {
    const char* name;
    ClipContainer container;
    bool streamed;
  } cases[] = {
      {"raw_h264", ClipContainer::RawH264, false},
      {"raw_mjpeg", ClipContainer::RawMjpeg, false},
      {"unfinished_matroska", ClipContainer::Mkv, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempClip clip(ClipOptions{
        .container = c.container, .frames = 50, .audio = false, .streamed = c.streamed});
    TMediaGraph graph;
    graph.Activate();
    graph.RenderFile(clip.path());
    EXPECT_NEAR(graph.DurationMs(), 2000, 80);
    for (int64_t ms : {1500, 40, 1980}) EXPECT_EQ(FrameNumber(FrameAt(graph, ms)), ms / 40) << ms;
    EXPECT_TRUE(graph.Warnings().empty());
  }
}

TEST(OddVideosTest, AFileCutShortSaysWhereItsVideoEnds) {
  // An MP4 with its index before the media, whole and cut in half: the cut
  // one warns, and its duration is where its pictures end.
  TempClip whole(ClipOptions{.container = ClipContainer::Mp4, .frames = 50, .index_first = true});
  std::vector<uint8_t> bytes = whole.Bytes();
  bytes.resize(bytes.size() / 2);
  test_clips::TempFile cut(bytes, ".mp4");
  {
    TMediaGraph graph;
    graph.Activate();
    graph.RenderFile(whole.path());
    EXPECT_TRUE(graph.Warnings().empty());
    EXPECT_NEAR(graph.DurationMs(), 2000, 80);
  }
  TMediaGraph graph;
  graph.Activate();
  graph.RenderFile(cut.path());
  const int32_t end_ms = graph.DurationMs();
  EXPECT_GT(end_ms, 400);
  EXPECT_LT(end_ms, 1600);
  ASSERT_EQ(graph.Warnings().size(), 1u);
  const std::string& warning = graph.Warnings()[0];
  EXPECT_NE(warning.find("the video ends early"), std::string::npos) << warning;
  EXPECT_NE(warning.find("of the 0:00:02.0 the file states"), std::string::npos) << warning;
  // The last picture before the stated end is one the file still holds.
  const int last = FrameNumber(FrameAt(graph, end_ms - 1));
  EXPECT_NEAR(last, end_ms / 40, 2);
}

}  // namespace
