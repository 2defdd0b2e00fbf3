// What vaglo-cli does when it is interrupted (SIGINT, SIGTERM, SIGHUP,
// SIGUSR1, SIGUSR2): the files and folders it would have removed on a normal
// way out are removed, and it exits with 128 + the signal's number (130, 143,
// 129, 138, 140). A signal the program was started with ignored stays
// ignored. SIGXFSZ and SIGPIPE are ignored, so that writing past the file
// size limit or into a closed pipe is an error of the write, handled as any
// other. Leftovers of a SIGKILL are removed by the next run (run_lock.h).
//
// Thread rule: InstallInterruptCleanup() runs first in main, before any other
// thread starts, so every later thread inherits the blocked signals and only
// the cleanup thread receives them. TRemovedOnInterrupt may be used from any
// thread; its removal and the cleanup thread's never overlap.
#pragma once

#include <functional>
#include <string>

// Blocks the watched signals and starts the thread that waits for them.
void InstallInterruptCleanup();

// While it lives, a path (a file, or a folder and its files) is removed if
// the program is interrupted.
class TRemovedOnInterrupt {
 public:
  // `make` creates the file or folder and gives its path; an interrupt cannot
  // come between the two. Errors of `make` propagate.
  explicit TRemovedOnInterrupt(const std::function<std::string()>& make);
  ~TRemovedOnInterrupt();
  TRemovedOnInterrupt(const TRemovedOnInterrupt&) = delete;
  TRemovedOnInterrupt& operator=(const TRemovedOnInterrupt&) = delete;

  // Runs `finish` (which removes or renames the path) so that an interrupt
  // cannot exit in the middle of it, then stops watching the path.
  void Release(const std::function<void()>& finish);

 private:
  int slot_;
};
