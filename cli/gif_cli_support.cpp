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
#include "platform/stream.h"

namespace gif_cli {

std::vector<std::string> WalkArgs(
    const std::vector<std::string>& args, size_t most, const char* tooMany,
    const std::function<bool(const std::string&, TArgWalker&)>& option) {
  TArgWalker walker(args);
  std::vector<std::string> positionals;
  while (!walker.Done()) {
    const std::string arg = walker.Take();
    if (option(arg, walker)) continue;
    if (!arg.empty() && arg[0] == '-') throw TUsageError{"unknown option " + arg};
    if (positionals.size() == most) throw TUsageError{tooMany};
    positionals.push_back(arg);
  }
  return positionals;
}

WarningReport::WarningReport(TGIFImage& image, const std::string& file) : file_(file) {
  image.WarningHandler = [file, count = count_](TObject*, int, const std::string& message) {
    if (++*count <= kShownWarnings)
      std::fprintf(stderr, "vaglo-cli: warning: %s: %s\n", file.c_str(), message.c_str());
  };
}

WarningReport::~WarningReport() {
  if (*count_ > kShownWarnings)
    std::fprintf(stderr, "vaglo-cli: warning: %s: %lld more warnings suppressed\n", file_.c_str(),
                 static_cast<long long>(*count_ - kShownWarnings));
}

TProgressEvent TerminalProgress() {
  if (!isatty(STDERR_FILENO)) return nullptr;
  return [](TObject*, TProgressStage stage, uint8_t percent, bool, const TRect&, const std::string& message) {
    std::fprintf(stderr, "\r%-14s %3u%%", message.c_str(), static_cast<unsigned>(percent));
    if (stage == psEnding) std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  };
}

int64_t PixelBudgetFor(int64_t input_bytes) {
  return std::max(kPixelBudget, input_bytes > INT64_MAX / kBudgetPerInputByte ? INT64_MAX
                                                                              : input_bytes * kBudgetPerInputByte);
}

std::string BudgetText(int64_t bytes) { return "the memory budget of " + std::to_string(bytes >> 20) + " MB"; }

int64_t FileBytes(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<int64_t>(size);
}

void LoadGifFile(const std::string& path, TGIFImage& image, int64_t budget) {
  GIFLoadMemoryBudget = budget;
  // A folder opens for reading but reads nothing: say what it is rather than "Premature end of data".
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw TUserError{path + ": it is a folder, not a GIF file"};
  try {
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    image.LoadFromStream(&stream);
  } catch (const std::bad_alloc&) {
    throw TUserError{path + ": not enough memory to load the image"};
  } catch (const std::exception& e) {
    throw TUserError{path + ": " + e.what()};
  }
}

void WriteFileSafely(const std::string& path, const std::function<void(TStream*)>& write,
                     const std::vector<std::string>& inputs, TTargetLinks links) {
  try {
    TOutputFile file(path, inputs, links);
    {
      TFileStream stream(file.TempPath(), fmCreate);
      write(&stream);
    }
    file.Commit();
  } catch (const TUserError&) {
    throw;
  } catch (const std::exception& e) {
    throw TUserError{path + ": " + e.what()};
  }
}

void CheckOutputFile(const std::string& path, const std::vector<std::string>& inputs) {
  try {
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
      "  gif make -o OUT.gif [options] IMAGE...   pictures (BMP, JPEG) to an animated GIF\n"
      "  gif recode IN.gif -o OUT.gif [--compression lzw|rle]   read a GIF and write it back\n"
      "Run 'vaglo-cli gif <command> --help' for the options of a command.\n";
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::string& sub = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (sub == "--help" || sub == "-h") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (sub == "info") return RunGifInfo(rest);
  if (sub == "frames") return RunGifFrames(rest);
  if (sub == "make") return RunGifMake(rest);
  if (sub == "recode") return RunGifRecode(rest);
  std::fprintf(stderr, "vaglo-cli: unknown gif command '%s'\n%s", sub.c_str(), kUsage);
  return kExitUsage;
}
