/*
 * Shared helpers of the `gif` subcommands and the dispatcher that picks one. WarningReport hands
 * the image a warning handler that shares a counter with the report through a shared_ptr, so the
 * report can total what the handler held back. LoadGifFile sets the global pixel budget before
 * each load and reads standard input whole into a memory stream. WriteFileSafely writes through a
 * temporary file and commits it, while output to standard output is assembled in memory first.
 * Each helper passes a TUserError on unchanged and turns any other failure into a TUserError that
 * starts with the path.
 */
#include "cli/gif_cli_support.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>

#include "gif/gif_image.h"
#include "gif/gif_reader.h"
#include "platform/exceptions.h"
#include "cli/cli_values.h"
#include "cli/messages.h"
#include "cli/standard_streams.h"
#include "platform/stream.h"

namespace gif_cli {

WarningReport::WarningReport(TGIFImage& image, const std::string& file) : file_(file) {
  // The handler holds its own copy of the name and a share of the counter, so it stays usable even
  // after the report is destroyed. Warnings past the limit are still counted.
  image.WarningHandler = [file, count = count_](TObject*, int, const std::string& message) {
    if (++*count <= kShownWarnings) PrintWarning(file + ": " + message);
  };
}

WarningReport::~WarningReport() {
  // 25 warnings print 20 lines, then "5 more warnings suppressed".
  if (*count_ > kShownWarnings)
    PrintWarning(file_ + ": " + std::to_string(*count_ - kShownWarnings) + " more warnings suppressed");
}

TProgressEvent TerminalProgress() {
  // When progress is not shown, an empty handler is returned.
  if (!ShowsProgress()) return nullptr;
  return [](TObject*, TProgressStage stage, uint8_t percent, bool, const TRect&, const std::string& message) {
    // The carriage return rewrites the same line each time: the message is padded to 14 columns
    // and the percentage to 3.
    std::fprintf(stderr, "\r%-14s %3u%%", message.c_str(), static_cast<unsigned>(percent));
    // At the end the line is cleared with ESC[K, so later output starts on a blank line.
    if (stage == psEnding) std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  };
}

int64_t PixelBudgetFor(int64_t input_bytes) {
  // The product is guarded against overflow: inputs above INT64_MAX / 64 get INT64_MAX. A 1 MiB
  // input gives 64 MiB, below the 200 MiB floor; a 10 MiB input gives 640 MiB.
  return std::max(kPixelBudget, input_bytes > INT64_MAX / kBudgetPerInputByte ? INT64_MAX
                                                                              : input_bytes * kBudgetPerInputByte);
}

// The shift rounds down to whole MiB: 200 << 20 bytes gives "200 MB".
std::string BudgetText(int64_t bytes) { return "the memory budget of " + std::to_string(bytes >> 20) + " MB"; }

int64_t FileBytes(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // On error 0 is returned, so PixelBudgetFor falls back to kPixelBudget, as it does for "-".
  return error ? 0 : static_cast<int64_t>(size);
}

void LoadGifFile(const std::string& path, TGIFImage& image, int64_t budget) {
  // A global, set on every call, so the budget stays in force for later loads in the same process.
  GIFLoadMemoryBudget = budget;
  // A folder opens for reading but reads nothing: say what it is rather than "Premature end of data".
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw TUserError{path + ": it is a folder, not a GIF file"};
  try {
    if (IsStandardInput(path)) {
      const std::vector<uint8_t> bytes = ReadStandardInput();
      TMemoryStream stream;
      stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      // Rewinding is needed because writing left the position at the end.
      stream.SetPosition(0);
      image.LoadFromStream(&stream);
      return;
    }
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    image.LoadFromStream(&stream);
  } catch (const TUserError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw TUserError{path + ": not enough memory to load the image"};
  } catch (const std::exception& e) {
    throw TUserError{path + ": " + e.what()};
  }
}

int64_t WriteFileSafely(const std::string& path, const std::function<void(TStream*)>& write,
                        const std::vector<std::string>& inputs, TTargetLinks links) {
  try {
    // The whole output is built in memory first, so nothing reaches standard output if write
    // throws.
    if (IsStandardOutput(path)) {
      TMemoryStream stream;
      write(&stream);
      WriteStandardOutput(stream.Memory(), static_cast<size_t>(stream.Size()));
      return stream.Size();
    }
    TOutputFile file(path, inputs, links);
    int64_t size = 0;
    {
      TFileStream stream(file.TempPath(), fmCreate);
      write(&stream);
      size = stream.Size();
    }
    file.Commit();
    return size;
  } catch (const TUserError&) {
    throw;
  } catch (const std::exception& e) {
    throw TUserError{path + ": " + e.what()};
  }
}

void CheckOutputFile(const std::string& path, const std::vector<std::string>& inputs) {
  if (IsStandardOutput(path)) return CheckStandardOutput("-o");
  try {
    // Constructing the output file runs the same checks WriteFileSafely would, without writing
    // anything.
    const TOutputFile probe(path, inputs);  // made and removed again
  } catch (const std::exception& e) {
    throw TUserError{path + ": " + e.what()};
  }
}

}  // namespace gif_cli

int RunGifCommand(const std::vector<std::string>& args) {
  static const char kUsage[] =
      "Usage: vaglo-cli gif <info|frames|make|recode> [options]\n"
      "  gif info FILE                     describe a GIF file\n"
      "  gif frames FILE -o DIR [--raw]    write each frame as a picture\n"
      "  gif make -o OUT.gif [options] IMAGE...   pictures (PNG, BMP, JPEG) to an animated GIF\n"
      "  gif recode IN.gif -o OUT.gif [--compression lzw|rle]   read a GIF and write it back\n"
      "Run 'vaglo-cli gif <command> --help' for the options of a command.\n";
  if (args.empty()) {
    PrintError("gif needs a command: info, frames, make or recode (see 'vaglo-cli gif --help')");
    return kExitUsage;
  }
  const std::string& sub = args[0];
  // The arguments after the subcommand's name.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (sub == "--help" || sub == "-h") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (sub == "info") return RunGifInfo(rest);
  if (sub == "frames") return RunGifFrames(rest);
  if (sub == "make") return RunGifMake(rest);
  if (sub == "recode") return RunGifRecode(rest);
  PrintError("unknown gif command '" + sub + "' (see 'vaglo-cli gif --help')");
  return kExitUsage;
}
