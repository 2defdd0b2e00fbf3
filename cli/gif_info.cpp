// vaglo-cli gif info FILE: one line for the logical screen, then one line per
// frame, each as key=value fields separated by spaces; with --json the same
// as one JSON object.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/gif_cli_support.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"

namespace {

const char kUsage[] =
    "Usage: vaglo-cli gif info FILE [--json]\n"
    "Prints the logical screen, then one line per frame (key=value fields).\n"
    "FILE - reads standard input.\n"
    "\n"
    "Options:\n"
    "  --json     one JSON object instead: the screen's fields, \"frames\" (a list\n"
    "             of objects with the frames' fields) and \"duration_cs\", the sum\n"
    "             of the frames' delays in hundredths of a second\n";

std::string ExtensionName(TGIFExtension* extension) {
  // Specific types are tried first; the loop extension is told apart inside the application
  // branch.
  if (dynamic_cast<TGIFGraphicControlExtension*>(extension)) return "control";
  if (dynamic_cast<TGIFCommentExtension*>(extension)) return "comment";
  if (dynamic_cast<TGIFTextExtension*>(extension)) return "text";
  if (auto* app = dynamic_cast<TGIFApplicationExtension*>(extension)) {
    std::string id;
    // Bytes outside '!' to '~' become '.', so an id cannot put a space or a control character into
    // the key=value line.
    for (uint8_t c : app->ApplicationId) id += (c >= 0x21 && c < 0x7F) ? static_cast<char>(c) : '.';
    return dynamic_cast<TGIFAppExtNSLoop*>(extension) ? "loop:" + id : "app:" + id;
  }
  return "unknown";
}

// One field of a line or an object: its name and its value, written as it
// stands ("yes", 12) or, in JSON, as text when `text` is set.
struct TField {
  std::string name;
  std::string value;
  // Set for free text such as the file name, which JSON must quote; other values are bare numbers
  // or yes/no.
  bool text = false;
};

// A JSON string: quoted, with quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Line(const char* kind, const std::vector<TField>& fields) {
  std::string line = kind;
  // Line("screen", {{"width", "320"}}) gives "screen width=320\n".
  for (const TField& f : fields) line += " " + f.name + "=" + f.value;
  return line + "\n";
}

std::string JsonFields(const std::vector<TField>& fields) {
  std::string out;
  for (const TField& f : fields) {
    if (!out.empty()) out += ", ";
    std::string value = f.value;
    if (f.text) value = JsonString(value);
    else if (value == "yes" || value == "no") value = value == "yes" ? "true" : "false";
    out += JsonString(f.name) + ": " + value;
  }
  return out;
}

std::vector<TField> FrameFields(int index, TGIFSubImage* frame, std::vector<std::string>& extensions,
                                int64_t& delay) {
  std::vector<TField> fields = {
      {"index", std::to_string(index)},
      {"left", std::to_string(frame->ImageLeft())},
      {"top", std::to_string(frame->ImageTop())},
      {"width", std::to_string(frame->ImageWidth())},
      {"height", std::to_string(frame->ImageHeight())},
      {"interlaced", frame->IsInterlaced() ? "yes" : "no"},
      {"local_colors", std::to_string(frame->LocalColorMap->EntryCount)},
      {"image", frame->IsEmptyFrame() && !frame->PixelsNotKept ? "no" : "yes"},
  };
  // The delay is reset, so a frame without a control extension adds nothing to the total duration.
  delay = 0;
  if (TGIFGraphicControlExtension* control = frame->ControlExtension) {
    delay = control->DelayCentiseconds();
    fields.push_back({"delay", std::to_string(delay)});
    fields.push_back({"disposal", std::to_string(control->FrameDisposal())});
    // The transparent index is listed only when the frame uses transparency.
    if (frame->HasTransparency) fields.push_back({"transparent", std::to_string(control->TransparentIndex())});
  }
  // The caller's list is cleared, so it holds only this frame's extensions.
  extensions.clear();
  for (int i = 0; i < frame->ExtensionBlocks->ItemCount(); ++i) {
    TGIFExtension* extension = frame->ExtensionBlocks->Extension(i);
    // Each loop extension also adds a loop field and still appears in the extensions list.
    if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension)) fields.push_back({"loop", std::to_string(loop->RepeatCount)});
    extensions.push_back(ExtensionName(extension));
  }
  return fields;
}

}  // namespace

int RunGifInfo(const std::vector<std::string>& args) {
  return RunCliCommand(gif_cli::GifCommand("gif info", kUsage), [&] {
    bool json = false;
    const std::vector<std::string> files = WalkArgs(args, [&](const std::string& arg, TArgWalker&) {
      if (arg != "--json") return false;
      json = true;
      return true;
    });
    if (files.empty()) throw TUsageError{"gif info needs a FILE"};
    if (files.size() > 1) throw TUsageError{"gif info takes one file"};
    const std::string& file = files[0];

    TGIFImage image;
    image.LoadPixels = false;  // nothing printed needs them: no memory for the pixels
    const gif_cli::WarningReport warnings(image, file);
    gif_cli::LoadGifFile(file, image);
    const TGIFScreenDescriptor& screen = image.ScreenHeader->ScreenDescriptor;
    const std::vector<TField> screen_fields = {
        {"width", std::to_string(screen.LogicalWidth)},
        {"height", std::to_string(screen.LogicalHeight)},
        {"global_colors", std::to_string(image.GlobalColorMap()->EntryCount)},
        {"background", std::to_string(screen.BackgroundIndex)},
        {"aspect", std::to_string(screen.PixelAspect)},
        {"frames", std::to_string(image.Frames->ItemCount())},
    };
    std::string out;
    std::string frames_json;
    int64_t duration = 0;
    // In text mode the screen line comes first and the frame lines follow.
    if (!json) out = Line("screen", screen_fields);
    for (int i = 0; i < image.Frames->ItemCount(); ++i) {
      std::vector<std::string> extensions;
      int64_t delay = 0;
      const std::vector<TField> fields = FrameFields(i, image.Frames->Frame(i), extensions, delay);
      duration += delay;
      if (json) {
        std::string list;
        for (const std::string& name : extensions) list += (list.empty() ? "" : ", ") + JsonString(name);
        // Frames are joined by ",\n" so each object sits on its own indented line.
        frames_json += std::string(i ? ",\n" : "\n") + "    {" + JsonFields(fields) + ", \"extensions\": [" + list + "]}";
      } else {
        std::string names;
        for (const std::string& name : extensions) names += (names.empty() ? "" : ",") + name;
        std::string line = Line("frame", fields);
        // The field goes in before the final newline so it ends the line; a frame without
        // extensions shows "none".
        line.insert(line.size() - 1, " extensions=" + (names.empty() ? std::string("none") : names));
        out += line;
      }
    }
    if (json) {
      std::vector<TField> fields = {{"file", file, true}};
      // In JSON "frames" holds the list, so the count is renamed frame_count.
      for (const TField& f : screen_fields) fields.push_back(f.name == "frames" ? TField{"frame_count", f.value} : f);
      out = "{" + JsonFields(fields) + ", \"duration_cs\": " + std::to_string(duration) + ",\n  \"frames\": [" +
            frames_json + (frames_json.empty() ? "" : "\n  ") + "]}\n";
    }
    std::fputs(out.c_str(), stdout);
  });
}
