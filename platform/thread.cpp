#include "platform/thread.h"

#include <chrono>
#include <deque>
#include <memory>

#include "platform/exceptions.h"

namespace {

struct SyncRequest {
  TThreadMethod method;
  std::exception_ptr error;
  bool done = false;
};

struct SyncQueue {
  std::mutex lock;
  std::condition_variable changed;  // a request was queued or finished,
                                    // or a thread ended
  std::deque<std::shared_ptr<SyncRequest>> pending;
  std::function<void()> wake;
  std::thread::id main_thread = std::this_thread::get_id();
};

SyncQueue& Queue() {
  // Built during static initialisation, on the thread that starts the
  // program: that is the GUI thread unless SetMainThreadId says otherwise.
  static SyncQueue* queue = new SyncQueue();
  return *queue;
}
[[maybe_unused]] const bool queue_built_at_start = (Queue(), true);

void NotifyQueue() {
  SyncQueue& queue = Queue();
  { std::lock_guard guard(queue.lock); }
  queue.changed.notify_all();
}

}  // namespace

std::thread::id MainThreadId() {
  std::lock_guard guard(Queue().lock);
  return Queue().main_thread;
}

void SetMainThreadId(std::thread::id Id) {
  std::lock_guard guard(Queue().lock);
  Queue().main_thread = Id;
}

bool InMainThread() { return std::this_thread::get_id() == MainThreadId(); }

void SetWakeMainThread(std::function<void()> Hook) {
  std::lock_guard guard(Queue().lock);
  Queue().wake = std::move(Hook);
}

bool CheckSynchronize(uint32_t Timeout) {
  if (!InMainThread()) return false;
  SyncQueue& queue = Queue();
  std::deque<std::shared_ptr<SyncRequest>> batch;
  {
    std::unique_lock guard(queue.lock);
    if (queue.pending.empty() && Timeout > 0) {
      queue.changed.wait_for(guard, std::chrono::milliseconds(Timeout),
                             [&] { return !queue.pending.empty(); });
    }
    batch.swap(queue.pending);
  }
  for (auto& request : batch) {
    try {
      request->method();
    } catch (...) {
      request->error = std::current_exception();
    }
    {
      std::lock_guard guard(queue.lock);
      request->done = true;
    }
    queue.changed.notify_all();
  }
  return !batch.empty();
}

void TThread::Synchronize(TThread* /*Thread*/, const TThreadMethod& Method) {
  if (InMainThread()) {
    Method();
    return;
  }
  SyncQueue& queue = Queue();
  auto request = std::make_shared<SyncRequest>();
  request->method = Method;
  std::function<void()> wake;
  {
    std::lock_guard guard(queue.lock);
    queue.pending.push_back(request);
    wake = queue.wake;
  }
  queue.changed.notify_all();
  if (wake) wake();
  std::exception_ptr error;
  {
    std::unique_lock guard(queue.lock);
    queue.changed.wait(guard, [&] { return request->done; });
    // Take the error over so that only this thread holds it from here on.
    error = std::move(request->error);
  }
  if (error) std::rethrow_exception(error);
}

TThread::TThread(bool CreateSuspended) {
  if (!CreateSuspended) Resume();
}

TThread::~TThread() {
  // A derived class should have stopped the run already (see thread.h);
  // this is the last safety net for runs that never started or ended.
  if (thread_.joinable()) {
    if (std::this_thread::get_id() == thread_.get_id()) {
      thread_.detach();
    } else {
      TerminateAndWait();
      thread_.join();
    }
  }
}

void TThread::Resume() {
  std::lock_guard guard(lock_);
  if (started_.load()) return;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error& e) {
    throw EThread(std::string("Thread creation error: ") + e.what());
  }
  thread_id_ = thread_.get_id();
  started_.store(true);
}

void TThread::Run() {
  // Wait until Resume has stored the thread object.
  { std::lock_guard guard(lock_); }
  if (!Terminated()) {
    try {
      Execute();
    } catch (...) {
      FatalException = std::current_exception();
    }
  }
  bool free_thread = FreeOnTerminate.load();
  try {
    DoTerminate();
  } catch (...) {
    if (!FatalException) FatalException = std::current_exception();
  }
  {
    std::lock_guard guard(lock_);
    finished_.store(true);
  }
  done_.notify_all();
  NotifyQueue();  // a GUI thread in WaitFor may be waiting on the queue
  if (free_thread) {
    thread_.detach();
    delete this;
  }
}

void TThread::DoTerminate() {
  if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

uint32_t TThread::WaitFor() {
  if (!started_.load()) return ReturnValue;
  if (std::this_thread::get_id() == thread_id_) {
    throw EThread("Cannot wait for a thread on its own thread");
  }
  if (InMainThread()) {
    while (!finished_.load()) CheckSynchronize(10);
  } else {
    std::unique_lock guard(lock_);
    done_.wait(guard, [&] { return finished_.load(); });
  }
  {
    std::lock_guard guard(lock_);
    if (thread_.joinable()) thread_.join();
  }
  return ReturnValue;
}

void TThread::TerminateAndWait() {
  Terminate();
  Resume();
  WaitFor();
}
