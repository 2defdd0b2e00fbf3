/*
 * Opens the video a command reads into a media graph and names it in messages the way the user
 * did. It also prepares the frame folder, locking a named one so that a second run fails at once.
 */
#include "cli/video_command.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "capture/time_text.h"
#include "cli/messages.h"

TCommandVideo::TCommandVideo(const std::string& path, const std::string& name)
    : name_(name.empty() ? path : name == "-" ? "standard input" : name) {
  graph.Activate();
  try {
    graph.RenderFile(path);
  } catch (const std::exception& e) {
    // The media layer names the file it opened: for standard input that is a
    // private copy the user never saw.
    if (path == name_) throw;
    throw TUserError{name_ + ": " + e.what()};
  }
  if (!graph.HasVideo()) throw TUserError{name_ + ": the file holds no video"};
  for (const std::string& warning : graph.Warnings()) PrintWarning(name_ + ": " + warning);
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
