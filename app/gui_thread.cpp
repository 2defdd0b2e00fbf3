#include "app/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <thread>

#include "platform/message_pump.h"
#include "platform/thread.h"

void InstallGuiThreadHooks() {
  SetMainThreadId(std::this_thread::get_id());
  // Called on the thread that queued the request: posting to the application
  // object is thread-safe, and the queued call runs on the GUI thread.
  SetWakeMainThread([] {
    if (QCoreApplication* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(application, [] { CheckSynchronize(); }, Qt::QueuedConnection);
  });
  SetMessagePump([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}
