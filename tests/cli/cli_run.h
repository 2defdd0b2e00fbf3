// Runs vaglo-cli as a program from the tests and reads back what it wrote.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct CliRun {
  int exitCode = -1;
  std::string out, err;
};

// Runs vaglo-cli with `args` (paths made by the tests, no quoting needed
// beyond ours); its stdout and stderr go through files in `temp`.
inline CliRun RunCli(const TempFolder& temp, const std::vector<std::string>& args) {
  std::string command = std::string("'") + VAGLO_CLI + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " >'" + temp / "stdout.txt" + "' 2>'" + temp / "stderr.txt" + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(temp / "stdout.txt"),
          ReadText(temp / "stderr.txt")};
}
