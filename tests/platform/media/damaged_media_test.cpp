// Files that are not videos, or videos with damage, give a clear error or
// the frames that can be decoded; never a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/media/media_graph.h"
#include "tests/platform/media/clip_maker.h"
#include "tests/platform/media/media_test_support.h"

namespace {

using namespace media_test;
using test_clips::ClipContainer;
using test_clips::ClipOptions;
using test_clips::TempClip;
using test_clips::TempFile;

enum class Damage { Truncated, GarbageInTheMiddle };

std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes, Damage damage) {
  if (damage == Damage::Truncated) {
    bytes.resize(bytes.size() / 2);
  } else {
    std::mt19937 random(7);
    for (size_t i = bytes.size() * 3 / 10; i < bytes.size() * 6 / 10; ++i) bytes[i] = uint8_t(random());
  }
  return bytes;
}

// Either a clear error, or a graph that answers seeks, runs and stops in
// bounded time. Gives true when the file rendered.
bool RenderOrRefuse(const std::string& path) {
  TMediaGraph graph;
  graph.Activate();
  try {
    graph.RenderFile(path);
  } catch (const EMediaError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(": "), std::string::npos) << e.what();
    return false;
  }
  graph.Pause();
  for (int64_t ms : {0, 700, 1500, 1999, 300}) {
    graph.SetPosition(ms * kMs);
    EXPECT_TRUE(graph.WaitUntilIdle(10s)) << "seek to " << ms;
  }
  graph.StepFrame();
  graph.Run();
  EXPECT_TRUE(graph.WaitUntilIdle(10s));
  graph.Stop();
  EXPECT_TRUE(graph.WaitUntilIdle(10s));
  return true;
}

TEST(DamagedMediaTest, NotAVideoAndEmptyFilesAreRefused) {
  const std::string text = "This is a plain text file, not a video at all.\n";
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* extension;
  } cases[] = {
      {"text", std::vector<uint8_t>(text.begin(), text.end()), ".mpg"},
      {"empty", {}, ".avi"},
      {"zeros", std::vector<uint8_t>(4096, 0), ".mp4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file(c.bytes, c.extension);
    EXPECT_FALSE(RenderOrRefuse(file.path()));
  }
}

class DamagedClipTest : public ::testing::TestWithParam<std::tuple<ClipContainer, Damage>> {};

TEST_P(DamagedClipTest, GivesAnErrorOrTheFramesThatCanBeDecoded) {
  const auto [container, damage] = GetParam();
  // Vorbis headers fill the first third of a short WebM clip: with sound,
  // the damage would start at its first picture.
  TempClip clip(ClipOptions{.container = container, .audio = container != ClipContainer::WebM});
  TempFile file(Damaged(clip.Bytes(), damage), test_clips::ContainerExtension(container));
  if (!RenderOrRefuse(file.path())) return;

  // The undamaged start still decodes to the right frames.
  TMediaGraph graph;
  graph.Activate();
  graph.RenderFile(file.path());
  if (!graph.HasVideo()) return;
  graph.Pause();
  graph.SetPosition(40 * kMs);
  ASSERT_TRUE(graph.WaitUntilIdle(10s));
  EXPECT_EQ(FrameNumber(graph.SampleGrabber().LastSample()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedClipTest,
    ::testing::Combine(::testing::ValuesIn(test_clips::AllVideoContainers()),
                       ::testing::Values(Damage::Truncated, Damage::GarbageInTheMiddle)),
    [](const auto& info) {
      return std::string(test_clips::ContainerName(std::get<0>(info.param))) +
             (std::get<1>(info.param) == Damage::Truncated ? "_truncated" : "_garbage");
    });

TEST(DamagedMediaTest, BytesInMemoryOpenLikeFiles) {
  TempClip clip(ClipOptions{.container = ClipContainer::Mkv});
  TMediaGraph graph;
  graph.Activate();
  graph.RenderBuffer(clip.Bytes(), "clip.mkv");
  graph.Pause();
  graph.SetPosition(1000 * kMs);
  ASSERT_TRUE(graph.WaitUntilIdle(10s));
  EXPECT_EQ(FrameNumber(graph.SampleGrabber().LastSample()), 25);
  EXPECT_THROW(graph.RenderBuffer({}, "empty"), EMediaError);
  EXPECT_THROW(graph.RenderBuffer(std::vector<uint8_t>(100, 0xFF), "noise"), EMediaError);
}

// Damaged files found by fuzzing, each once a crash: they play to the end
// (or fail clearly) through the whole graph, sound included.
TEST(DamagedMediaTest, FilesThatOnceCrashedPlayOrFailClearly) {
  for (const char* name : {"sound-format-changes.mpg"}) {
    SCOPED_TRACE(name);
    TMediaGraph graph;
    graph.Activate();
    try {
      graph.RenderFile(std::string(VAGLO_TEST_DATA) + "/media/" + name);
    } catch (const EMediaError&) {
      continue;
    }
    graph.Run();
    EXPECT_TRUE(WaitFor([&] { return graph.Completed(); }));
    graph.Stop();
    EXPECT_TRUE(graph.WaitUntilIdle(10s));
  }
}

TEST(DamagedMediaTest, AFileNameIsNeverReadAsAProtocol) {
  // In a folder holding "a.mkv" (2 s) and a file named "concat:a.mkv"
  // (0.4 s), the relative name opens the file of that name, not a.mkv.
  const auto dir = std::filesystem::temp_directory_path() / ("vaglo-names-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto old_dir = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  test_clips::MakeClip("a.mkv", ClipOptions{.container = ClipContainer::Mkv, .frames = 50});
  test_clips::MakeClip("concat:a.mkv", ClipOptions{.container = ClipContainer::Mkv, .frames = 10});
  TMediaGraph graph;
  graph.Activate();
  graph.RenderFile("concat:a.mkv");
  EXPECT_NEAR(graph.DurationMs(), 400, 100);
  graph.Deactivate();
  std::filesystem::current_path(old_dir);
  std::filesystem::remove_all(dir);
}

}  // namespace
