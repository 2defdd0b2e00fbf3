// Saving a file without risking the one it replaces: the new content is
// written beside the target under a private name and renamed over the target
// only once it is complete. A failure part-way leaves an existing file as it
// was and no partial file behind.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

// Said when "Save to GIF" has no frame to build.
inline constexpr char kNothingToSaveText[] =
    "There is no animation to save: the frame list has no frame to build.";

// Calls `write` with the private file's name, then renames that file over
// `target`. Errors of `write` propagate (after the private file is removed);
// a file that cannot be created or renamed raises EFCreateError, as does a
// target that is one of `inputs` (the open video), a folder or a special file.
void SaveReplacing(const std::string& target, const std::function<void(const std::string& file)>& write,
                   const std::vector<std::string>& inputs = {});

// True when the folder `target` goes into exists and can be written;
// otherwise tells the user why, in the one message every save uses, and that
// nothing was saved.
bool SaveFolderExists(QWidget* window, const std::string& target);
