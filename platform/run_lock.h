// Private files and folders held for the life of a run, and the removal of
// those a run left behind when it was killed.
//
// A run that makes a private file (the partial file of an output) or folder
// (a frame folder) opens it and holds an exclusive flock on it for as long as
// the run may need it. The kernel drops the lock when the process ends in any
// way, SIGKILL included, so a leftover whose lock can be taken belongs to no
// running process: it is stale and may be removed.
#pragma once

#include <functional>
#include <string>

// Takes the run lock on `fd`, the open file or folder named `path`: an
// exclusive flock, waited for while a sweep holds it. Answers whether `path`
// still names that file once the lock is held (a sweep may have taken the
// lock and removed it between its creation and this call); the caller then
// makes a new one.
bool LockForRun(int fd, const std::string& path);

// Removes the entries of `folder` whose names `matches` accepts, that belong
// to this user, and whose run lock can be taken at once: files are unlinked,
// folders removed with their contents; links are never followed. Whatever
// cannot be opened, locked or removed stays as it is.
void RemoveStaleLeftovers(const std::string& folder, const std::function<bool(const std::string&)>& matches);
