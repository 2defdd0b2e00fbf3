// Running one subcommand of vaglo-cli: walking its arguments, its two kinds
// of error and the exit codes they give.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Exit codes of vaglo-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUserError = 1;
inline constexpr int kExitUsage = 2;

// A user error: one line on stderr and exit code 1.
struct TUserError {
  std::string message;
};
// Bad usage: one line on stderr and exit code 2.
struct TUsageError {
  std::string message;
};

// Walks the arguments of one subcommand: options with values and positionals.
class TArgWalker {
 public:
  explicit TArgWalker(std::vector<std::string> args) : args_(std::move(args)) {}
  bool Done() const { return pos_ >= args_.size(); }
  std::string Take() { return args_[pos_++]; }
  // The value after an option; TUsageError when it is missing.
  std::string Value(const std::string& option);
  // A whole number in [low, high]; TUsageError otherwise.
  int IntValue(const std::string& option, int low, int high);

 private:
  std::vector<std::string> args_;
  size_t pos_ = 0;
};

// What a subcommand prints besides its own output. Error lines are headed
// "vaglo-cli NAME: ", or "vaglo-cli: " when there is no name.
struct TCliCommand {
  const char* name;
  const char* usage;
  // Repeat the usage on stderr after a usage error.
  bool usage_after_error = false;
};

// Runs one subcommand: prints the usage on stdout for --help or -h anywhere
// in args, otherwise runs `body` and turns its errors into one line on stderr.
// Returns the exit code.
int RunCliCommand(const TCliCommand& command, const std::vector<std::string>& args,
                  const std::function<void()>& body);

// The subcommands; args are the arguments after the subcommand's name.
int RunConvertCommand(const std::vector<std::string>& args);
int RunStillCommand(const std::vector<std::string>& args);
int RunRecordCommand(const std::vector<std::string>& args);
// The `gif` command group and its subcommands.
int RunGifCommand(const std::vector<std::string>& args);
int RunGifInfo(const std::vector<std::string>& args);
int RunGifFrames(const std::vector<std::string>& args);
int RunGifMake(const std::vector<std::string>& args);
int RunGifRecode(const std::vector<std::string>& args);
