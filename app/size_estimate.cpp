#include "app/size_estimate.h"

#include <memory>
#include <vector>

#include "assembly/build_pipeline.h"
#include "assembly/frame_edits.h"
#include "assembly/frame_marks.h"
#include "gif/gif_image.h"
#include "platform/stream.h"

namespace {

// A build with no window: the frames given, the options fixed, the animation kept.
class TQuietBuild : public TBuildWindow {
 public:
  TQuietBuild(TFrameList list, const TFrameOptions& options, int32_t latency)
      : list_(std::move(list)), options_(options), latency_(latency) {}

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
  std::unique_ptr<TGIFImage> animation_;
};

// The list's frames at `items` (in that order), built alone.
uint64_t BuiltBytes(const TFrameList& list, const std::vector<int>& items, const TFrameOptions& options,
                    int32_t latency) {
  TFrameList part;
  part.speed_percent = list.speed_percent;
  for (int item : items) {
    TFrameEntry frame = list.frames[item];
    frame.excluded = false;
    part.frames.push_back(std::move(frame));
  }
  TQuietBuild build(std::move(part), options, latency);
  BuildAnimation(build);
  return build.Bytes();
}

}  // namespace

uint64_t BuiltGifSize(const TFrameList& list, const TFrameOptions& options, int32_t latency_ms) {
  const std::vector<int> shown = PlayOrder(IncludedFrames(list), list.order);
  return shown.empty() ? 0 : BuiltBytes(list, shown, options, latency_ms);
}

uint64_t EstimateGifSize(const TFrameList& list, const TFrameOptions& options, int32_t latency_ms) {
  const std::vector<int> shown = PlayOrder(IncludedFrames(list), list.order);
  const int count = static_cast<int>(shown.size());
  if (count == 0) return 0;
  if (count <= 2 * kSizeSamples) return BuiltGifSize(list, options, latency_ms);
  uint64_t alone = 0;
  uint64_t following = 0;
  for (int k = 0; k < kSizeSamples; ++k) {
    const int at = static_cast<int>((k + 0.5) * (count - 1) / kSizeSamples);
    const uint64_t one = BuiltBytes(list, {shown[at]}, options, latency_ms);
    const uint64_t two = BuiltBytes(list, {shown[at], shown[at + 1]}, options, latency_ms);
    alone += one;
    following += two > one ? two - one : 0;
  }
  return (alone + following * static_cast<uint64_t>(count - 1)) / kSizeSamples;
}
