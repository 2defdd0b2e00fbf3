// "Record Screen": the Record dialog, then the recording opens as the frame
// list, each frame with its true delay, ready to edit and build.
#include <QPushButton>

#include "app/bitmap_image.h"
#include "app/form1.h"
#include "app/record_dialog.h"
#include "capture/frame_files.h"
#include "capture/sequence_capture.h"
#include "platform/bitmap.h"

void TForm1::RecordScreenClick() {
  TRecordDialog dialog(Frames(), this);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // A recording that began replaced the frame files the list showed.
  if (dialog.Started()) ShowRecording(accepted ? dialog.Recorded() : TFrameList{});
}

void TForm1::ShowRecording(const TFrameList& recorded) {
  ClearFrames();
  TBitmap frame, thumbnail;
  for (const TFrameEntry& entry : recorded.frames) {
    ReadFrameFile(entry.file_name, frame);
    if (FrameList.frames.empty()) SetImage3(frame);
    MakeThumbnail(frame, thumbnail);
    AppendFrame(entry, BitmapToPixmap(thumbnail));
  }
  if (FrameList.frames.empty()) return;
  for (QPushButton* button : {Button9, Button7, Button10, suiButton2, suiButton3})
    button->setEnabled(true);
  ShowFramePage();
  CorpTopChange();
}
