// Where a command's result goes: a file that appears only when complete (see
// TOutputFile), or standard output for "-" (and "/dev/stdout"). Either way
// the command writes a private file through TempPath(); Commit() renames it
// over the target or copies it to standard output, so that writers that seek
// back (the GIF header, a video's index) work the same for both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_values.h"

class TCommandOutput {
 public:
  // Fails before any work: TOutputFile's refusals for a file, TUserError for
  // standard output on a terminal.
  explicit TCommandOutput(const std::string& name, const std::vector<std::string>& inputs = {});

  const std::string& Name() const { return name_; }
  bool ToStandardOutput() const { return private_.has_value(); }
  const std::string& TempPath() const { return file_ ? file_->TempPath() : temp_path_; }
  // The private file's size, for the closing line.
  int64_t Size() const;
  void Commit();

 private:
  std::string name_;
  std::optional<TOutputFile> file_;
  std::optional<TPrivateFolder> private_;
  std::string temp_path_;
};
