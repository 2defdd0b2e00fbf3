// Shared pieces of the `gif` subcommands: loading a GIF file with its
// warnings on stderr, writing an output file without losing an existing one
// on failure, and the progress line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "platform/graphic.h"
#include "platform/replacing_file.h"

class TGIFImage;
class TStream;

namespace gif_cli {

// Prints "vaglo-cli: warning: <file>: <message>" (unless -q) for the first kShownWarnings
// warnings of an image; when it goes out of scope, says how many more there
// were ("<file>: <n> more warnings suppressed"). A damaged file can give one
// warning for every frame.
class WarningReport {
 public:
  static constexpr int kShownWarnings = 20;
  WarningReport(TGIFImage& image, const std::string& file);
  ~WarningReport();
  WarningReport(const WarningReport&) = delete;
  WarningReport& operator=(const WarningReport&) = delete;

 private:
  std::string file_;
  std::shared_ptr<int64_t> count_ = std::make_shared<int64_t>(0);
};

// Shows progress as a line on stderr when stderr is a terminal (and not -q).
TProgressEvent TerminalProgress();

// Memory the pixels of one `gif` command may take (colour indices held,
// pictures decoded, frames rendered), so that small hostile files (frames of
// 16384 x 16384 in a few bytes, LZW bombs) are refused at once instead of
// taking gigabytes: 200 MiB, or 64 times the size of a larger input (real
// image data seldom unpacks to more; a bomb does).
inline constexpr int64_t kPixelBudget = int64_t{200} << 20;
inline constexpr int64_t kBudgetPerInputByte = 64;
int64_t PixelBudgetFor(int64_t input_bytes);
// "the memory budget of <n> MB".
std::string BudgetText(int64_t bytes);
// The size of a file in bytes, 0 when it cannot be asked.
int64_t FileBytes(const std::string& path);

// Loads a GIF file into image ("-": from standard input), its frames'
// pixels limited to `budget` bytes; TUserError with the file name on failure.
void LoadGifFile(const std::string& path, TGIFImage& image, int64_t budget = kPixelBudget);

// Writes a file through write(stream) into a temporary file beside path and
// renames it over path only when everything was written; TUserError otherwise,
// and when path is one of `inputs`, a folder or a special file. Path "-"
// writes to standard output once everything is made. Gives the bytes written.
// A file the command makes inside a folder (TTargetLinks::Replace) replaces
// a link under its name instead of writing through it.
int64_t WriteFileSafely(const std::string& path, const std::function<void(TStream*)>& write,
                        const std::vector<std::string>& inputs = {}, TTargetLinks links = TTargetLinks::Follow);

// Refuses, before any work, an output that WriteFileSafely would refuse
// (standard output on a terminal among them).
void CheckOutputFile(const std::string& path, const std::vector<std::string>& inputs);

// How the `gif` subcommands run: named "gif NAME" in their messages.
inline TCliCommand GifCommand(const char* name, const char* usage) { return {name, usage}; }

}  // namespace gif_cli
