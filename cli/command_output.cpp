/*
 * Sends a command's result to a file that is replaced only when complete or, for standard output,
 * to a private folder whose file Commit copies out.
 */
#include "cli/command_output.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "cli/cli_command.h"
#include "cli/standard_streams.h"

TCommandOutput::TCommandOutput(const std::string& name, const std::vector<std::string>& inputs) : name_(name) {
  if (!IsStandardOutput(name)) {
    file_.emplace(name, inputs);
    return;
  }
  CheckStandardOutput("-o");
  private_.emplace();
  temp_path_ = private_->Path() + "/output";
}

int64_t TCommandOutput::Size() const {
  std::error_code error;
  const auto size = std::filesystem::file_size(TempPath(), error);
  // A missing or unreadable private file reports size 0 rather than throwing.
  return error ? 0 : int64_t(size);
}

void TCommandOutput::Commit() {
  if (file_) return file_->Commit();
  std::ifstream in(temp_path_, std::ios::binary);
  if (!in) throw TUserError{"the result for standard output is missing"};
  std::vector<char> buffer(1 << 16);
  // Copies in 64 KiB pieces; the last, short read still writes its gcount bytes before the loop
  // ends.
  while (in) {
    in.read(buffer.data(), std::streamsize(buffer.size()));
    if (in.gcount() > 0) WriteStandardOutput(buffer.data(), size_t(in.gcount()));
  }
}
