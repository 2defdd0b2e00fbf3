#include "app/size_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "assembly/build_pipeline.h"
#include "assembly/frame_edits.h"
#include "assembly/frame_marks.h"
#include "capture/frame_files.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

// The later frames built after each sample's first.
constexpr int kSampleRun = 3;

// Samples of larger frames are built this small (in pixels) and their bytes
// scaled by how the first frame's bytes change with the size: a build costs
// with its pixels, and full-size samples of 1080p frames took seconds.
constexpr double kSamplePixels = 640.0 * 360.0;

// A build with no window: the frames given, the options fixed, the animation kept.
class TQuietBuild : public TBuildWindow {
 public:
  TQuietBuild(TFrameList list, const TFrameOptions& options, int32_t latency, const std::atomic<bool>* cancelled)
      : list_(std::move(list)), options_(options), latency_(latency), cancelled_(cancelled) {}

  bool Cancelled() override { return cancelled_ && cancelled_->load(); }
  void PumpMessages() override {}
  void Sleep(int) override {}
  void ShowProgress() override {}
  void SetProgress(int) override {}
  void HideProgress() override {}
  void SetStatusText(const std::string&) override {}
  int32_t Latency() override { return latency_; }
  TFrameList FrameList() override { return list_; }
  TFrameOptions FrameOptions() override { return options_; }
  void ShowAnimation(std::unique_ptr<TGIFImage> animation) override { animation_ = std::move(animation); }

  uint64_t Bytes() {
    if (!animation_ || animation_->GetEmpty()) return 0;
    TMemoryStream stream;
    animation_->SaveToStream(&stream);
    return static_cast<uint64_t>(stream.Size());
  }

 private:
  TFrameList list_;
  TFrameOptions options_;
  int32_t latency_;
  const std::atomic<bool>* cancelled_;
  std::unique_ptr<TGIFImage> animation_;
};

// The list's frames at `items` (in that order), built alone.
uint64_t BuiltBytes(const TFrameList& list, const std::vector<int>& items, const TFrameOptions& options,
                    int32_t latency, const std::atomic<bool>* cancelled = nullptr) {
  TFrameList part;
  part.speed_percent = list.speed_percent;
  for (int item : items) {
    TFrameEntry frame = list.frames[item];
    frame.excluded = false;
    part.frames.push_back(std::move(frame));
  }
  TQuietBuild build(std::move(part), options, latency, cancelled);
  BuildAnimation(build);
  return build.Bytes();
}

// Pixels that differ between two pictures of the same layout (every pixel
// when their sizes differ).
uint64_t ChangedPixels(TBitmap& a, TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
    return uint64_t(b.Width()) * b.Height();
  const int bytes = PixelFormatBits(a.PixelFormat()) / 8;
  if (bytes == 0) return 0;
  const size_t rowBytes = size_t(a.Width()) * size_t(bytes);
  uint64_t changed = 0;
  for (int y = 0; y < a.Height(); ++y) {
    const auto* p = static_cast<const uint8_t*>(a.ScanLine(y));
    const auto* q = static_cast<const uint8_t*>(b.ScanLine(y));
    // Rows without change (most of a screen recording) are passed over whole;
    // the frames are 24-bit, whose pixels are counted without a call each.
    if (std::memcmp(p, q, rowBytes) == 0) continue;
    if (bytes == 3) {
      for (size_t x = 0; x < rowBytes; x += 3) changed += ((p[x] ^ q[x]) | (p[x + 1] ^ q[x + 1]) | (p[x + 2] ^ q[x + 2])) != 0;
    } else {
      for (size_t x = 0; x < rowBytes; x += size_t(bytes)) changed += std::memcmp(p + x, q + x, size_t(bytes)) != 0;
    }
  }
  return changed;
}

// `options` with the frames resampled to about kSamplePixels, or as they
// are when they are no larger.
TFrameOptions SampleOptions(const TFrameOptions& options) {
  const int width = options.reference_width - options.crop_left - options.crop_right;
  const int height = options.reference_height - options.crop_top - options.crop_bottom;
  if (width <= 0 || height <= 0) return options;
  const auto [built_width, built_height] = ResampledSize(width, height, options).value_or(std::pair{width, height});
  const double pixels = double(built_width) * double(built_height);
  if (pixels <= kSamplePixels) return options;
  const double scale = std::sqrt(kSamplePixels / pixels);
  TFrameOptions small = options;
  small.scaled_width = std::max(1, static_cast<int>(built_width * scale + 0.5));
  small.scaled_height = std::max(1, static_cast<int>(built_height * scale + 0.5));
  return small;
}

void StopWhenCancelled(const std::atomic<bool>* cancelled) {
  if (cancelled && cancelled->load()) throw EAbort("The size estimate was cancelled");
}

}  // namespace

uint64_t BuiltGifSize(const TFrameList& list, const TFrameOptions& options, int32_t latency_ms) {
  const std::vector<int> shown = PlayOrder(IncludedFrames(list), list.order);
  return shown.empty() ? 0 : BuiltBytes(list, shown, options, latency_ms);
}

uint64_t EstimateGifSize(const TFrameList& list, const TFrameOptions& options, int32_t latency_ms,
                         const std::atomic<bool>* cancelled) {
  const std::vector<int> shown = PlayOrder(IncludedFrames(list), list.order);
  const int count = static_cast<int>(shown.size());
  if (count == 0) return 0;
  if (count <= 2 * kSizeSamples) return BuiltBytes(list, shown, options, latency_ms, cancelled);
  // How much changes from each shown frame to the next.
  std::vector<uint64_t> changes(count - 1);
  TBitmap pictures[2];  // frame i and frame i + 1, in turn
  ReadFrameFile(list.frames[shown[0]].file_name, pictures[0]);
  for (int i = 0; i + 1 < count; ++i) {
    StopWhenCancelled(cancelled);
    ReadFrameFile(list.frames[shown[i + 1]].file_name, pictures[(i + 1) % 2]);
    changes[i] = ChangedPixels(pictures[i % 2], pictures[(i + 1) % 2]);
  }
  // Samples spread over the changes, from the stillest step to the busiest,
  // so a recording that changes now and then is sampled where it does.
  std::vector<int> steps(count - 1);
  for (int i = 0; i + 1 < count; ++i) steps[i] = i;
  std::stable_sort(steps.begin(), steps.end(), [&](int a, int b) { return changes[a] < changes[b]; });
  // Bytes of a sample built small, counted at the full size.
  const TFrameOptions small = SampleOptions(options);
  double toFull = 1.0;
  if (small.scaled_width != options.scaled_width || small.scaled_height != options.scaled_height) {
    const uint64_t full = BuiltBytes(list, {shown[0]}, options, latency_ms, cancelled);
    const uint64_t reduced = BuiltBytes(list, {shown[0]}, small, latency_ms, cancelled);
    if (reduced > 0) toFull = double(full) / double(reduced);
  }
  double first = 0, sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
  for (int k = 0; k < kSizeSamples; ++k) {
    const int at = steps[static_cast<size_t>(k) * (steps.size() - 1) / (kSizeSamples - 1)];
    // A short run from the sample on, so that slow changes that build up
    // over a few frames (and so get redrawn) are counted as a build does.
    const int last = std::min(count - 1, at + kSampleRun);
    std::vector<int> run;
    double changed = 0;
    for (int i = at; i <= last; ++i) {
      run.push_back(shown[i]);
      if (i > at) changed += double(changes[i - 1]);
    }
    const double one = toFull * double(BuiltBytes(list, {shown[at]}, small, latency_ms, cancelled));
    const double more = toFull * double(BuiltBytes(list, run, small, latency_ms, cancelled));
    const double steps = double(last - at);
    const double x = changed / steps, y = more > one ? (more - one) / steps : 0.0;
    first += one / kSizeSamples;
    sumX += x, sumY += y, sumXX += x * x, sumXY += x * y;
  }
  // A later frame costs a fixed part and a part for each changed pixel: the
  // line through the samples (their mean when they all changed alike).
  const double n = kSizeSamples, spread = n * sumXX - sumX * sumX;
  double perPixel = spread > 0 ? std::max(0.0, (n * sumXY - sumX * sumY) / spread) : 0.0;
  double fixed = (sumY - perPixel * sumX) / n;
  if (fixed < 0) fixed = 0, perPixel = sumX > 0 ? sumY / sumX : 0.0;
  double total = first;
  for (uint64_t changed : changes) total += fixed + perPixel * double(changed);
  return static_cast<uint64_t>(total + 0.5);
}
