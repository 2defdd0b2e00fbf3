// Page 1's frame list and preview: the crop and zoom preview of the reference
// frame, selecting frames, excluding, restoring and deleting them, and the way
// back to the player.
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/animation_view.h"
#include "app/form1.h"
#include "app/frame_strip.h"
#include "app/frame_thumbnails.h"
#include "app/media_widgets.h"
#include "assembly/frame_marks.h"
#include "assembly/frame_treatment.h"
#include "capture/frame_files.h"
#include "platform/bitmap.h"

void TForm1::SetReferenceFrame(const TBitmap& frame) {
  referenceFrame_->Assign(const_cast<TBitmap*>(&frame));
  referencePicture_->resize(referenceFrame_->Width(), referenceFrame_->Height());
}

// The crop, zoom, corner and caption preview of the reference frame. A crop
// that leaves no picture keeps the last preview.
void TForm1::RefreshPreview() {
  const TWindowOptions& chosen = Options();
  TPreviewOptions options;
  options.crop_left = std::to_string(chosen.cropLeft);
  options.crop_right = std::to_string(chosen.cropRight);
  options.crop_top = std::to_string(chosen.cropTop);
  options.crop_bottom = std::to_string(chosen.cropBottom);
  options.zoom = std::to_string(chosen.zoomPercent);
  options.round_corners = chosen.roundCorners;
  options.caption = chosen.caption;
  if (cropDrawButton_->isChecked()) options = TPreviewOptions{};
  previewOptions_ = chosen;
  previewDrawn_ = true;
  TBitmap preview;
  if (!MakePreview(*referenceFrame_, options, preview)) return;
  animation_->ShowBitmap(preview);
  ShowCropDrawing();
  previewSizeLabel_->setText(QString::fromStdString(PreviewSizeText(animation_->PictureSize().width(), animation_->PictureSize().height())));
}

void TForm1::CorpTopChange() { RefreshPreview(); }

void TForm1::AppendFrame(TFrameEntry frame, const QPixmap& thumbnail) {
  thumbnails_->Put(frame.file_name, thumbnail);
  TFrameList list = FrameList();
  list.frames.push_back(std::move(frame));
  model_->ReplaceFrames(std::move(list));
}

namespace {

constexpr int kFileRole = Qt::UserRole;           // the frame's file
constexpr int kExcludedRole = Qt::UserRole + 1;   // whether the icon shows it excluded
constexpr int kThumbnailRole = Qt::UserRole + 2;  // whether the icon is the thumbnail, not the blank

// A thumbnail's place while it is being made, so the caption keeps its own.
QIcon Blank() {
  QPixmap blank(80, 60);
  blank.fill(Qt::transparent);
  return QIcon(blank);
}

// The item's icon: the thumbnail, faded for an excluded frame, or `blank`.
void ShowIcon(QListWidgetItem* item, const QPixmap& thumbnail, bool excluded, const QIcon& blank) {
  if (item->data(kExcludedRole).toBool() == excluded && item->data(kThumbnailRole).toBool() == !thumbnail.isNull() &&
      !item->icon().isNull())
    return;
  item->setData(kExcludedRole, excluded);
  item->setData(kThumbnailRole, !thumbnail.isNull());
  if (thumbnail.isNull())
    item->setIcon(blank);
  else
    item->setIcon(excluded ? QIcon(QIcon(thumbnail).pixmap(thumbnail.size(), QIcon::Disabled)) : QIcon(thumbnail));
}

}  // namespace

void TForm1::ShowThumbnail(const std::string& file) {
  const QString name = QString::fromStdString(file);
  const std::vector<TFrameEntry>& frames = FrameList().frames;
  const QIcon blank = Blank();
  for (int i = 0; i < frameList_->count() && i < static_cast<int>(frames.size()); ++i) {
    QListWidgetItem* item = frameList_->item(i);
    if (item->data(kFileRole).toString() == name) ShowIcon(item, thumbnails_->Find(file), frames[i].excluded, blank);
  }
}

// An excluded frame shows greyed: its caption in the disabled text colour and
// its thumbnail faded. Thumbnails not made yet are asked for.
void TForm1::ShowFrames() {
  const TAnimationEdits& state = model_->State();
  const int count = static_cast<int>(state.list.frames.size());
  // Items remember their frame's file: a list of other frames is made anew,
  // the same frames only get their captions and looks.
  bool same = frameList_->count() == count;
  for (int i = 0; same && i < count; ++i)
    same = frameList_->item(i)->data(kFileRole).toString().toStdString() == state.list.frames[i].file_name;
  if (!same) {
    frameList_->clear();
    for (int i = 0; i < count; ++i) {
      auto* item = new QListWidgetItem(frameList_);
      item->setData(kFileRole, QString::fromStdString(state.list.frames[i].file_name));
    }
  }
  frameEditsButton_->setEnabled(count > 0);
  const QPalette& colours = frameList_->palette();
  const QIcon blank = Blank();
  for (int i = 0; i < count; ++i) {
    const TFrameEntry& frame = state.list.frames[i];
    QListWidgetItem* item = frameList_->item(i);
    const QString caption = FrameStripText(frame, i, Latency());
    if (item->text() != caption) item->setText(caption);
    const bool excluded = frame.excluded;
    item->setForeground(excluded ? colours.color(QPalette::Disabled, QPalette::Text) : colours.color(QPalette::Text));
    ShowIcon(item, thumbnails_->Find(frame.file_name), excluded, blank);
  }
  std::vector<std::string> files;
  files.reserve(state.list.frames.size());
  for (const TFrameEntry& frame : state.list.frames) files.push_back(frame.file_name);
  thumbnails_->Make(files);
  frameList_->ShowThumbnailProgress(thumbnails_->Asked() - thumbnails_->Waiting(), thumbnails_->Asked());
}

void TForm1::FrameListSelectItem(QListWidgetItem* item, bool) {
  if (!frameList_->isEnabled() || item == nullptr) return;
  const int row = frameList_->row(item);
  if (row < 0 || row >= static_cast<int>(FrameList().frames.size())) return;
  const std::string& file = FrameList().frames[row].file_name;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return;
  TBitmap frame;
  ReadFrameFile(file, frame);
  SetReferenceFrame(frame);
  // The animation plays on while frames are picked for an edit; the frame
  // shows once options change or nothing plays.
  if (animation_->Animation() == nullptr) RefreshPreview();
}

std::vector<int> TForm1::SelectedRows() const { return frameList_->SelectedRows(); }

void TForm1::RemoveFramesClick() {
  const std::vector<int> rows = SelectedRows();
  model_->Edit("Remove Frames", [&rows](TAnimationEdits& s) { SetExcluded(s.list, rows, true); });
}

void TForm1::RestoreFramesClick() {
  const std::vector<int> rows = SelectedRows();
  model_->Edit("Restore Frames", [&rows](TAnimationEdits& s) { SetExcluded(s.list, rows, false); });
}

// Takes the selected frames out of the list; their files stay until the
// window closes, so an undo brings them back.
void TForm1::DeleteSelectedFrames() {
  std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  std::sort(rows.rbegin(), rows.rend());
  model_->Edit("Delete Frames", [&rows](TAnimationEdits& s) {
    for (int row : rows) {
      if (row >= static_cast<int>(s.list.frames.size())) continue;
      s.list.frames.erase(s.list.frames.begin() + row);
    }
  });
}

TCaptionOptions TForm1::CaptionOptions() const { return Options().caption; }

void TForm1::GifBackClick() {
  pages_->setCurrentWidget(playerPage_);
  if (FilterGraph1().Active()) FilterGraph1().Run();
}
