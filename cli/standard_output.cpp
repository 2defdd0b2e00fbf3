/*
 * Flushes standard output at a command's end and turns a failed write, whether now or earlier,
 * into an exit code.
 */
#include "cli/standard_output.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/cli_command.h"

int FinishStandardOutput(int exit_code) {
  // Cleared so that a stale errno is not taken as the reason the flush failed.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return exit_code;
  const int reason = errno;
  if (reason == EPIPE) return 128 + SIGPIPE;
  if (reason != 0) {
    std::fprintf(stderr, "vaglo-cli: cannot write to standard output: %s\n", std::strerror(reason));
  } else {
    std::fputs("vaglo-cli: cannot write to standard output\n", stderr);
  }
  return exit_code == kExitOk ? kExitUserError : exit_code;
}
