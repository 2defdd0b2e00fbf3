// What vaglo-cli says besides its output, all on stderr: errors and warnings
// under one prefix, notes that -q silences, details that only -v shows.
#pragma once

#include <string>

enum class TVerbosity { Quiet, Normal, Verbose };

// Set once from -q / -v while the arguments are read.
void SetVerbosity(TVerbosity verbosity);
TVerbosity Verbosity();

// "vaglo-cli: error: MESSAGE", always.
void PrintError(const std::string& message);
// "vaglo-cli: warning: MESSAGE", unless quiet.
void PrintWarning(const std::string& message);
// "vaglo-cli: MESSAGE", unless quiet: what a command chose or made.
void PrintNote(const std::string& message);
// "vaglo-cli: MESSAGE", with -v only: how a command goes about its work.
void PrintDetail(const std::string& message);

// True when the user is watching stderr on a terminal and did not ask for quiet:
// progress bars and the closing line are drawn then.
bool ShowsProgress();
