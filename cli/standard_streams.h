// "-" as a file name: standard input or standard output, as the peers read it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// True for "-", and for "/dev/stdout" as an output: both mean standard output.
bool IsStandardInput(const std::string& name);
bool IsStandardOutput(const std::string& name);

// Refuses, before any work, standard output on a terminal: a GIF or a
// picture would fill the screen with bytes. TUserError naming the option.
void CheckStandardOutput(const std::string& option);

// Writes `bytes` to standard output; TUserError when they cannot all be
// written (a closed pipe, a full disk).
void WriteStandardOutput(const void* bytes, size_t size);

// Copies standard input into the file `path` (a file the caller made private)
// and gives its size. A video is read back and forth while frames are taken,
// which a pipe cannot do: the copy can. TUserError when standard input is a
// terminal, cannot be read or holds nothing.
size_t CopyStandardInput(const std::string& path);

// All of standard input in memory; TUserError as above.
std::vector<uint8_t> ReadStandardInput();
