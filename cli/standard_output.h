// The end of a command's standard output: what it printed must have reached
// its reader, or the command did not do its job.
#pragma once

// Flushes standard output. When it or an earlier write to it failed, says so
// on stderr ("vaglo-cli: cannot write to standard output: <reason>") and
// answers 1 in place of success (the command's output is lost), or the
// command's own failure;
// a reader that has gone away (EPIPE) answers 141, as SIGPIPE would, without
// a message. Otherwise answers `exit_code`.
int FinishStandardOutput(int exit_code);
