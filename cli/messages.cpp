/*
 * Keeps the process-wide verbosity in an atomic, so any thread can read it while printing. Each
 * message goes through PrintLine as one prefixed line on stderr, flushed at once. Errors always
 * print, warnings and notes unless quiet, details only when verbose. ShowsProgress also needs
 * stderr to be a terminal.
 */
#include "cli/messages.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<TVerbosity> verbosity{TVerbosity::Normal};

void PrintLine(const char* kind, const std::string& message) {
  std::fprintf(stderr, "vaglo-cli: %s%s\n", kind, message.c_str());
  std::fflush(stderr);
}

}  // namespace

void SetVerbosity(TVerbosity value) { verbosity.store(value); }
TVerbosity Verbosity() { return verbosity.load(); }

void PrintError(const std::string& message) { PrintLine("error: ", message); }

void PrintWarning(const std::string& message) {
  if (Verbosity() != TVerbosity::Quiet) PrintLine("warning: ", message);
}

void PrintNote(const std::string& message) {
  if (Verbosity() != TVerbosity::Quiet) PrintLine("", message);
}

void PrintDetail(const std::string& message) {
  if (Verbosity() == TVerbosity::Verbose) PrintLine("", message);
}

bool ShowsProgress() { return Verbosity() != TVerbosity::Quiet && ::isatty(STDERR_FILENO) == 1; }
