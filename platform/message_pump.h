// The GUI thread's message queue as the system's waits see it: a
// synchronous painter, between its sleeps, takes every waiting message and
// stops when one of them asks the application to quit (the request is left
// pending so that the application still quits). The application installs
// its own pump (for Qt: QCoreApplication::processEvents) with
// SetMessagePump; without one there are no messages but quit requests.
// Thread rule: GUI thread only, except PostQuitMessage (any thread).
#pragma once

#include <functional>

// Runs every message waiting for the GUI thread, without waiting for new
// ones. Answers false when a quit request is pending (it stays pending).
bool ProcessPendingMessages();

void SetMessagePump(std::function<void()> Pump);

// Asks the application to quit with ExitCode.
void PostQuitMessage(int ExitCode);
// True when a quit request is pending; its exit code goes to ExitCode.
bool QuitRequested(int* ExitCode = nullptr);
// Takes the quit request away (the application's loop does this as it quits).
void ClearQuitRequest();
