// vaglo-cli gif info FILE: one line for the logical screen, then one line per
// frame, each as key=value fields separated by spaces.
#include <cstdio>
#include <string>

#include "cli/gif_cli_support.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"

namespace {

const char kUsage[] =
    "Usage: vaglo-cli gif info FILE\n"
    "Prints the logical screen, then one line per frame (key=value fields).\n";

std::string ExtensionName(TGIFExtension* extension) {
  if (dynamic_cast<TGIFGraphicControlExtension*>(extension)) return "control";
  if (dynamic_cast<TGIFCommentExtension*>(extension)) return "comment";
  if (dynamic_cast<TGIFTextExtension*>(extension)) return "text";
  if (auto* app = dynamic_cast<TGIFApplicationExtension*>(extension)) {
    std::string id;
    for (uint8_t c : app->ApplicationId) id += (c >= 0x21 && c < 0x7F) ? static_cast<char>(c) : '.';
    return dynamic_cast<TGIFAppExtNSLoop*>(extension) ? "loop:" + id : "app:" + id;
  }
  return "unknown";
}

void PrintFrame(int index, TGIFSubImage* frame) {
  std::printf("frame index=%d left=%d top=%d width=%d height=%d interlaced=%s local_colors=%d image=%s", index,
              frame->ImageLeft(), frame->ImageTop(), frame->ImageWidth(), frame->ImageHeight(),
              frame->IsInterlaced() ? "yes" : "no", frame->LocalColorMap->EntryCount,
              frame->IsEmptyFrame() && !frame->PixelsNotKept ? "no" : "yes");
  if (TGIFGraphicControlExtension* control = frame->ControlExtension) {
    std::printf(" delay=%u disposal=%u", static_cast<unsigned>(control->DelayCentiseconds()),
                static_cast<unsigned>(control->FrameDisposal()));
    if (frame->HasTransparency) std::printf(" transparent=%u", static_cast<unsigned>(control->TransparentIndex()));
  }
  std::string names;
  for (int i = 0; i < frame->ExtensionBlocks->ItemCount(); ++i) {
    TGIFExtension* extension = frame->ExtensionBlocks->Extension(i);
    if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension)) std::printf(" loop=%u", unsigned{loop->RepeatCount});
    if (!names.empty()) names += ",";
    names += ExtensionName(extension);
  }
  std::printf(" extensions=%s\n", names.empty() ? "none" : names.c_str());
}

}  // namespace

int RunGifInfo(const std::vector<std::string>& args) {
  return RunCliCommand(gif_cli::GifCommand(kUsage), args, [&] {
    const std::vector<std::string> files = gif_cli::WalkArgs(
        args, 1, "gif info takes one file", [](const std::string&, TArgWalker&) { return false; });
    if (files.empty()) throw TUsageError{"gif info needs a FILE"};
    const std::string& file = files[0];

    TGIFImage image;
    image.LoadPixels = false;  // nothing printed needs them: no memory for the pixels
    const gif_cli::WarningReport warnings(image, file);
    gif_cli::LoadGifFile(file, image);
    const TGIFScreenDescriptor& screen = image.ScreenHeader->ScreenDescriptor;
    std::printf("screen width=%u height=%u global_colors=%d background=%u aspect=%u frames=%d\n",
                unsigned{screen.LogicalWidth}, unsigned{screen.LogicalHeight}, image.GlobalColorMap()->EntryCount,
                unsigned{screen.BackgroundIndex}, unsigned{screen.PixelAspect}, image.Frames->ItemCount());
    for (int i = 0; i < image.Frames->ItemCount(); ++i) PrintFrame(i, image.Frames->Frame(i));
  });
}
