// vaglo-cli gif frames FILE -o DIR [--raw]: each frame alone as
// frame-NNN.bmp (24 bits), or with --raw its colour indices as frame-NNN.pgm
// (binary P5, rows top to bottom) and its active colour table as
// frame-NNN.pal (one "R G B" line per entry). NNN is the frame's index, as
// `gif info` counts; frames without an image are left out.
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/gif_cli_support.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/stream.h"

namespace {

const char kUsage[] =
    "Usage: vaglo-cli gif frames FILE -o DIR [--raw]\n"
    "Writes each frame as DIR/frame-NNN.bmp (24-bit), or with --raw as frame-NNN.pgm\n"
    "(the colour indices) and frame-NNN.pal (the colour table, one \"R G B\" line each).\n";

// Bytes a pixel of a frame takes while it is written as a picture: its
// index, its 8-bit rendering and mask, and the 24-bit copy that is saved.
constexpr int64_t kRenderBytesPerPixel = 6;

std::string FrameName(int index, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%03d.%s", index, extension);
  return name;
}

void WriteText(TStream* stream, const std::string& text) {
  stream->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void WriteRaw(TGIFSubImage* frame, const std::filesystem::path& dir, int index) {
  const int width = frame->ImageWidth(), height = frame->ImageHeight();
  gif_cli::WriteFileSafely((dir / FrameName(index, "pgm")).string(), [&](TStream* stream) {
    WriteText(stream, "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n");
    stream->WriteBuffer(frame->Pixels.get(), frame->PixelsSize);
  }, {}, TTargetLinks::Replace);
  TGIFColorMap* map = frame->ActiveColorMap();
  gif_cli::WriteFileSafely((dir / FrameName(index, "pal")).string(), [&](TStream* stream) {
    std::string text;
    for (int i = 0; i < map->EntryCount; ++i) {
      const uint8_t* rgb = map->Entries.get() + 3 * i;
      text += std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " + std::to_string(rgb[2]) + "\n";
    }
    WriteText(stream, text);
  }, {}, TTargetLinks::Replace);
}

void WriteBitmap(TGIFSubImage* frame, const std::filesystem::path& dir, int index) {
  TBitmap* rendered = frame->RenderedBitmap();
  if (rendered == nullptr) return;
  TBitmap copy;
  copy.Assign(rendered);
  copy.SetPixelFormat(pf24bit);
  gif_cli::WriteFileSafely((dir / FrameName(index, "bmp")).string(),
                           [&](TStream* stream) { copy.SaveToStream(stream); }, {}, TTargetLinks::Replace);
}

}  // namespace

int RunGifFrames(const std::vector<std::string>& args) {
  return RunCliCommand(gif_cli::GifCommand("gif frames", kUsage), [&] {
    std::string dir;
    bool raw = false;
    const std::vector<std::string> files = WalkArgs(
        args, [&](const std::string& arg, TArgWalker& walker) {
          if (arg == "-o" || arg == "--output")
            dir = walker.Value(arg);
          else if (arg == "--raw")
            raw = true;
          else
            return false;
          return true;
        });
    if (files.empty()) throw TUsageError{"gif frames needs a FILE"};
    if (files.size() > 1) throw TUsageError{"gif frames takes one file"};
    if (dir.empty()) throw TUsageError{"gif frames needs -o DIR"};
    const std::string& file = files[0];

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw TUserError{dir + ": " + ec.message()};

    TGIFImage image;
    const gif_cli::WarningReport warnings(image, file);
    // Each frame is written as soon as it is read, and its pixels and
    // rendering let go: one frame is held at a time, whatever the number.
    image.OnFrameLoaded = [&](TGIFSubImage* frame) {
      const int index = image.Frames->ItemCount() - 1;
      if (!frame->IsEmptyFrame()) {
        try {
          if (raw)
            WriteRaw(frame, dir, index);
          else
            WriteBitmap(frame, dir, index);
        } catch (const TUserError&) {
          throw;
        } catch (const std::exception& e) {
          throw TUserError{file + ": frame " + std::to_string(index) + ": " + e.what()};
        }
      }
      frame->DiscardBitmap();
      frame->DiscardMask();
      frame->ReleasePixels();
    };
    // The budget holds one frame's indices and, without --raw, its rendering.
    const int64_t budget = gif_cli::PixelBudgetFor(gif_cli::FileBytes(file));
    gif_cli::LoadGifFile(file, image, raw ? budget : budget / kRenderBytesPerPixel);
  });
}
