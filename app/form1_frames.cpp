// Page 1's frame list and preview: the crop and zoom preview of the reference
// frame, selecting frames, excluding and restoring them, the options that go
// together, and the way back to the player.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <filesystem>

#include "app/animation_view.h"
#include "app/form1.h"
#include "app/media_widgets.h"
#include "app/progress.h"
#include "app/spin_edit.h"
#include "assembly/frame_marks.h"
#include "assembly/frame_treatment.h"
#include "capture/frame_files.h"
#include "platform/bitmap.h"

void TForm1::SetImage3(const TBitmap& frame) {
  image3Picture_->Assign(const_cast<TBitmap*>(&frame));
  Image3->resize(image3Picture_->Width(), image3Picture_->Height());
}

void TForm1::CorpTopChange() {
  TPreviewOptions options;
  options.crop_left = Corpleft->Text().toStdString();
  options.crop_right = CorpRight->Text().toStdString();
  options.crop_top = CorpTop->Text().toStdString();
  options.crop_bottom = CorpButtom->Text().toStdString();
  options.zoom = suiSpinEdit4->Text().toStdString();
  options.round_corners = grect->isChecked();
  options.caption = CaptionOptions();
  TBitmap preview;
  if (!MakePreview(*image3Picture_, options, preview)) return;
  animation_->ShowBitmap(preview);
  for (int i = 0; i < 5; ++i) PumpMessages();
  Label8->setText(QString::fromStdString(PreviewSizeText(animation_->PictureSize().width(), animation_->PictureSize().height())));
}

void TForm1::suiSpinEdit4Change() { CorpTopChange(); }

void TForm1::grectClick() { CorpTopChange(); }

void TForm1::ListView1SelectItem(QListWidgetItem* item, bool) {
  if (!ListView1->isEnabled() || item == nullptr) return;
  const std::string file = Frames().FrameFile(ListView1->row(item) + 1);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return;
  TBitmap frame;
  ReadFrameFile(file, frame);
  SetImage3(frame);
  CorpTopChange();
}

void TForm1::suitempButton10Click() {
  for (int i = 0; i < ListView1->count(); ++i) {
    QListWidgetItem* item = ListView1->item(i);
    const std::string caption = item->text().toStdString();
    if (item->isSelected() && !IsExcluded(caption))
      item->setText(QString::fromStdString(WithExclusionMark(caption)));
    ShowExclusion(item);
  }
}

void TForm1::suiButton2Click() {
  for (int i = 0; i < ListView1->count(); ++i) {
    QListWidgetItem* item = ListView1->item(i);
    const std::string caption = item->text().toStdString();
    if (item->isSelected() && IsExcluded(caption))
      item->setText(QString::fromStdString(WithoutExclusionMark(caption)));
    ShowExclusion(item);
  }
}

// An excluded frame shows greyed: its caption in the disabled text colour and
// its thumbnail faded.
void TForm1::ShowExclusion(QListWidgetItem* item) {
  const int row = ListView1->row(item);
  const bool excluded = IsExcluded(item->text().toStdString());
  const QPalette& colours = ListView1->palette();
  item->setForeground(excluded ? colours.color(QPalette::Disabled, QPalette::Text) : colours.color(QPalette::Text));
  if (row < 0 || row >= static_cast<int>(ImageList1.size())) return;
  const QPixmap& thumbnail = ImageList1[row];
  item->setIcon(excluded ? QIcon(QIcon(thumbnail).pixmap(thumbnail.size(), QIcon::Disabled)) : QIcon(thumbnail));
}

TCaptionOptions TForm1::CaptionOptions() const {
  TCaptionOptions caption;
  caption.text = CaptionEdit->text().toStdString();
  caption.size = CaptionSize->Value();
  caption.colour = captionColour_.rgb() & 0xFFFFFF;
  caption.top = CaptionPosition->currentIndex() == 1;
  return caption;
}

// Frames that repeat their predecessor compress better without dithering
// noise, so "Smaller Size" also selects "Nearest".
void TForm1::suiRadioButton7Click() {
  if (!suiRadioButton4->isChecked()) suiRadioButton4->setChecked(suiRadioButton7->isChecked());
}

void TForm1::suiButton3Click() {
  PageControl1->setCurrentWidget(suiTabSheet2);
  if (FilterGraph1().Active()) FilterGraph1().Run();
}
