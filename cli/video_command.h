// What convert and still share: their argument rules and the video and frame
// folder they capture with.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_host.h"
#include "capture/frame_folder.h"
#include "cli/cli_command.h"
#include "cli/cli_values.h"
#include "platform/media/media_graph.h"

// Walks the arguments of the video command `name`. Each goes to `option`
// first, which takes the options it knows (reading their values from the
// walker) and answers whether it did; any other argument starting with '-'
// (but "-" alone) is an unknown option. Returns the one VIDEO; TUsageError
// for any other number of positionals.
std::string WalkVideoArgs(const char* name, const std::vector<std::string>& args,
                          const std::function<bool(const std::string&, TArgWalker&)>& option);

// The value of a time option in milliseconds; TUserError when it is not a time.
int32_t TimeValue(TArgWalker& walker, const std::string& option);

// The video a command captures from, rendered into a media graph.
class TCommandVideo {
 public:
  // TUserError when the file holds no video.
  explicit TCommandVideo(const std::string& path);
  // The error for a time option that lies past the end of the video.
  TUserError PastTheEnd(const char* option, int32_t ms) const;

  TMediaGraph graph;
};

// The folder the frame files go to: the one the user named, or a private
// temporary one removed with this object. A named folder is created and
// locked for as long as this object lives, so two runs never mix their
// frames in it: TUserError when another run holds it.
class TCommandFrameFolder {
 public:
  explicit TCommandFrameFolder(const std::string& named);
  ~TCommandFrameFolder();
  TCommandFrameFolder(const TCommandFrameFolder&) = delete;
  TCommandFrameFolder& operator=(const TCommandFrameFolder&) = delete;
  const TFrameFolder& Folder() const { return folder_; }

 private:
  std::optional<TPrivateFolder> private_;
  TFrameFolder folder_;
  int lock_fd_ = -1;
};

// The waits of a capture without a window: the graph is paused
// synchronously and there is no window to keep live.
class TCliWait : public virtual TWaitHost {
 public:
  void PumpMessages() override {}
  void Sleep(int) override {}
};

// Progress without a window: the bar on a terminal, headed by the stage.
class TCliProgress : public TCliWait, public virtual TProgressHost {
 public:
  TCliProgress(const char* stage, TProgressBar& bar) : stage_(stage), bar_(bar) {}
  void ShowProgress() override { bar_.Show(stage_, 0); }
  void SetProgress(int percent) override { bar_.Show(stage_, percent); }
  void HideProgress() override { bar_.Finish(); }
  void SetStatusText(const std::string&) override {}

 private:
  const char* stage_;
  TProgressBar& bar_;
};
