/*
 * Implements the argument walk shared by the subcommands and the error handling around their
 * bodies. WalkArgs takes arguments from a TArgWalker one by one and keeps the positionals. It
 * offers each option to the command's taker first, then falls back to the common options. Help and
 * version requests are thrown as private types, so RunCliCommand can catch them and print instead
 * of running on. RunCliCommand maps every other caught error to one message and an exit code.
 */
#include "cli/cli_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "cli/messages.h"

namespace {

// Thrown by the walk for the options that end it at once.
struct THelpRequest {};
struct TVersionRequest {};

}  // namespace

std::string TArgWalker::Take() {
  std::string arg = args_[pos_++];
  attached_.reset();
  // A lone "-" is not an option, and after "--" nothing is. Only long options are split at '=', so
  // "-W=5" stays whole and is an unknown option.
  is_option_ = !options_ended_ && arg.size() > 1 && arg[0] == '-';
  if (is_option_ && arg != "--" && arg.rfind("--", 0) == 0) {
    const size_t equals = arg.find('=');
    if (equals != std::string::npos) {
      attached_ = arg.substr(equals + 1);
      arg.resize(equals);
    }
  }
  return arg;
}

std::string TArgWalker::Value(const std::string& option) {
  if (attached_) {
    std::string value = std::move(*attached_);
    attached_.reset();
    return value;
  }
  if (Done()) throw TUsageError{"option " + option + " needs a value"};
  return args_[pos_++];
}

int TArgWalker::IntValue(const std::string& option, int low, int high) {
  const std::string text = Value(option);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Rejects empty text, any character strtol did not read, an overflow reported through errno, and
  // values outside [low, high].
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high)
    throw TUsageError{option + ": '" + text + "' is not a whole number from " + std::to_string(low) + " to " +
                      std::to_string(high)};
  return static_cast<int>(value);
}

void TArgWalker::CheckNoValueLeft(const std::string& option) const {
  if (attached_) throw TUsageError{"option " + option + " takes no value, not '" + *attached_ + "'"};
}

std::vector<std::string> WalkArgs(const std::vector<std::string>& args, const TOptionTaker& option) {
  TArgWalker walker(args);
  std::vector<std::string> positionals;
  while (!walker.Done()) {
    const std::string arg = walker.Take();
    if (!walker.IsOption()) {
      positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      walker.CheckNoValueLeft(arg);
      walker.EndOptions();
      continue;
    }
    // A taken option left with an unread "=value", such as --round-corners=yes, is a usage error.
    if (option(arg, walker)) {
      walker.CheckNoValueLeft(arg);
      continue;
    }
    // This check also runs before the common options, so "--help=x" is an error rather than a help
    // request.
    walker.CheckNoValueLeft(arg);
    if (arg == "-h" || arg == "--help") throw THelpRequest{};
    if (arg == "-V" || arg == "--version") throw TVersionRequest{};
    if (arg == "-q" || arg == "--quiet") {
      SetVerbosity(TVerbosity::Quiet);
    } else if (arg == "-v" || arg == "--verbose") {
      SetVerbosity(TVerbosity::Verbose);
    } else {
      throw TUsageError{"unknown option '" + arg + "'"};
    }
  }
  return positionals;
}

void PrintVersion() { std::printf("vaglo-cli %s\n", VAGLO_VERSION); }

int RunCliCommand(const TCliCommand& command, const std::function<void()>& body) {
  const std::string see = std::string(" (see 'vaglo-cli ") + command.name + " --help')";
  try {
    body();
    return kExitOk;
  } catch (const THelpRequest&) {
    std::fputs(command.usage, stdout);
    return kExitOk;
  } catch (const TVersionRequest&) {
    PrintVersion();
    return kExitOk;
  } catch (const TUsageError& e) {
    PrintError(e.message + see);
    return kExitUsage;
  } catch (const TUserError& e) {
    PrintError(e.message);
  } catch (const std::bad_alloc&) {
    PrintError("not enough memory");
  } catch (const std::exception& e) {
    PrintError(e.what());
  }
  return kExitUserError;
}
