// Running one subcommand of vaglo-cli: walking its arguments in the
// conventions its peers share, its two kinds of error and the exit codes
// they give.
#pragma once

#include <functional>
#include <optional>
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

// Walks the arguments of one subcommand:
// - "--name=value" is the option "--name" with its value;
// - an option's value is otherwise the next argument, whatever it looks like
//   ("--caption --help" captions the frames "--help");
// - "--" ends the options: every argument after it is a positional;
// - "-" alone is a positional (standard input or output).
class TArgWalker {
 public:
  explicit TArgWalker(std::vector<std::string> args) : args_(std::move(args)) {}
  bool Done() const { return pos_ >= args_.size(); }
  // The next argument. For "--name=value" the name; the value waits for Value().
  std::string Take();
  // True when the argument just taken is an option, not a positional.
  bool IsOption() const { return is_option_; }
  // The value of the option just taken; TUsageError when it is missing.
  std::string Value(const std::string& option);
  // A whole number in [low, high]; TUsageError otherwise.
  int IntValue(const std::string& option, int low, int high);
  // Every argument after this one is a positional.
  void EndOptions() { options_ended_ = true; }
  // TUsageError when the option just taken came with "=value" that no one read.
  void CheckNoValueLeft(const std::string& option) const;

 private:
  std::vector<std::string> args_;
  size_t pos_ = 0;
  bool options_ended_ = false;
  bool is_option_ = false;
  std::optional<std::string> attached_;  // the "=value" of the option just taken
};

// Takes the options a command knows: reads their values from the walker and
// answers whether it took `arg`.
using TOptionTaker = std::function<bool(const std::string& arg, TArgWalker& walker)>;

// Walks a command's arguments: each option goes to `option` first; -h/--help,
// -q/--quiet, -v/--verbose and -V/--version are understood by every command;
// any other option is a usage error. Returns the positionals in order.
std::vector<std::string> WalkArgs(const std::vector<std::string>& args, const TOptionTaker& option);

// What a subcommand prints besides its own output. `name` is the command as
// typed ("convert", "gif make"), named in usage errors.
struct TCliCommand {
  const char* name;
  const char* usage;
};

// Runs one subcommand: runs `body`, which walks the arguments first, and turns
// its errors into one line on stderr; prints the usage on stdout (exit 0)
// when --help was among the options, the version when -V was. Returns the
// exit code.
int RunCliCommand(const TCliCommand& command, const std::function<void()>& body);

// "vaglo-cli VERSION": what -V and --version print.
void PrintVersion();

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
