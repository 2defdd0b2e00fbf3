#include "cli/interrupt_cleanup.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace {

std::mutex paths_mutex;
std::array<std::optional<std::string>, 8> watched_paths;  // guarded by paths_mutex

// The signals that end vaglo-cli after its cleanup. One whose disposition
// the program was started with is "ignore" (nohup, a script's background
// job) stays ignored: whoever started the program asked for that.
constexpr int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2};

bool StartedIgnored(int signal_number) {
  struct sigaction action {};
  return ::sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

sigset_t InterruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : kWatchedSignals) {
    if (!StartedIgnored(signal_number)) sigaddset(&signals, signal_number);
  }
  return signals;
}

// Other threads may still be writing files into a watched folder. Renaming
// the folder first makes their later opens by path fail; a file whose open
// was already under way may still land in it, so removal is retried.
void RemoveWhileOthersWrite(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path doomed = path;
  if (fs::is_directory(path, error)) {
    const fs::path renamed = path + ".removing";
    fs::rename(path, renamed, error);
    if (!error) doomed = renamed;
  }
  for (int attempt = 0; attempt < 100 && fs::exists(fs::symlink_status(doomed, error)); ++attempt) {
    fs::remove_all(doomed, error);
    if (error) ::usleep(1000);
  }
}

[[noreturn]] void CleanUpAndExit(int signal_number) {
  std::lock_guard lock(paths_mutex);  // held until exit: nothing new is made or kept
  for (const std::optional<std::string>& path : watched_paths) {
    if (path) RemoveWhileOthersWrite(*path);
  }
  if (::isatty(STDERR_FILENO) == 1) {
    static const char kClearLine[] = "\r\x1b[K";  // the progress bar's line
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kClearLine, sizeof kClearLine - 1);
  }
  ::_exit(128 + signal_number);
}

void WaitForInterrupt() {
  const sigset_t signals = InterruptSignals();
  int signal_number = 0;
  while (::sigwait(&signals, &signal_number) != 0) {
  }
  CleanUpAndExit(signal_number);
}

}  // namespace

void InstallInterruptCleanup() {
  // A write past the file size limit (ulimit -f) or into a closed pipe fails
  // with EFBIG or EPIPE instead of killing the program, so the command ends
  // through its error path and removes what it made.
  for (const int signal_number : {SIGXFSZ, SIGPIPE}) ::signal(signal_number, SIG_IGN);
  const sigset_t signals = InterruptSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread(WaitForInterrupt).detach();
}

TRemovedOnInterrupt::TRemovedOnInterrupt(const std::function<std::string()>& make) : slot_(-1) {
  std::lock_guard lock(paths_mutex);
  std::string path = make();
  for (size_t i = 0; i < watched_paths.size(); ++i) {
    if (!watched_paths[i]) {
      watched_paths[i] = std::move(path);
      slot_ = static_cast<int>(i);
      return;
    }
  }
}

TRemovedOnInterrupt::~TRemovedOnInterrupt() {
  Release([] {});
}

void TRemovedOnInterrupt::Release(const std::function<void()>& finish) {
  std::lock_guard lock(paths_mutex);
  finish();
  if (slot_ >= 0) watched_paths[slot_].reset();
  slot_ = -1;
}
