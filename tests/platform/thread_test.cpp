// Threads, the GUI thread's synchronisation queue, events, the clock and the
// message pump. Suites are named Threads* so that they also run under
// ThreadSanitizer.
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/event.h"
#include "platform/exceptions.h"
#include "platform/list.h"
#include "platform/message_pump.h"

namespace {

// A thread that runs a given body.
class BodyThread : public TThread {
 public:
  // The base is always constructed with true and Resume is called here only when suspended is
  // false, so by default the body waits for an explicit Resume.
  explicit BodyThread(std::function<void(BodyThread&)> body, bool suspended = true)
      : TThread(true), body_(std::move(body)) {
    if (!suspended) Resume();
  }
  // A FreeOnTerminate thread deletes itself, so only other threads are stopped and joined here,
  // which keeps the body from running while body_ is destroyed.
  ~BodyThread() override {
    if (!FreeOnTerminate) TerminateAndWait();
  }
  using TThread::Synchronize;

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(BodyThread&)> body_;
};

TEST(ThreadsSynchronize, StepsRunOnTheGuiThreadAndTheirErrorsReachTheCaller) {
  std::thread::id step_thread;
  std::string caught;
  BodyThread thread([&](BodyThread& self) {
    // Synchronize hands the step to the GUI thread and blocks the worker until it has run there.
    self.Synchronize([&] { step_thread = std::this_thread::get_id(); });
    try {
      // The step's exception is carried back and raised again in the worker.
      self.Synchronize([] { throw EInvalidOperation("step failed"); });
    } catch (const EInvalidOperation& e) {
      caught = e.what();
    }
  });
  std::atomic<int> wakes{0};
  // The hook runs once per queued step; two Synchronize calls give 2 wakes.
  SetWakeMainThread([&] { ++wakes; });
  thread.Resume();
  // Waiting on the GUI thread runs the queued steps; without that the worker's Synchronize would
  // never return.
  thread.WaitFor();  // runs the queue while waiting
  SetWakeMainThread(nullptr);
  EXPECT_EQ(step_thread, std::this_thread::get_id());
  EXPECT_EQ(caught, "step failed");
  EXPECT_EQ(wakes.load(), 2);
  // Off the GUI thread CheckSynchronize does nothing.
  bool ran = true;
  // CheckSynchronize answers whether it ran anything, and off the GUI thread it answers false.
  std::thread([&] { ran = CheckSynchronize(); }).join();
  EXPECT_FALSE(ran);
}

TEST(ThreadsLifetime, FreeOnTerminateRunsOnTerminateOnTheGuiThreadThenDeletesItself) {
  // Static because the local destructor cannot capture locals; reset here since a static keeps its
  // value between runs.
  static std::atomic<bool> destroyed;
  destroyed = false;
  struct Tracked : BodyThread {
    using BodyThread::BodyThread;
    ~Tracked() override { destroyed = true; }
  };
  std::thread::id terminate_thread;
  auto* thread = new Tracked([](BodyThread&) {});
  thread->FreeOnTerminate = true;
  thread->OnTerminate = [&](TObject*) { terminate_thread = std::this_thread::get_id(); };
  thread->Resume();
  while (!destroyed) CheckSynchronize(10);
  EXPECT_EQ(terminate_thread, std::this_thread::get_id());
}

TEST(ThreadsLifetime, SuspendedThreadsWaitTerminateIsSeenAndErrorsAreKept) {
  std::atomic<bool> ran{false};
  {
    BodyThread never([&](BodyThread&) { ran = true; });
    EXPECT_TRUE(never.Suspended());
    // A never-resumed thread can still be terminated and joined, and it counts as finished.
    never.TerminateAndWait();  // starts it terminated: Execute is skipped
    EXPECT_TRUE(never.Finished());
  }
  EXPECT_FALSE(ran);

  TEvent started(true, false);
  BodyThread looping([&](BodyThread& self) {
    started.SetEvent();
    while (!self.Terminated()) std::this_thread::yield();
    self.ReturnValue = 7;
  });
  looping.Resume();
  started.WaitFor();
  // Terminate only sets the flag the body polls; WaitFor then returns ReturnValue, 7.
  looping.Terminate();
  EXPECT_EQ(looping.WaitFor(), 7u);

  // An exception escaping the body is kept in FatalException, where it can be rethrown after the
  // wait.
  BodyThread failing([](BodyThread&) { throw EConvertError("bad"); });
  failing.Resume();
  failing.WaitFor();
  ASSERT_TRUE(failing.FatalException);
  EXPECT_THROW(std::rethrow_exception(failing.FatalException), EConvertError);
}

TEST(ThreadsEvent, AutoResetAndManualResetWithTimedWaits) {
  // The first argument chooses manual reset, the second the initial state: this event starts set,
  // a zero wait takes the signal, and the next wait times out.
  TEvent automatic(false, true);
  EXPECT_EQ(automatic.WaitFor(0), wrSignaled);
  EXPECT_EQ(automatic.WaitFor(1), wrTimeout);
  TEvent manual(true, false);
  manual.SetEvent();
  EXPECT_EQ(manual.WaitFor(0), wrSignaled);
  EXPECT_EQ(manual.WaitFor(0), wrSignaled);
  manual.ResetEvent();
  EXPECT_EQ(manual.WaitFor(0), wrTimeout);

  // Setting the event ends a long wait of another thread at once.
  TEvent wake(false, false);
  std::atomic<TWaitResult> result{wrError};
  // Should SetEvent come before the wait starts, the event stays set, so the waiter gets
  // wrSignaled either way.
  std::thread waiter([&] { result = wake.WaitFor(600000); });
  wake.SetEvent();
  waiter.join();
  EXPECT_EQ(result.load(), wrSignaled);
}

TEST(ThreadsClock, ManualClockDrivesTimerSleepsAndWaits) {
  // Starting at 1000, each sleep and timed-out wait moves the clock by its full length without
  // blocking: 1000 + 36 + 120 = 1156.
  ManualClock clock(1000);
  SetClock(&clock);
  EXPECT_EQ(timeGetTime(), 1000u);
  Sleep(36);
  TEvent event(false, false);
  EXPECT_EQ(event.WaitFor(120), wrTimeout);
  EXPECT_EQ(timeGetTime(), 1156u);
  event.SetEvent();
  // A set event returns at once, so the 5000 is recorded but not added.
  EXPECT_EQ(event.WaitFor(5000), wrSignaled);  // set: no time passes
  EXPECT_EQ(timeGetTime(), 1156u);
  // Every sleep and timed wait is recorded with its length, whether or not time passed.
  auto records = clock.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].kind, ManualClock::Record::kSleep);
  EXPECT_EQ(records[0].ms, 36u);
  EXPECT_EQ(records[1].ms, 120u);
  EXPECT_EQ(records[2].ms, 5000u);

  // Blocking mode: a timed wait ends when the test moves time far enough.
  clock.SetAutoAdvance(false);
  std::atomic<TWaitResult> result{wrError};
  std::thread waiter([&] { result = event.WaitFor(5000); });
  // Advancing before the waiter has started could let its 5000 ms deadline count from the later
  // time.
  clock.WaitUntilSomeoneWaits();
  clock.Advance(4999);
  // The result stays wrError until the waiter stores its outcome; 4999 of 5000 ms is short of the
  // deadline.
  EXPECT_EQ(result.load(), wrError);  // still waiting (checked without sleeping)
  clock.Advance(1);
  waiter.join();
  EXPECT_EQ(result.load(), wrTimeout);
  // Restores the real clock for the tests after this one.
  SetClock(nullptr);
}

TEST(ThreadsList, ConcurrentAddsAndReentrantLock) {
  TThreadList list;
  list.Duplicates = dupAccept;
  std::vector<int> items(4000);
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      // Each worker adds its own 1000 distinct addresses, so a lost add under contention would
      // leave fewer than 4000.
      for (int i = 0; i < 1000; ++i) list.Add(&items[size_t(t * 1000 + i)]);
    });
  }
  for (auto& w : workers) w.join();
  TList* locked = list.LockList();
  EXPECT_EQ(locked->Count(), 4000);
  // Remove takes the lock itself while this thread holds it from LockList; it must re-enter or it
  // would block for good.
  list.Remove(&items[0]);  // re-enters the lock held above
  EXPECT_EQ(locked->Count(), 3999);
  list.UnlockList();
}

TEST(ThreadsMessagePump, QuitRequestsStayPending) {
  int pumped = 0;
  SetMessagePump([&] { ++pumped; });
  // With a pump set and no quit pending, the call runs the pump and answers true.
  EXPECT_TRUE(ProcessPendingMessages());
  PostQuitMessage(3);
  // After PostQuitMessage it answers false, yet the pump still ran, hence 2 calls.
  EXPECT_FALSE(ProcessPendingMessages());
  int code = 0;
  EXPECT_TRUE(QuitRequested(&code));
  EXPECT_EQ(code, 3);
  EXPECT_EQ(pumped, 2);
  // The quit request stays until cleared; afterwards, with no pump, the call answers true again.
  ClearQuitRequest();
  SetMessagePump(nullptr);
  EXPECT_TRUE(ProcessPendingMessages());
}

}  // namespace
