#include "app/build_budget.h"

#include <cctype>

#include "assembly/build_memory.h"
#include "assembly/frame_edits.h"
#include "platform/worker_pool.h"

// Estimates the bytes a preview build of the played frames needs at the reference size, with a
// holding for each frame thread. A refusal from CheckBuildFits is turned into a capitalised
// message that names the included frame count and the size.
std::optional<std::string> WindowBuildRefusal(const TFrameList& list, const TFrameOptions& options,
                                              std::optional<uint64_t> available) {
  const int included = list.IncludedCount();
  const int shown = PlayedCount(included, list.order);
  const TBuildHolding holding{TWorkerPool::FrameThreads(), true};
  const uint64_t needed =
      EstimateBuildBytes(options.reference_width, options.reference_height, options, shown, holding);
  const std::optional<std::string> refusal = CheckBuildFits(needed, available);
  if (!refusal) return std::nullopt;
  std::string text = *refusal;
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  // For 120 frames of 640x360 this adds " (120 frames of 640x360)" before the advice.
  return text + " (" + std::to_string(included) + " frames of " + std::to_string(options.reference_width) +
         "x" + std::to_string(options.reference_height) +
         "). Remove frames, choose a smaller Zoom or a Crop Frame, then press \"Rebuild\".";
}
