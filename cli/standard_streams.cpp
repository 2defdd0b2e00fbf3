/*
 * Moves bytes between the standard streams and memory or a private file using raw reads and
 * writes. It loops over short transfers, retries calls a signal interrupted, and turns any other
 * failure into a TUserError carrying the system's reason.
 */
#include "cli/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "cli/cli_command.h"

namespace {

void CheckReadable() {
  // A terminal would wait for typed input, so it is refused before anything is read.
  if (::isatty(STDIN_FILENO) == 1)
    throw TUserError{"'-' reads standard input, which is a terminal: pipe or redirect a file into it"};
}

// Reads a block of standard input; 0 at its end.
size_t ReadBlock(uint8_t* buffer, size_t size) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, size);
    if (got >= 0) return size_t(got);
    if (errno != EINTR) throw TUserError{std::string("cannot read standard input: ") + std::strerror(errno)};
  }
}

void WriteAll(int fd, const uint8_t* bytes, size_t size, const std::string& what) {
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    // A write of 0 bytes is treated as EIO, so the loop cannot spin on it.
    if (put <= 0) throw TUserError{"cannot write " + what + ": " + std::strerror(put < 0 ? errno : EIO)};
    bytes += put;
    size -= size_t(put);
  }
}

}  // namespace

bool IsStandardInput(const std::string& name) { return name == "-"; }
bool IsStandardOutput(const std::string& name) { return name == "-" || name == "/dev/stdout"; }

void CheckStandardOutput(const std::string& option) {
  if (::isatty(STDOUT_FILENO) == 1)
    throw TUserError{option + " -: standard output is a terminal; redirect it to a file or a pipe"};
}

void WriteStandardOutput(const void* bytes, size_t size) {
  WriteAll(STDOUT_FILENO, static_cast<const uint8_t*>(bytes), size, "standard output");
}

size_t CopyStandardInput(const std::string& path) {
  CheckReadable();
  // O_EXCL and O_NOFOLLOW make the open fail when the path already exists or is a symbolic link,
  // so no existing file is written. Mode 0600 leaves the copy readable only by its owner.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw TUserError{"cannot keep standard input in " + path + ": " + std::strerror(errno)};
  // Closes the file on every way out of the function, the throws below included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::vector<uint8_t> buffer(1 << 16);
  size_t total = 0;
  while (const size_t got = ReadBlock(buffer.data(), buffer.size())) {
    WriteAll(fd, buffer.data(), got, path);
    total += got;
  }
  // An empty input is refused, though the file already created stays in place.
  if (total == 0) throw TUserError{"standard input holds nothing"};
  return total;
}

std::vector<uint8_t> ReadStandardInput() {
  CheckReadable();
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> buffer(1 << 16);
  while (const size_t got = ReadBlock(buffer.data(), buffer.size())) bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
  if (bytes.empty()) throw TUserError{"standard input holds nothing"};
  return bytes;
}
