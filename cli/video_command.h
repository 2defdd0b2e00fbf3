// What convert and still share: the video and the frame folder they capture
// with, and their progress without a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_host.h"
#include "capture/frame_folder.h"
#include "cli/cli_command.h"
#include "cli/cli_values.h"
#include "platform/media/media_graph.h"

// The video a command captures from, rendered into a media graph.
class TCommandVideo {
 public:
  // TUserError when the file holds no video. `name` is the video as the
  // user named it ("-" for standard input), for messages.
  explicit TCommandVideo(const std::string& path, const std::string& name = "");
  // The video as the user named it, for messages.
  const std::string& Name() const { return name_; }
  // The error for a time option that lies past the end of the video.
  TUserError PastTheEnd(const char* option, int32_t ms) const;

  TMediaGraph graph;

 private:
  std::string name_;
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
  TCliProgress(std::string stage, TProgressBar& bar) : stage_(std::move(stage)), bar_(bar) {}
  void ShowProgress() override { bar_.Show(stage_, 0); }
  void SetProgress(int percent) override { bar_.Show(stage_, percent); }
  void HideProgress() override { bar_.Finish(); }
  void SetStatusText(const std::string&) override {}

 private:
  std::string stage_;
  TProgressBar& bar_;
};
