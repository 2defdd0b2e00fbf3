#include "cli/video_command.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "capture/time_text.h"

std::string WalkVideoArgs(const char* name, const std::vector<std::string>& args,
                          const std::function<bool(const std::string&, TArgWalker&)>& option) {
  const std::string see = std::string(" (see 'vaglo-cli ") + name + " --help')";
  TArgWalker walker(args);
  std::vector<std::string> positionals;
  while (!walker.Done()) {
    const std::string arg = walker.Take();
    if (option(arg, walker)) continue;
    if (arg.size() > 1 && arg[0] == '-') throw TUsageError{"unknown option '" + arg + "'" + see};
    positionals.push_back(arg);
  }
  if (positionals.size() != 1) throw TUsageError{name + std::string(" takes one VIDEO") + see};
  return positionals[0];
}

int32_t TimeValue(TArgWalker& walker, const std::string& option) {
  const std::string text = walker.Value(option);
  const auto ms = ParseTimeMs(text);
  if (!ms) throw TUsageError{option + ": '" + text + "' is not a time (seconds, or H:MM:SS.T)"};
  return *ms;
}

TCommandVideo::TCommandVideo(const std::string& path) {
  graph.Activate();
  graph.RenderFile(path);
  if (!graph.HasVideo()) throw TUserError{path + ": the file holds no video"};
  for (const std::string& warning : graph.Warnings())
    std::fprintf(stderr, "vaglo-cli: warning: %s: %s\n", path.c_str(), warning.c_str());
}

TUserError TCommandVideo::PastTheEnd(const char* option, int32_t ms) const {
  return TUserError{std::string(option) + " " + TimeToText(ms) +
                    " lies past the end of the video (" + TimeToText(graph.DurationMs()) + ")"};
}

TCommandFrameFolder::TCommandFrameFolder(const std::string& named)
    : private_(named.empty() ? std::make_optional<TPrivateFolder>() : std::nullopt),
      folder_(named.empty() ? private_->Path() : named) {
  if (private_) return;
  folder_.Create();
  lock_fd_ = ::open(named.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock_fd_ < 0) throw TUserError{"--frames-dir: " + named + " cannot be opened"};
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd_);
    lock_fd_ = -1;
    throw TUserError{"--frames-dir: " + named + " is in use by another run of vaglo-cli"};
  }
}

TCommandFrameFolder::~TCommandFrameFolder() {
  if (lock_fd_ >= 0) ::close(lock_fd_);  // closing releases the lock
}
