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
#include <algorithm>
#include <filesystem>
#include <vector>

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

void TForm1::ClearFrames() {
  FrameList.frames.clear();
  ListView1->clear();
  ImageList1.clear();
}

void TForm1::AppendFrame(TFrameEntry frame, const QPixmap& thumbnail) {
  const QString caption = QString::fromStdString(FrameItemCaption(frame));
  FrameList.frames.push_back(std::move(frame));
  ImageList1.push_back(thumbnail);
  new QListWidgetItem(QIcon(ImageList1.back()), caption, ListView1);
}

void TForm1::ShowFrameCaptions() {
  const int count = std::min(ListView1->count(), static_cast<int>(FrameList.frames.size()));
  for (int i = 0; i < count; ++i) {
    const QString caption = QString::fromStdString(FrameItemCaption(FrameList.frames[i]));
    if (ListView1->item(i)->text() != caption) ListView1->item(i)->setText(caption);
    ShowExclusion(ListView1->item(i), FrameList.frames[i].excluded);
  }
}

void TForm1::ListView1SelectItem(QListWidgetItem* item, bool) {
  if (!ListView1->isEnabled() || item == nullptr) return;
  const int row = ListView1->row(item);
  if (row < 0 || row >= static_cast<int>(FrameList.frames.size())) return;
  const std::string& file = FrameList.frames[row].file_name;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return;
  TBitmap frame;
  ReadFrameFile(file, frame);
  SetImage3(frame);
  CorpTopChange();
}

namespace {

std::vector<int> SelectedRows(QListWidget* list) {
  std::vector<int> rows;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->isSelected()) rows.push_back(i);
  }
  return rows;
}

}  // namespace

void TForm1::suitempButton10Click() {
  SetExcluded(FrameList, SelectedRows(ListView1), true);
  ShowFrameCaptions();
}

void TForm1::suiButton2Click() {
  SetExcluded(FrameList, SelectedRows(ListView1), false);
  ShowFrameCaptions();
}

// An excluded frame shows greyed: its caption in the disabled text colour and
// its thumbnail faded.
void TForm1::ShowExclusion(QListWidgetItem* item, bool excluded) {
  const int row = ListView1->row(item);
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
