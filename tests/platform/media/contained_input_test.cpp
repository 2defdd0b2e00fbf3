// A "video" that is a playlist or a list of files must not make the graph
// read the files it names: it is refused with an error naming the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/media/media_graph.h"
#include "tests/platform/media/clip_maker.h"
#include "tests/platform/media/media_test_support.h"

namespace {

using test_clips::ClipContainer;
using test_clips::ClipOptions;

struct ListCase {
  const char* name;
  const char* text;  // "SEGMENT" stands for the segment's absolute path
};

std::string WithSegment(std::string text, const std::string& segment) {
  for (size_t at; (at = text.find("SEGMENT")) != std::string::npos;) text.replace(at, 7, segment);
  return text;
}

TEST(ContainedInputTest, PlaylistsAndFileListsAreRefusedNamingTheFile) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("vaglo-lists-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string segment = (dir / "private.ts").string();
  test_clips::MakeClip(
      segment, ClipOptions{.container = ClipContainer::MpegTs, .frames = 25, .audio = false});
  {
    // The segment itself is a video the graph plays.
    TMediaGraph graph;
    graph.Activate();
    graph.RenderFile(segment);
    EXPECT_TRUE(graph.HasVideo());
  }
  const ListCase cases[] = {
      {"hls_absolute",
       "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1.0,\nfile:SEGMENT\n#EXT-X-ENDLIST\n"},
      {"hls_relative",
       "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1.0,\nprivate.ts\n#EXT-X-ENDLIST\n"},
      {"concat_list", "ffconcat version 1.0\nfile 'private.ts'\n"},
      {"dash_manifest",
       "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
       "mediaPresentationDuration=\"PT1S\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">"
       "<Period><AdaptationSet><Representation id=\"1\" bandwidth=\"1000\" mimeType=\"video/mp2t\">"
       "<BaseURL>private.ts</BaseURL></Representation></AdaptationSet></Period></MPD>\n"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = WithSegment(c.text, segment);
    const std::string path = (dir / (std::string(c.name) + ".mp4")).string();
    std::ofstream(path, std::ios::binary) << text;
    TMediaGraph graph;
    graph.Activate();
    try {
      graph.RenderFile(path);
      ADD_FAILURE() << "opened the list";
    } catch (const EMediaError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
      EXPECT_NE(message.find("only files that hold their own media are opened"), std::string::npos)
          << message;
    }
    EXPECT_FALSE(graph.Rendered());
    // Bytes in memory may open nothing beside themselves.
    EXPECT_THROW(graph.RenderBuffer(std::vector<uint8_t>(text.begin(), text.end()), c.name),
                 EMediaError);
    EXPECT_FALSE(graph.Rendered());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
