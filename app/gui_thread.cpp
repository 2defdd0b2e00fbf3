#include "app/gui_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/message_pump.h"
#include "platform/thread.h"

namespace {

// Other threads wake the GUI thread through an event counter that the event
// loop watches, so nothing of Qt is touched off the GUI thread.
std::atomic<int> wakeFd{-1};

void RunQueuedRequests() {
  uint64_t count = 0;
  while (::read(wakeFd.load(), &count, sizeof count) > 0) {
  }
  CheckSynchronize();
}

}  // namespace

void InstallGuiThreadHooks() {
  SetMainThreadId(std::this_thread::get_id());
  SetMessagePump([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
  if (wakeFd.load() >= 0) return;
  const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return;  // no wake-ups: requests still run whenever the GUI thread waits for a painter
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { RunQueuedRequests(); });
  wakeFd.store(fd);
  // Called on the thread that queued the request.
  SetWakeMainThread([] {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd.load(), &one, sizeof one);
  });
}
