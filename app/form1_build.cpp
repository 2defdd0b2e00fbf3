// "Rebuild" and "Save to GIF": the build of the animation from the frame
// files, which then plays in the preview, and its save.
#include <algorithm>

#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "app/animation_view.h"
#include "app/build_budget.h"
#include "app/form1.h"
#include "app/form1_hosts.h"
#include "app/progress.h"
#include "app/safe_save.h"
#include "app/save_status.h"
#include "app/size_estimate_worker.h"
#include "app/spin_edit.h"
#include "assembly/build_memory.h"
#include "assembly/build_pipeline.h"
#include "assembly/build_text.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

// The build's view of the window; the options are read anew for every frame.
class TWindowBuild : public TBuildWindow, public TFormProgress {
 public:
  explicit TWindowBuild(TForm1& form) : TFormProgress(form, "Building the animation", "Building") {}

  int32_t Latency() override { return form_.Latency(); }
  TFrameList FrameList() override {
    TFrameList list = form_.FrameList();
    // The spin edit clamps only when it loses focus, so its value may still be out of range.
    list.speed_percent = std::clamp(list.speed_percent, kMinSpeedPercent, kMaxSpeedPercent);
    return list;
  }
  TFrameOptions FrameOptions() override {
    const TWindowOptions& chosen = form_.Options();
    TFrameOptions options;
    options.crop_left = chosen.cropLeft;
    options.crop_right = chosen.cropRight;
    options.crop_top = chosen.cropTop;
    options.crop_bottom = chosen.cropBottom;
    options.zoom_percent = chosen.zoomPercent;
    options.round_corners = chosen.roundCorners;
    options.transparent_corners = chosen.transparentCorners;
    options.grayscale = chosen.grayscale;
    options.floyd_steinberg = chosen.floydSteinberg;
    options.smaller_size = chosen.smallerSize;
    options.reference_width = form_.ReferenceFrame().Width();
    options.reference_height = form_.ReferenceFrame().Height();
    options.caption = chosen.caption;
    return options;
  }
  void ShowAnimation(std::unique_ptr<TGIFImage> animation) override {
    form_.Animation().ShowAnimation(std::move(animation));
  }
};

}  // namespace

namespace {

// False when the user cancelled the build; the preview then keeps what it showed.
bool BuildFromFrameList(TForm1& form) {
  TWindowBuild window(form);
  // Refused before anything is built: the preview keeps what it showed.
  if (const auto refusal = WindowBuildRefusal(window.FrameList(), window.FrameOptions(), AvailableMemoryBytes()))
    throw EInvalidOperation(*refusal);
  try {
    BuildAnimation(window);
  } catch (const EAbort&) {
    return false;
  }
  return true;
}

}  // namespace

// "GIF size: 1.1 MB", the animation as built; an expected size still waiting
// for the model's change, or still being worked out, is dropped.
void TForm1::ShowBuiltSize() {
  sizeEstimateTimer_->stop();
  sizeEstimate_->Cancel();
  TGIFImage* animation = animation_->Animation();
  if (animation == nullptr || animation->GetEmpty()) return gifSizeLabel_->clear();
  TMemoryStream stream;
  animation->SaveToStream(&stream);
  gifSizeLabel_->setText("GIF size: " + FileSizeText(static_cast<uintmax_t>(stream.Size())));
}

// "Expected GIF size: about 1.2 MB" once the estimate, worked out away from
// the window's thread, comes back; nothing when there is nothing to build or
// a frame cannot be read now (the build reports that).
void TForm1::ShowExpectedSize() {
  if (FrameList().IncludedCount() == 0) {
    sizeEstimate_->Cancel();
    return gifSizeLabel_->clear();
  }
  TWindowBuild window(*this);
  sizeEstimate_->Request(window.FrameList(), window.FrameOptions(), Latency());
  gifSizeLabel_->setText("Expected GIF size: working it out…");
}

void TForm1::ShowEstimatedSize(std::optional<uint64_t> bytes) {
  if (bytes)
    gifSizeLabel_->setText("Expected GIF size: about " + FileSizeText(*bytes));
  else
    gifSizeLabel_->clear();
}

void TForm1::RebuildClick() {
  cropDrawButton_->setChecked(false);
  // A list whose frames are all left out builds nothing: the preview keeps
  // what it showed, and the status line says why.
  if (FrameList().IncludedCount() == 0) {
    statusLabel_->setText("Nothing to build: every frame is removed.");
    Dialogs().ShowMessage(this, "Every frame is removed: restore a frame to build the animation.");
    return;
  }
  if (BuildFromFrameList(*this)) {
    ShowBuiltSize();
  } else {
    const QString text = QString(kBuildCancelledText) + ": the animation was not changed.";
    statusLabel_->setText(text);
    Dialogs().ShowMessage(this, text);
  }
}

void TForm1::SaveGifClick() { SaveGifAs(); }

bool TForm1::SaveGifAs() {
  if (FrameList().IncludedCount() == 0) {
    Dialogs().ShowMessage(this, kNothingToSaveText);
    return false;
  }
  const std::optional<QString> file = Dialogs().SaveFile(this, GifFileFilter(), "gif");
  if (!file) return false;
  if (!SaveFolderExists(this, file->toStdString())) return false;
  if (!BuildFromFrameList(*this)) {
    const QString text = QString(kBuildCancelledText) + ": nothing was saved.";
    statusLabel_->setText(text);
    Dialogs().ShowMessage(this, text);
    return false;
  }
  SaveAnimation(file->toStdString());
  ShowBuiltSize();
  return true;
}

// An existing file is replaced only by a complete new one.
void TForm1::SaveAnimation(const std::string& fileName) {
  TGIFImage* animation = animation_->Animation();
  if (animation == nullptr || animation->GetEmpty()) throw EInvalidOperation(kNothingToSaveText);
  TFormProgress saving(*this, "Saving", "Saving " + QFileInfo(QString::fromStdString(fileName)).fileName());
  {
    TProgressShown shown(saving);
    SaveReplacing(fileName, [animation](const std::string& file) { animation->SaveToFile(file); },
                  {fileNameEdit_->text().toStdString()});
  }
  statusLabel_->setText(SavedFileText(fileName));
  model_->MarkSaved();
}
