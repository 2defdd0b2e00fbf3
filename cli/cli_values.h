// Values of the command line's options: times, lists of numbers, output files
// that appear only when complete, and the progress bar on a terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/replacing_file.h"

// "12.5" (seconds) or "H:MM:SS.T" / "M:SS.T" to milliseconds; digits past the
// millisecond are cut. Nothing for a text that is neither, or past 2^31 ms.
std::optional<int32_t> ParseTimeMs(const std::string& text);

// A whole number in [minimum, maximum], or nothing.
std::optional<int> ParseIntIn(const std::string& text, int minimum, int maximum);

// "10,20,30" to numbers each in [minimum, maximum]; nothing when any is not.
std::optional<std::vector<int>> ParseIntList(const std::string& text, int minimum, int maximum);

// Output files appear only when complete (see TReplacingFile).
using TOutputFile = TReplacingFile;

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
