// Saving a file without risking the one it replaces: the new content is
// written beside the target under a private name and renamed over the target
// only once it is complete. A failure part-way leaves an existing file as it
// was and no partial file behind.
#pragma once

#include <functional>
#include <string>

// Calls `write` with the private file's name, then renames that file over
// `target`. Errors of `write` propagate (after the private file is removed);
// a file that cannot be created or renamed raises EFCreateError.
void SaveReplacing(const std::string& target, const std::function<void(const std::string& file)>& write);
