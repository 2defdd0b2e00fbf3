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

#include "app/size_estimate.h"
#include "app/size_estimate_worker.h"
#include "tests/app/workflow_support.h"

namespace {

class SizeEstimateWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
