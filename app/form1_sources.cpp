// Frames from sources other than a video: an animated GIF (its frames as a
// viewer shows them, with their delays) and pictures (chosen files or a
// folder). They become a new frame list exactly as a capture's frames do, so
// every edit, the preview and the save work on them alike; the list before is
// replaced only when the new source opened.
#include <QFileInfo>
#include <QLabel>

#include "app/dialogs.h"
#include "app/form1.h"
#include "assembly/frame_sources.h"
#include "capture/frame_files.h"
#include "platform/bitmap.h"

namespace {

QList<TFileFilter> PictureFileFilter() {
  return {{"Pictures", {"*.png", "*.jpg", "*.jpeg", "*.bmp"}}, {"All Files", {"*"}}};
}

QString Quoted(const QString& name) { return "\"" + name + "\""; }

}  // namespace

void TForm1::OpenGifClick() {
  if (const std::optional<QString> path = Dialogs().OpenFile(this, GifFileFilter())) OpenGif(*path);
}

void TForm1::OpenPicturesClick() {
  const QStringList paths = Dialogs().OpenFiles(this, PictureFileFilter());
  if (!paths.isEmpty()) OpenPictures(paths);
}

void TForm1::OpenPictureFolderClick() {
  const std::optional<QString> folder = Dialogs().OpenFolder(this);
  if (!folder) return;
  QStringList paths;
  for (const std::string& path : PicturesInFolder(folder->toStdString())) paths << QString::fromStdString(path);
  if (paths.isEmpty()) {
    Dialogs().ShowMessage(this, QString("There are no PNG, JPEG or BMP pictures in %1.").arg(*folder));
    return;
  }
  OpenPictures(paths);
}

// An animation not saved yet is offered for saving first, as at close, since
// the opened frames replace it. A damaged file raises its error with the list
// before untouched: the new folder goes, nothing else changes.
void TForm1::OpenGif(const QString& path) {
  if (!AskSaveFirst(model_->Unsaved(), false, "opening " + Quoted(QFileInfo(path).fileName()))) return;
  const TFrameFolder folder = NewCaptureFolder();
  try {
    TakeOpenedFrames("Open GIF", folder, OpenGifFrames(path.toStdString(), folder), QFileInfo(path).fileName());
  } catch (...) {
    DropCaptureFolder(folder);
    throw;
  }
}

void TForm1::OpenPictures(const QStringList& paths) {
  const QString source = paths.size() == 1 ? QFileInfo(paths.first()).fileName()
                                           : QString("%1 pictures").arg(paths.size());
  if (!AskSaveFirst(model_->Unsaved(), false, "opening " + (paths.size() == 1 ? Quoted(source) : source))) return;
  std::vector<std::string> files;
  for (const QString& path : paths) files.push_back(path.toStdString());
  const TFrameFolder folder = NewCaptureFolder();
  try {
    TakeOpenedFrames("Open Pictures", folder, OpenPictureFrames(files, folder), source);
  } catch (...) {
    DropCaptureFolder(folder);
    throw;
  }
}

// The first frame is the reference the crop and zoom preview shows; the
// thumbnails are made in the background. The animation is built at once, as
// after a capture, so the preview plays it.
void TForm1::TakeOpenedFrames(const QString& step, const TFrameFolder& folder, TOpenedFrames opened, const QString& source) {
  TBitmap reference;
  if (!opened.list.frames.empty()) ReadFrameFile(opened.list.frames.front().file_name, reference);
  const size_t count = opened.list.frames.size();
  TakeCapturedFrames(step, folder, std::move(opened.list), reference);
  ShowFramePage();
  RebuildClick();
  ShowStatus(QString("Opened %1: %2 frames.").arg(source).arg(count) + " " + statusLabel_->text());
}
