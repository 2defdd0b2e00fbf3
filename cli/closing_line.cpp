/*
 * Counts frames and their summed delays, either as they stream through a chain of sinks or from a
 * finished image, and prints one summary line on stderr. TCountingSink counts each frame it is
 * handed and then forwards it unchanged, so its totals are complete once the last frame has
 * passed.
 */
#include "cli/closing_line.h"

#include <cstdio>

#include "cli/byte_size.h"
#include "cli/messages.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"

void TCountingSink::Count(const TGIFSubImage& frame) {
  ++frames_;
  // A frame without a graphic control extension adds no delay, so it counts as a frame but not
  // toward the playing time.
  if (const TGIFGraphicControlExtension* control = frame.ControlExtension) centiseconds_ += control->DelayCentiseconds();
}

void TCountingSink::Add(std::unique_ptr<TGIFSubImage> frame) {
  Count(*frame);
  next_.Add(std::move(frame));
}

void TCountingSink::Add(std::unique_ptr<TGIFSubImage> frame, std::unique_ptr<TMemoryStream> image_data) {
  Count(*frame);
  next_.Add(std::move(frame), std::move(image_data));
}

void CountFrames(TGIFImage& image, int& frames, int64_t& centiseconds) {
  frames = 0;
  centiseconds = 0;
  for (int i = 0; i < image.Frames->ItemCount(); ++i) {
    TGIFSubImage* frame = image.Frames->Frame(i);
    // Empty frames are skipped here, while TCountingSink counts every frame it is handed.
    if (frame->IsEmptyFrame()) continue;
    ++frames;
    if (const TGIFGraphicControlExtension* control = frame->ControlExtension) centiseconds += control->DelayCentiseconds();
  }
}

void PrintClosingLine(const std::string& name, int64_t bytes, int frames, int64_t centiseconds) {
  if (!ShowsProgress() && Verbosity() != TVerbosity::Verbose) return;
  // Delays are in hundredths of a second, so 320 centiseconds prints as 3.2 s; exactly one frame
  // drops the plural s.
  std::fprintf(stderr, "%s: %s, %d frame%s, %.1f s\n", name == "-" ? "(standard output)" : name.c_str(),
               ByteSizeText(bytes).c_str(), frames, frames == 1 ? "" : "s", double(centiseconds) / 100.0);
  std::fflush(stderr);
}
