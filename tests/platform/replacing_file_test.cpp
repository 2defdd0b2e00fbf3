// The output files of vaglo-cli and the window: what they refuse to replace,
// how they go through links, and what a replaced file keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/exceptions.h"
#include "platform/replacing_file.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fills the private copy at TempPath, not the target; the temporary ofstream closes at the end of
// the statement, so the text is on disk before any Commit that follows.
void Write(const TReplacingFile& file, const std::string& text) { std::ofstream(file.TempPath()) << text; }

// Keeps only the permission and special bits (07777), dropping the file-type bits, so the result
// compares with a plain mode such as 0640; a failed stat is reported as a test failure and the
// zeroed struct then gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Nothing but the named entries is in the folder (no private file left behind).
void ExpectOnly(const TempFolder& temp, std::set<std::string> names) {
  // Each entry found must be erased from the set exactly once: an unexpected entry, such as a
  // leftover private file, erases nothing and fails, and any name still in the set afterwards was
  // missing.
  for (const auto& entry : fs::directory_iterator(temp.path())) {
    EXPECT_EQ(names.erase(entry.path().filename().string()), 1u) << entry.path();
  }
  EXPECT_TRUE(names.empty());
}

// Every target must be refused by the constructor with EFCreateError whose text holds both the
// path and the reason; the files are then checked unchanged, with nothing added to the folder.
TEST(ReplacingFile, RefusesFoldersSpecialFilesAndItsInputsBeforeWriting) {
  TempFolder temp;
  fs::create_directory(temp / "folder");
  ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", temp / "link-to-fifo");
  std::ofstream(temp / "video.mpg") << "the video";
  // The hard link and the symlink name the same file as the input by other paths, so refusing them
  // as "the input" cannot rest on comparing path text.
  fs::create_hard_link(temp / "video.mpg", temp / "hard-link.mpg");
  fs::create_symlink(temp / "video.mpg", temp / "link-to-video");
  struct Case {
    std::string target, why;
  };
  const Case cases[] = {
      {temp / "folder", "it is a folder"},
      {temp / "fifo", "it is not a regular file"},
      {temp / "link-to-fifo", "it is not a regular file"},
      {temp / "video.mpg", "it is the input"},
      {temp / "hard-link.mpg", "it is the input"},
      {temp / "link-to-video", "it is the input"},
  };
  for (const Case& c : cases) {
    try {
      TReplacingFile file(c.target, {temp / "video.mpg"});
      // Reached only when construction did not throw.
      ADD_FAILURE() << c.target << " was accepted";
    } catch (const EFCreateError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.target), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ReadText(temp / "video.mpg"), "the video");
  EXPECT_TRUE(fs::is_fifo(temp / "fifo"));
  EXPECT_TRUE(fs::is_symlink(temp / "link-to-video"));
  ExpectOnly(temp, {"folder", "fifo", "link-to-fifo", "video.mpg", "hard-link.mpg", "link-to-video"});
}

// Each link must still be a link after Commit and read back the new text, so the write lands on
// the file at the end of the chain instead of replacing the link.
TEST(ReplacingFile, WritesThroughLinksToTheFileTheyName) {
  TempFolder temp;
  fs::create_directory(temp / "real");
  std::ofstream(temp / "real/out.gif") << "old";
  fs::create_symlink("real/out.gif", temp / "link.gif");   // relative, one hop
  fs::create_symlink(temp / "link.gif", temp / "chain.gif");  // absolute, two hops
  fs::create_symlink("real/new.gif", temp / "dangling.gif");  // a file not yet there
  for (const char* name : {"link.gif", "chain.gif", "dangling.gif"}) {
    TReplacingFile file(temp / name);
    Write(file, name);
    file.Commit();
    EXPECT_TRUE(fs::is_symlink(temp / name)) << name;
    EXPECT_EQ(ReadText(temp / name), name);
  }
  // link.gif and chain.gif both end at real/out.gif, and chain.gif is written second, so its text
  // is the one left; the dangling link's Commit created real/new.gif.
  EXPECT_EQ(ReadText(temp / "real/out.gif"), "chain.gif");
  EXPECT_EQ(ReadText(temp / "real/new.gif"), "dangling.gif");
}

TEST(ReplacingFile, AReplacedFileKeepsItsPermissions) {
  TempFolder temp;
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}}) {
    // std::to_string prints the mode in decimal, so 0600, 0640 and 0755 give out-384.gif,
    // out-416.gif and out-493.gif.
    const std::string path = temp / ("out-" + std::to_string(mode) + ".gif");
    std::ofstream(path) << "old";
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    TReplacingFile file(path);
    Write(file, "new");
    file.Commit();
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
  }
  // A new file gets the mode any created file gets.
  const mode_t mask = ::umask(022);
  TReplacingFile file(temp / "new.gif");
  // Commit with nothing written still creates the file: 0666 masked by umask 022 gives 0644.
  file.Commit();
  ::umask(mask);
  EXPECT_EQ(ModeOf(temp / "new.gif"), mode_t{0644});
}

TEST(ReplacingFile, NamesUpToTheLimitStillGetAPrivateFile) {
  TempFolder temp;
  // A name of 255 bytes leaves no room for a prefix or suffix, so the private file's name has to
  // be cut; afterwards only the final name may remain.
  const std::string longest(255, 'n');
  TReplacingFile file(temp / longest);
  Write(file, "long");
  file.Commit();
  EXPECT_EQ(ReadText(temp / longest), "long");
  ExpectOnly(temp, {longest});

  struct Case {
    std::string name;
    size_t name_max;
    std::string pattern;
  };
  const Case cases[] = {
      {"out.gif", 255, "/d/.out.gif.partial-XXXXXX"},
      {"abcdefghij", 25, "/d/.abcdefghi.partial-XXXXXX"},
      {"ab\xC3\xA9z", 19, "/d/.ab.partial-XXXXXX"},  // an "é" is not cut in two
      {"ab\xC3\xA9z", 20, "/d/.ab\xC3\xA9.partial-XXXXXX"},
  };
  // The pattern is a dot, the name cut to fit, then ".partial-XXXXXX" (15 bytes). With 25, 25 - 1
  // - 15 = 9 bytes keep "abcdefghi"; with 19 only 3 remain, and the third would be the first byte
  // of the two-byte "é", so just "ab" is kept; with 20 the 4 bytes hold "ab" and the whole "é".
  for (const Case& c : cases) EXPECT_EQ(PartialFilePattern("/d/" + c.name, c.name_max), c.pattern) << c.name;
}

}  // namespace
