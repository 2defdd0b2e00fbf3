// The stage between a frame's reduction and its output, where a frame may be
// changed by what came before it. "Smaller Size" is the one the build runs:
// pixels that repeat the previous frame become one transparent index.
#pragma once

#include <cstdint>
#include <vector>

#include "assembly/frame_treatment.h"
#include "assembly/repeat_scan.h"

class TGIFSubImage;

// Sees the reduced frames one at a time in animation order, on the build's
// thread, before they get their extensions and go out.
class TInterFrameStage {
 public:
  virtual ~TInterFrameStage() = default;
  // May change `frame`'s pixels, bounds or colour table. Answers the index
  // that marks transparent pixels, or -1 for an opaque frame.
  virtual int Process(TGIFSubImage& frame, const TFrameOptions& options) = 0;
};

// The rows of `frame` and the colours its indices stand for.
TIndexedFrameView IndexedViewOf(const TGIFSubImage& frame);

// "Smaller Size": when the options ask for it and more than 30 % of a frame
// repeats the previous frame (as reduced, before its own repeats were
// replaced) with some index left free, the repeats become that index. Keeps
// one copy of the previous frame's indices; frames of another size than the
// previous one stay opaque.
class TRepeatStage final : public TInterFrameStage {
 public:
  int Process(TGIFSubImage& frame, const TFrameOptions& options) override;

 private:
  bool has_previous_ = false;
  TIndexedFrameView previous_;  // over previous_rows_
  std::vector<uint8_t> previous_rows_;
  std::vector<uint8_t> spare_rows_;
};
