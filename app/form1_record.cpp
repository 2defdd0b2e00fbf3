// "Record Screen": the Record dialog records into a new frame folder; a
// recording with frames then replaces the frame list (each frame with its
// true delay, ready to edit and build), and one without leaves the list as it was.
#include <QPushButton>

#include "app/form1.h"
#include "app/record_dialog.h"
#include "capture/frame_files.h"
#include "platform/bitmap.h"

// A recording replaces the list, so an animation not saved yet is offered
// for saving first.
void TForm1::RecordScreenClick() {
  if (!AskSaveFirst(model_->Unsaved(), false, "recording the screen")) return;
  const TFrameFolder folder = NewCaptureFolder();
  TRecordDialog dialog(folder, this);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  TFrameList recorded = accepted && dialog.Started() ? dialog.Recorded() : TFrameList{};
  if (recorded.frames.empty()) {
    DropCaptureFolder(folder);
    return;
  }
  // The thumbnails are made in the background: a long recording is
  // hundreds of frame files to read.
  TBitmap reference;
  ReadFrameFile(recorded.frames.front().file_name, reference);
  TakeCapturedFrames("Record Screen", folder, std::move(recorded), reference);
  ShowFramePage();
}
