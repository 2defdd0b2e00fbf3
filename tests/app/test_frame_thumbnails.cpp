// Thumbnails made in the background: they arrive on the window's thread in
// list order, each with the count made so far and equal to the thumbnail
// made in place; another list drops what the one before had still to make;
// a store cancelled or destroyed mid-way, or a window closed mid-way, gives
// nothing more and ends cleanly. Runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_thumbnails.h"
#include "app/gui_thread.h"
#include "tests/app/frame_page_fixture.h"
#include "tests/app/workflow_support.h"

namespace {

// `count` frame files in `folder`, each showing DrawFrame(picture).
TFrameList WriteFrames(const std::string& folder, int count, int picture) {
  std::filesystem::create_directories(folder);
  TBitmap frame;
  DrawFrame(picture, frame);
  TFrameList list;
  for (int n = 1; n <= count; ++n) {
    TFrameEntry entry;
    entry.file_name = folder + "/frame" + std::to_string(n) + ".bmp";
    WriteFrameFile(frame, entry.file_name);
    list.frames.push_back(entry);
  }
  return list;
}

std::vector<std::string> Files(const TFrameList& list) {
  std::vector<std::string> files;
  for (const TFrameEntry& frame : list.frames) files.push_back(frame.file_name);
  return files;
}

bool SamePicture(const QImage& a, const QImage& b) {
  return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

class FrameThumbnailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallGuiThreadHooks();
    ASSERT_TRUE(dir.isValid());
  }

  std::string Folder(const char* name) const { return dir.path().toStdString() + "/" + name; }

  struct TArrival {
    std::string file;
    int made;
    int asked;
  };
  std::vector<TArrival> arrivals;
  TFrameThumbnails::TArrived record = [this](const std::string& file, int made, int asked) {
    arrivals.push_back({file, made, asked});
  };
  QTemporaryDir dir;
};

TEST_F(FrameThumbnailsTest, ArriveInListOrderAsMadeInPlaceAndOnlyOnce) {
  TFrameThumbnails thumbnails(record);
  const TFrameList list = WriteFrames(Folder("a"), 6, 3);
  std::vector<std::string> files = Files(list);
  files.insert(files.begin() + 2, Folder("a") + "/gone.bmp");  // no such file
  QPixmap given(80, 60);
  given.fill(Qt::red);
  thumbnails.Put(files[4], given);  // made by a capture: not made again

  thumbnails.Make(files);
  EXPECT_EQ(thumbnails.Asked(), 6);
  EXPECT_EQ(thumbnails.Waiting(), 6);
  EXPECT_TRUE(arrivals.empty());  // nothing arrives outside the event loop
  ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.Waiting() == 0; }, 60000));

  std::vector<std::string> expected = files;
  expected.erase(expected.begin() + 4);
  ASSERT_EQ(arrivals.size(), expected.size());
  for (size_t i = 0; i < arrivals.size(); ++i) {
    EXPECT_EQ(arrivals[i].file, expected[i]);
    EXPECT_EQ(arrivals[i].made, static_cast<int>(i) + 1);
    EXPECT_EQ(arrivals[i].asked, 6);
  }
  for (const std::string& file : expected) {
    if (file.ends_with("gone.bmp")) {
      EXPECT_TRUE(thumbnails.Find(file).isNull());
      continue;
    }
    EXPECT_EQ(thumbnails.Find(file).size(), QSize(80, 60));
    EXPECT_TRUE(SamePicture(thumbnails.Find(file).toImage(), ThumbnailOfFile(file))) << file;
  }
  EXPECT_EQ(thumbnails.Find(files[4]).cacheKey(), given.cacheKey());

  // Everything is made or tried: asking again starts nothing.
  thumbnails.Make(files);
  EXPECT_EQ(thumbnails.Waiting(), 0);
  QTest::qWait(50);
  EXPECT_EQ(arrivals.size(), expected.size());

  // A folder gone takes its thumbnails with it.
  thumbnails.Forget(Folder("a"));
  EXPECT_TRUE(thumbnails.Find(files[0]).isNull());
}

TEST_F(FrameThumbnailsTest, AnotherListDropsWhatTheListBeforeHadStillToMake) {
  TFrameThumbnails thumbnails(record);
  const TFrameList before = WriteFrames(Folder("before"), 40, 1);
  const TFrameList after = WriteFrames(Folder("after"), 5, 9);
  thumbnails.Make(Files(before));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !arrivals.empty(); }, 60000));
  ASSERT_GT(thumbnails.Waiting(), 0);
  const size_t made = arrivals.size();

  thumbnails.Make(Files(after));
  EXPECT_EQ(thumbnails.Asked(), 5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.Waiting() == 0; }, 60000));
  QTest::qWait(50);  // a late thumbnail of the list before, were it given, would arrive now
  ASSERT_EQ(arrivals.size(), made + 5);
  for (size_t i = made; i < arrivals.size(); ++i) EXPECT_TRUE(arrivals[i].file.starts_with(Folder("after"))) << arrivals[i].file;
  for (const TFrameEntry& frame : after.frames)
    EXPECT_TRUE(SamePicture(thumbnails.Find(frame.file_name).toImage(), ThumbnailOfFile(frame.file_name)));
  int shown = 0;
  for (const TFrameEntry& frame : before.frames) shown += thumbnails.Find(frame.file_name).isNull() ? 0 : 1;
  EXPECT_EQ(shown, static_cast<int>(made));

  // Back to the list before (an undo): only its missing thumbnails are made.
  thumbnails.Make(Files(before));
  EXPECT_EQ(thumbnails.Asked(), 40 - static_cast<int>(made));
  ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.Waiting() == 0; }, 60000));
  for (const TFrameEntry& frame : before.frames)
    EXPECT_TRUE(SamePicture(thumbnails.Find(frame.file_name).toImage(), ThumbnailOfFile(frame.file_name)));
}

TEST_F(FrameThumbnailsTest, CancelledDestroyedOrWithTheFilesGoneMidWayGivesNothingMore) {
  const TFrameList list = WriteFrames(Folder("a"), 40, 2);
  {
    TFrameThumbnails thumbnails(record);
    thumbnails.Make(Files(list));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !arrivals.empty(); }, 60000));
    thumbnails.Cancel();
    const size_t made = arrivals.size();
    EXPECT_EQ(thumbnails.Waiting(), 0);
    QTest::qWait(100);
    EXPECT_EQ(arrivals.size(), made);
  }
  for (int round = 0; round < 2; ++round) {
    arrivals.clear();
    auto thumbnails = std::make_unique<TFrameThumbnails>(record);
    thumbnails->Make(Files(list));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !arrivals.empty(); }, 60000));
    thumbnails.reset();
    const size_t made = arrivals.size();
    QTest::qWait(50);
    EXPECT_EQ(arrivals.size(), made);
  }
  // The files go while their thumbnails are being made, as when the window closes.
  arrivals.clear();
  TFrameThumbnails thumbnails(record);
  thumbnails.Make(Files(list));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !arrivals.empty(); }, 60000));
  std::filesystem::remove_all(Folder("a"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.Waiting() == 0; }, 60000));
  EXPECT_TRUE(thumbnails.Find(list.frames.back().file_name).isNull());
}

// A recording's frames are listed at once, with a blank in place of each
// thumbnail and a bar counting them; the window can be edited meanwhile,
// and closing it mid-way ends the making cleanly.
TEST_F(FramePageTest, ARecordingsThumbnailsFollowInTheBackgroundWithProgress) {
  const std::string folder = dir.path().toStdString() + "/recording";
  const TFrameList list = WriteFrames(folder, 30, 4);
  form.Model().NewFrames("Record Screen", list, folder);
  ShowFramePage();
  auto* strip = Control<QListWidget>(form, "frameList");
  auto* progress = Control<QProgressBar>(form, "thumbnailProgress");
  ASSERT_EQ(strip->count(), 30);
  EXPECT_TRUE(progress->isVisible());
  EXPECT_EQ(progress->value(), 0);
  EXPECT_EQ(progress->maximum(), 30);
  EXPECT_EQ(progress->text(), "Thumbnails: 0 of 30");
  EXPECT_EQ(strip->item(29)->icon().pixmap(80, 60).toImage().pixel(40, 30), 0u);  // a blank

  // The window answers meanwhile: an edit is a step as ever.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Thumbnails().Waiting() < 30; }, 60000));
  Select({0});
  form.RemoveFramesClick();
  EXPECT_TRUE(form.FrameList().frames[0].excluded);

  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Thumbnails().Waiting() == 0; }, 60000));
  EXPECT_FALSE(progress->isVisible());
  const QImage made = ThumbnailOfFile(list.frames[1].file_name).convertToFormat(QImage::Format_RGB32);
  for (int i = 1; i < 30; ++i)
    EXPECT_TRUE(SamePicture(strip->item(i)->icon().pixmap(80, 60).toImage(), made)) << i;
  // The excluded frame shows its thumbnail faded, not the blank.
  EXPECT_NE(qAlpha(strip->item(0)->icon().pixmap(80, 60).toImage().pixel(40, 30)), 0);

  // Another recording, and the window closed while its thumbnails come.
  const std::string second = dir.path().toStdString() + "/second";
  form.Model().NewFrames("Record Screen", WriteFrames(second, 40, 7), second);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Thumbnails().Waiting() < 40; }, 60000));
  dialogs.choices = {1};  // Discard
  form.close();
  EXPECT_FALSE(progress->isVisible());
  EXPECT_EQ(form.Thumbnails().Waiting(), 0);
  QTest::qWait(50);
}

}  // namespace
