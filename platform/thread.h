// TThread and the GUI thread's synchronisation queue.
//
// Threads: the GUI thread (the one that started the program, or the one
// named by SetMainThreadId) and any number of TThreads. A TThread runs
// Execute on its own thread; Synchronize hands a step to the GUI thread and
// waits until it has run there. The GUI thread runs those steps when it
// calls CheckSynchronize; the application makes it do so promptly by
// setting WakeMainThread, which is called whenever a step is queued.
// Whoever waits for a thread on the GUI thread (WaitFor) keeps running the
// queue meanwhile, so a thread blocked in Synchronize can always finish.
//
// Lifetime: a TThread is created suspended or running. With
// FreeOnTerminate it deletes itself on its own thread when its run ends
// (after OnTerminate has run on the GUI thread); otherwise its owner
// deletes it. A class derived from TThread whose thread may still be
// running when it is destroyed must call TerminateAndWait() in its own
// destructor, because Execute may use members of the derived class.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/types.h"

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

using TThreadMethod = std::function<void()>;

class TThread : public TObject {
 public:
  explicit TThread(bool CreateSuspended);
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts a suspended thread (once; later calls do nothing).
  void Resume();
  void Start() { Resume(); }
  // Asks the run to end; Execute checks Terminated().
  void Terminate() { terminated_.store(true); }
  bool Terminated() const { return terminated_.load(); }
  bool Suspended() const { return !started_.load(); }
  bool Finished() const { return finished_.load(); }
  // Waits until the run has ended and answers ReturnValue. On the GUI
  // thread the synchronisation queue keeps running meanwhile. A thread that
  // was never started answers at once.
  uint32_t WaitFor();
  // Terminate, start if suspended (Execute is then skipped), WaitFor.
  // Not for FreeOnTerminate threads, which may be gone by then.
  void TerminateAndWait();

  // Settings, read when the thread starts or ends.
  std::atomic<bool> FreeOnTerminate{false};
  // Kept for callers; threads all run at the system's normal priority.
  std::atomic<TThreadPriority> Priority{tpNormal};
  // Runs on the GUI thread when the run has ended.
  TNotifyEvent OnTerminate;
  uint32_t ReturnValue = 0;
  // An exception that escaped Execute (the run then ended), or null.
  std::exception_ptr FatalException;
  std::thread::id ThreadId() const { return thread_id_; }

  // Runs Method on the GUI thread and waits for it; an exception it raises
  // is raised again here. Called on the GUI thread, runs Method directly.
  static void Synchronize(TThread* Thread, const TThreadMethod& Method);

 protected:
  virtual void Execute() = 0;
  void Synchronize(const TThreadMethod& Method) { Synchronize(this, Method); }
  // Runs OnTerminate through Synchronize when it is assigned.
  virtual void DoTerminate();

 private:
  void Run();
  std::thread thread_;
  std::thread::id thread_id_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> finished_{false};
  std::mutex lock_;
  std::condition_variable done_;
};

// Runs every queued synchronisation step; on the GUI thread only (elsewhere
// it does nothing and answers false). With Timeout > 0 it first waits up to
// that many ms for a step when none is queued. Answers whether a step ran.
bool CheckSynchronize(uint32_t Timeout = 0);

// Called (on the queuing thread) whenever a step is queued, so the
// application can wake the GUI thread to run CheckSynchronize.
void SetWakeMainThread(std::function<void()> Hook);

std::thread::id MainThreadId();
// Names the GUI thread (by default the thread that started the program).
void SetMainThreadId(std::thread::id Id);
bool InMainThread();
