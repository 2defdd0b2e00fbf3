// Shared pieces of the `gif` subcommands: argument walking, loading a GIF
// file with its warnings on stderr, writing an output file without losing
// an existing one on failure, and the progress line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphic.h"

class TGIFImage;
class TStream;

namespace gif_cli {

// Exit codes of vaglo-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUserError = 1;
inline constexpr int kExitUsage = 2;

// A user error: printed as one line, exit code 1.
struct UserError {
  std::string message;
};
// Bad usage: printed with a hint to --help, exit code 2.
struct UsageError {
  std::string message;
};

// Walks the arguments of one subcommand: options with values and positionals.
class ArgWalker {
 public:
  explicit ArgWalker(std::vector<std::string> args) : args_(std::move(args)) {}
  bool Done() const { return pos_ >= args_.size(); }
  const std::string& Peek() const { return args_[pos_]; }
  std::string Take() { return args_[pos_++]; }
  // The value after an option; UsageError when it is missing.
  std::string Value(const std::string& option);
  // An integer in [low, high]; UsageError otherwise.
  int IntValue(const std::string& option, int low, int high);

 private:
  std::vector<std::string> args_;
  size_t pos_ = 0;
};

// Prints "vaglo-cli: warning: <file>: <message>" for every warning of image.
void ReportWarningsOf(TGIFImage& image, const std::string& file);

// Shows progress as a line on stderr when stderr is a terminal.
TProgressEvent TerminalProgress();

// Loads a GIF file into image; UserError with the file name on failure.
void LoadGifFile(const std::string& path, TGIFImage& image);

// Writes a file through write(stream) into a temporary file beside path and
// renames it over path only when everything was written; UserError otherwise.
void WriteFileSafely(const std::string& path, const std::function<void(TStream*)>& write);

// Runs body and turns its errors into the exit code and one line on stderr.
int RunCommand(const char* usage, const std::function<void()>& body);

}  // namespace gif_cli

// The `gif` command group and its subcommands (argv after "gif").
int RunGifCommand(const std::vector<std::string>& args);
int RunGifInfo(const std::vector<std::string>& args);
int RunGifFrames(const std::vector<std::string>& args);
int RunGifMake(const std::vector<std::string>& args);
int RunGifRecode(const std::vector<std::string>& args);
