// The expected size worked out on a thread of its own: the newest request's
// result arrives on the window's thread and equals the estimate made in
// place; older requests, cancelled ones and a worker that goes mid-way give
// nothing. Runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "app/gui_thread.h"
#include "app/size_estimate.h"
#include "app/size_estimate_worker.h"
#include "tests/app/workflow_support.h"

namespace {

class SizeEstimateWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallGuiThreadHooks();  // the results come through the window's event loop
    ASSERT_TRUE(dir.isValid());
    TBitmap frame;
    for (int n = 1; n <= 12; ++n) {
      DrawFrame(n, frame);
      const std::string file = dir.path().toStdString() + "/frame" + std::to_string(n) + ".bmp";
      WriteFrameFile(frame, file);
      TFrameEntry entry;
      entry.file_name = file;
      frames.frames.push_back(entry);
    }
    options.reference_width = 160;
    options.reference_height = 120;
  }

  // The first `count` frames.
  TFrameList First(size_t count) const {
    TFrameList list = frames;
    list.frames.resize(count);
    return list;
  }

  // Whatever results arrive until every request of `worker` is over.
  void WaitForResults(TSizeEstimateWorker& worker) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.Busy(); }, 60000));
    QTest::qWait(50);  // a stale result, were it ever given, would arrive now
  }

  QTemporaryDir dir;
  TFrameList frames;
  TFrameOptions options;
  std::vector<std::optional<uint64_t>> results;
  TSizeEstimateWorker::TDone record = [this](std::optional<uint64_t> bytes) { results.push_back(bytes); };
};

TEST_F(SizeEstimateWorkerTest, OnlyTheNewestRequestIsAnsweredWithTheEstimateMadeInPlace) {
  TSizeEstimateWorker worker(nullptr, record);
  worker.Request(First(12), options, 100);
  worker.Request(First(10), options, 100);
  worker.Request(First(9), options, 100);
  EXPECT_TRUE(worker.Busy());
  WaitForResults(worker);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_TRUE(results[0].has_value());
  EXPECT_EQ(*results[0], EstimateGifSize(First(9), options, 100));
}

TEST_F(SizeEstimateWorkerTest, CancelledMissingOrAbandonedRequestsGiveNoSize) {
  {
    TSizeEstimateWorker worker(nullptr, record);
    worker.Request(First(12), options, 100);
    worker.Cancel();
    EXPECT_FALSE(worker.Busy());
    QTest::qWait(200);
  }
  QTest::qWait(50);
  EXPECT_TRUE(results.empty());

  // A frame file gone: the answer is "no size", not a crash or a stale number.
  TFrameList missing = First(8);
  missing.frames[5].file_name = dir.path().toStdString() + "/gone.bmp";
  {
    TSizeEstimateWorker worker(nullptr, record);
    worker.Request(missing, options, 100);
    WaitForResults(worker);
  }
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].has_value());

  // A worker destroyed while its request runs waits for it and gives nothing.
  results.clear();
  {
    TSizeEstimateWorker worker(nullptr, record);
    worker.Request(First(12), options, 100);
  }
  QTest::qWait(50);
  EXPECT_TRUE(results.empty());
}

}  // namespace

namespace {

// Frames larger than the estimate's samples are built small and their bytes
// counted at the full size: the estimate stays within 15 % of the build, in
// both kinds of build.
TEST(SizeEstimate, LargeFramesSampledSmallStayCloseToTheBuild) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  constexpr int kWidth = 704, kHeight = 396;  // a little above the samples' size
  TFrameList list;
  TBitmap frame;
  frame.SetPixelFormat(pf24bit);
  frame.SetSize(kWidth, kHeight);
  for (int n = 0; n < 7; ++n) {
    // A textured picture panning one pixel a frame, with a block moving across it.
    for (int y = 0; y < kHeight; ++y) {
      auto* row = static_cast<uint8_t*>(frame.ScanLine(y));
      for (int x = 0; x < kWidth; ++x) {
        const bool block = x >= 80 * n && x < 80 * n + 120 && y >= 160 && y < 280;
        const int u = x + n;
        row[3 * x] = block ? 30 : static_cast<uint8_t>((u * 3 + y) / 4);
        row[3 * x + 1] = block ? 220 : static_cast<uint8_t>((u * 7 ^ y * 5) & 0x3F) + 96;
        row[3 * x + 2] = block ? 60 : static_cast<uint8_t>(y / 3 + (u / 16 % 2) * 40);
      }
    }
    TFrameEntry entry;
    entry.file_name = dir.path().toStdString() + "/frame" + std::to_string(n + 1) + ".bmp";
    WriteFrameFile(frame, entry.file_name);
    list.frames.push_back(entry);
  }
  for (const bool smaller : {false, true}) {
    SCOPED_TRACE(smaller ? "Smaller Size" : "Best Quality");
    TFrameOptions options;
    options.reference_width = kWidth;
    options.reference_height = kHeight;
    options.smaller_size = smaller;
    options.grayscale = true;  // the quicker build: the sampling is what is tested
    options.floyd_steinberg = false;
    const double expected = double(EstimateGifSize(list, options, 100));
    const double built = double(BuiltGifSize(list, options, 100));
    EXPECT_NEAR(expected / built, 1.0, 0.15) << expected << " expected, " << built << " built";
  }
}

}  // namespace
