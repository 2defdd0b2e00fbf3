// convert --max-size: builds along the size ladder (see size_search.h) and
// keeps the bytes of the best animation that fits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "assembly/frame_treatment.h"
#include "platform/stream.h"

// What a build made: its frames and how long they play.
struct TBuiltFrames {
  int frames = 0;
  int64_t centiseconds = 0;
};

// Builds the animation with `options` and `lossy` into `gif`; `stage` heads
// its progress bar.
using TBuildInto =
    std::function<TBuiltFrames(const TFrameOptions& options, int lossy, TStream& gif, const std::string& stage)>;

struct TFittedBuild {
  std::unique_ptr<TMemoryStream> bytes;
  TBuiltFrames built;
};

// Searches for the best animation of at most `limit` bytes, starting from the
// user's `options` and `lossy`; says what it chose and gives its bytes.
// TUserError, naming the limit and the smallest size found, when nothing fits.
TFittedBuild BuildToFit(int64_t limit, const TFrameOptions& options, int lossy, const TBuildInto& build);
