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
#include "app/size_estimate.h"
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

// "GIF size: 1.1 MB", the animation as built; the expected size waiting for
// the model's change is dropped.
void ShowBuiltSize(TForm1& form, QLabel& label) {
  if (auto* estimate = form.findChild<QTimer*>("sizeEstimateTimer")) estimate->stop();
  TGIFImage* animation = form.Animation().Animation();
  if (animation == nullptr || animation->GetEmpty()) return label.clear();
  TMemoryStream stream;
  animation->SaveToStream(&stream);
  label.setText("GIF size: " + FileSizeText(static_cast<uintmax_t>(stream.Size())));
}

}  // namespace

// "Expected GIF size: about 1.2 MB"; nothing when there is nothing to build.
// A frame that cannot be read now is reported by the build, not here.
void TForm1::ShowExpectedSize() {
  if (FrameList().IncludedCount() == 0) return gifSizeLabel_->clear();
  TWindowBuild window(*this);
  try {
    const uint64_t bytes = EstimateGifSize(window.FrameList(), window.FrameOptions(), Latency());
    gifSizeLabel_->setText("Expected GIF size: about " + FileSizeText(bytes));
  } catch (const std::exception&) {
    gifSizeLabel_->clear();
  }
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
    ShowBuiltSize(*this, *gifSizeLabel_);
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
  ShowBuiltSize(*this, *gifSizeLabel_);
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
