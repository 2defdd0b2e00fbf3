// Values of the command line's options: times, lists of numbers, output files
// that appear only when complete, and the progress bar on a terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// "12.5" (seconds) or "H:MM:SS.T" / "M:SS.T" to milliseconds; digits past the
// millisecond are cut. Nothing for a text that is neither, or past 2^31 ms.
std::optional<int32_t> ParseTimeMs(const std::string& text);

// A whole number in [minimum, maximum], or nothing.
std::optional<int> ParseIntIn(const std::string& text, int minimum, int maximum);

// "10,20,30" to numbers each in [minimum, maximum]; nothing when any is not.
std::optional<std::vector<int>> ParseIntList(const std::string& text, int minimum, int maximum);

// A file written beside its target under a private name and renamed over the
// target only when Commit() is called; otherwise the partial file is removed.
class TOutputFile {
 public:
  // Creates the private file now, so an unwritable target fails before any
  // work. Raises EFCreateError naming the target.
  explicit TOutputFile(const std::string& target);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  const std::string& TempPath() const { return temp_path_; }
  // Renames the private file over the target. Raises EFCreateError on failure.
  void Commit();

 private:
  std::string target_;
  std::string temp_path_;
  bool committed_ = false;
};

// A one-line progress bar on stderr, drawn only when stderr is a terminal.
class TProgressBar {
 public:
  TProgressBar();
  ~TProgressBar();
  void Show(const std::string& stage, int percent);
  // Clears the line so that a message after it starts at the left.
  void Finish();

 private:
  bool enabled_;
  bool drawn_ = false;
  std::string last_;
};

// A private folder for frame files, removed with its contents on destruction.
class TPrivateFolder {
 public:
  TPrivateFolder();
  ~TPrivateFolder();
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A user error: one line on stderr and exit code 1.
struct TUserError {
  std::string message;
};
// Bad usage: one line on stderr and exit code 2.
struct TUsageError {
  std::string message;
};

// Runs one subcommand: prints `usage` for --help or -h anywhere in argv,
// otherwise runs `body` and turns its errors into one line on stderr headed
// "vaglo-cli NAME: ". Returns the exit code (0, 1 or 2).
int RunCliCommand(const char* name, const char* usage, int argc, char** argv,
                  const std::function<void()>& body);
