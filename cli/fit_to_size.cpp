/*
 * Serves convert --max-size: it turns the user's frame options into a ladder of size settings and
 * hands a build callback to SearchSize. Each try builds the whole animation into memory, reports
 * its size, and keeps the bytes of a build that fits, so no file is touched until a choice is
 * made. StepOptions maps one ladder step onto a copy of the frame options. The outcome is a note
 * on what was chosen, or a TUserError when no step fits.
 */
#include "cli/fit_to_size.h"

#include <algorithm>

#include "assembly/option_text.h"
#include "cli/byte_size.h"
#include "cli/cli_command.h"
#include "cli/messages.h"
#include "cli/size_search.h"

namespace {

// The frame options of one step. A size set by --width/--height shrinks with
// the step's zoom; otherwise the zoom is the step's own.
TFrameOptions StepOptions(const TFrameOptions& options, const TSizeSettings& step) {
  // The copy keeps every setting except the tolerance and the size, which the step replaces.
  TFrameOptions step_options = options;
  step_options.tolerance = step.tolerance;
  if (options.scaled_width > 0 && options.scaled_height > 0) {
    // With an explicit size, both sides shrink by the step's zoom and are kept at 1 or more, so a
    // tiny zoom never yields a side of zero.
    step_options.scaled_width = std::max(1, ZoomedSide(options.scaled_width, step.zoom));
    step_options.scaled_height = std::max(1, ZoomedSide(options.scaled_height, step.zoom));
  } else {
    // Without an explicit size the step's zoom replaces the user's zoom.
    step_options.zoom_percent = step.zoom;
  }
  return step_options;
}

// BytesText(2048) gives ByteSizeText's text followed by " (2048 bytes)".
std::string BytesText(int64_t bytes) { return ByteSizeText(bytes) + " (" + std::to_string(bytes) + " bytes)"; }

}  // namespace

TFittedBuild BuildToFit(int64_t limit, const TFrameOptions& options, int lossy, const TBuildInto& build) {
  // The size the zoom steps shrink: the scaled size, or the cropped frame.
  const bool scaled = options.scaled_width > 0 && options.scaled_height > 0;
  // The cropped side: a reference width of 640 with crops of 10 and 30 gives 600.
  const int width = scaled ? options.scaled_width
                           : options.reference_width - options.crop_left - options.crop_right;
  const int height = scaled ? options.scaled_height
                            : options.reference_height - options.crop_top - options.crop_bottom;
  // An explicit size already holds the user's choice, so the ladder starts from 100 percent of it.
  const int zoom = scaled ? 100 : options.zoom_percent;
  const std::vector<TSizeSettings> ladder =
      SizeLadder({options.tolerance, lossy, zoom}, std::max(1, std::min(width, height)));

  TFittedBuild chosen;  // the last build that fitted: the earliest step found
  int tries = 0;
  const TSizeChoice choice = SearchSize(ladder, limit, [&](const TSizeSettings& step) {
    // This count labels the progress bar and the detail lines; the count in the final note comes
    // from SearchSize's result.
    ++tries;
    // Each try gets a fresh memory stream, so a build that is too large is freed when the lambda
    // returns.
    auto gif = std::make_unique<TMemoryStream>();
    const TBuiltFrames built = build(StepOptions(options, step), step.lossy, *gif, "size try " + std::to_string(tries));
    const int64_t size = gif->Size();
    PrintDetail("--max-size try " + std::to_string(tries) + ": " + SizeSettingsText(step) + ": " +
                BytesText(size) + (size <= limit ? ", fits" : ", too large"));
    // Moving the new build in frees the bytes of any build that fitted before it.
    if (size <= limit) chosen = {std::move(gif), built};
    return size;
  });
  const std::string limit_text = "--max-size " + BytesText(limit);
  if (!choice.fits) {
    throw TUserError{limit_text + ": nothing fits; the smallest settings (" + SizeSettingsText(choice.settings) +
                     ") give " + BytesText(choice.bytes)};
  }
  PrintNote(limit_text + ": chose " + SizeSettingsText(choice.settings) + " after " + std::to_string(choice.tries) +
            (choice.tries == 1 ? " try: " : " tries: ") + BytesText(choice.bytes));
  return chosen;
}
