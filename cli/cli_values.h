// Values of the command line's options: times, lists of numbers, output files
// that appear only when complete, and the progress bar on a terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/interrupt_cleanup.h"
#include "platform/replacing_file.h"

// "12.5" (seconds) or "H:MM:SS.T" / "M:SS.T" to milliseconds; digits past the
// millisecond are cut. Nothing for a text that is neither, or past 2^31 ms.
std::optional<int32_t> ParseTimeMs(const std::string& text);

// A whole number in [minimum, maximum], or nothing.
std::optional<int> ParseIntIn(const std::string& text, int minimum, int maximum);

// "10,20,30" to numbers each in [minimum, maximum]; nothing when any is not.
std::optional<std::vector<int>> ParseIntList(const std::string& text, int minimum, int maximum);

// An output file that appears only when complete (see TReplacingFile), and
// whose private file is removed when the program is interrupted.
class TOutputFile {
 public:
  // Raises EFCreateError before any work when the target is refused: a
  // folder, a special file, one of `inputs`, or a place that cannot be written.
  explicit TOutputFile(const std::string& target, const std::vector<std::string>& inputs = {},
                       TTargetLinks links = TTargetLinks::Follow);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  const std::string& TempPath() const { return file_->TempPath(); }
  void Commit();

 private:
  std::optional<TReplacingFile> file_;
  std::optional<TRemovedOnInterrupt> watch_;
};

// A one-line progress bar on stderr, drawn only when stderr is a terminal
// and -q was not given.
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

// Removes the private frame folders of runs that were killed (their lock is
// free), whether or not this run makes one of its own.
void RemoveStalePrivateFolders();

// A private folder for frame files ("vaglo-frames-XXXXXX" in the temporary
// folder), held under a run lock (platform/run_lock.h) and removed with its
// contents on destruction. Making one removes the private folders of runs
// that were killed.
class TPrivateFolder {
 public:
  TPrivateFolder();
  ~TPrivateFolder();
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int lock_fd_ = -1;
  std::optional<TRemovedOnInterrupt> watch_;
};
