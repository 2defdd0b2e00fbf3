// "Rebulid" and "Save to GIF": the build of the animation from the frame
// files, which then plays in the preview, and its save.
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "app/animation_view.h"
#include "app/build_budget.h"
#include "app/form1.h"
#include "app/form1_hosts.h"
#include "app/progress.h"
#include "app/safe_save.h"
#include "app/save_status.h"
#include "app/spin_edit.h"
#include "assembly/build_memory.h"
#include "assembly/build_pipeline.h"
#include "assembly/build_text.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"

namespace {

// The build's view of the window; the options are read anew for every frame.
class TWindowBuild : public TBuildWindow, public TFormProgress {
 public:
  explicit TWindowBuild(TForm1& form) : TFormProgress(form) {}

  int32_t Latency() override { return form_.Latency(); }
  TFrameList FrameList() override {
    TFrameList list = form_.FrameList;
    // The spin edit clamps only when it loses focus, so its text may still be out of range.
    list.speed_percent = std::clamp(form_.SpeedEdit->Value(), kMinSpeedPercent, kMaxSpeedPercent);
    switch (form_.OrderBox->currentIndex()) {
      case 1: list.order = TFrameOrder::Reverse; break;
      case 2: list.order = TFrameOrder::PingPong; break;
      default: list.order = TFrameOrder::Forward; break;
    }
    return list;
  }
  TFrameOptions FrameOptions() override {
    TFrameOptions options;
    options.crop_left = form_.Corpleft->Value();
    options.crop_right = form_.CorpRight->Value();
    options.crop_top = form_.CorpTop->Value();
    options.crop_bottom = form_.CorpButtom->Value();
    options.zoom_text = form_.suiSpinEdit4->Text().toStdString();
    options.round_corners = form_.grect->isChecked();
    options.grayscale = !form_.suiRadioButton2->isChecked();
    options.floyd_steinberg = form_.suiRadioButton3->isChecked();
    options.smaller_size = form_.suiRadioButton7->isChecked();
    options.reference_width = form_.Image3Picture().Width();
    options.reference_height = form_.Image3Picture().Height();
    options.caption = form_.CaptionOptions();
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

void TForm1::suitempButton9Click() {
  if (!BuildFromFrameList(*this)) {
    Dialogs().ShowMessage(this, QString(kBuildCancelledText) + ": the animation was not changed.");
  }
}

void TForm1::suitempButton7Click() {
  if (FrameList.IncludedCount() == 0) {
    Dialogs().ShowMessage(this, kNothingToSaveText);
    return;
  }
  const std::optional<QString> file = Dialogs().SaveFile(this, SaveDialog2Filter(), "gif");
  if (!file) return;
  if (!SaveFolderExists(this, file->toStdString())) return;
  if (!BuildFromFrameList(*this)) {
    Dialogs().ShowMessage(this, QString(kBuildCancelledText) + ": nothing was saved.");
    return;
  }
  SaveAnimation(file->toStdString());
}

// An existing file is replaced only by a complete new one.
void TForm1::SaveAnimation(const std::string& fileName) {
  TGIFImage* animation = animation_->Animation();
  if (animation == nullptr || animation->GetEmpty()) throw EInvalidOperation(kNothingToSaveText);
  SaveReplacing(fileName, [animation](const std::string& file) { animation->SaveToFile(file); },
                {Edit1->text().toStdString()});
  Label2->setText(SavedFileText(fileName));
}
