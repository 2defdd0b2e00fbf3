#include "cli/cli_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

std::string TArgWalker::Value(const std::string& option) {
  if (Done()) throw TUsageError{"option " + option + " needs a value"};
  return Take();
}

int TArgWalker::IntValue(const std::string& option, int low, int high) {
  const std::string text = Value(option);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high)
    throw TUsageError{"option " + option + " takes a whole number from " + std::to_string(low) +
                      " to " + std::to_string(high) + ", not '" + text + "'"};
  return static_cast<int>(value);
}

namespace {

void PrintError(const TCliCommand& command, const std::string& message) {
  if (command.name)
    std::fprintf(stderr, "vaglo-cli %s: %s\n", command.name, message.c_str());
  else
    std::fprintf(stderr, "vaglo-cli: %s\n", message.c_str());
}

}  // namespace

int RunCliCommand(const TCliCommand& command, const std::vector<std::string>& args,
                  const std::function<void()>& body) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(command.usage, stdout);
      return kExitOk;
    }
  }
  try {
    body();
    return kExitOk;
  } catch (const TUsageError& e) {
    PrintError(command, e.message);
    if (command.usage_after_error) std::fputs(command.usage, stderr);
    return kExitUsage;
  } catch (const TUserError& e) {
    PrintError(command, e.message);
  } catch (const std::exception& e) {
    PrintError(command, e.what());
  }
  return kExitUserError;
}
