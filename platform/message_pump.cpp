/*
 * Keeps the pump and the pending quit request as file-level state behind one mutex.
 * ProcessPendingMessages copies the pump out first, so the pump runs unlocked and may itself post
 * a quit or install another pump.
 */
#include "platform/message_pump.h"

#include <mutex>

namespace {
std::mutex lock;
std::function<void()> pump;
bool quit_pending = false;
int quit_code = 0;
}  // namespace

bool ProcessPendingMessages() {
  std::function<void()> run;
  {
    std::lock_guard guard(lock);
    run = pump;
  }
  if (run) run();
  return !QuitRequested();
}

void SetMessagePump(std::function<void()> Pump) {
  std::lock_guard guard(lock);
  pump = std::move(Pump);
}

void PostQuitMessage(int ExitCode) {
  std::lock_guard guard(lock);
  quit_pending = true;
  quit_code = ExitCode;
}

bool QuitRequested(int* ExitCode) {
  std::lock_guard guard(lock);
  if (quit_pending && ExitCode != nullptr) *ExitCode = quit_code;
  return quit_pending;
}

void ClearQuitRequest() {
  std::lock_guard guard(lock);
  quit_pending = false;
}
