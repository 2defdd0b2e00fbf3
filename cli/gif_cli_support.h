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

// Loads a GIF file into image ("-": from standard input); TUserError with
// the file name on failure.
void LoadGifFile(const std::string& path, TGIFImage& image);

// Writes a file through write(stream) into a temporary file beside path and
// renames it over path only when everything was written; TUserError otherwise,
// and when path is one of `inputs`, a folder or a special file. Path "-"
// writes to standard output once everything is made. Gives the bytes written.
int64_t WriteFileSafely(const std::string& path, const std::function<void(TStream*)>& write,
                        const std::vector<std::string>& inputs = {});

// Refuses, before any work, an output that WriteFileSafely would refuse
// (standard output on a terminal among them).
void CheckOutputFile(const std::string& path, const std::vector<std::string>& inputs);

// How the `gif` subcommands run: named "gif NAME" in their messages.
inline TCliCommand GifCommand(const char* name, const char* usage) { return {name, usage}; }

}  // namespace gif_cli
