#include "app/frame_thumbnails.h"

#include <algorithm>

#include "app/background_task.h"
#include "app/bitmap_image.h"
#include "capture/frame_files.h"
#include "capture/sequence_capture.h"
#include "platform/bitmap.h"

QImage ThumbnailOfFile(const std::string& file) {
  try {
    TBitmap frame;
    ReadFrameFile(file, frame);
    TBitmap thumbnail;
    MakeThumbnail(frame, thumbnail);
    return BitmapToImage(thumbnail);
  } catch (...) {
    return {};  // a file gone with its folder, or damaged: no thumbnail
  }
}

TFrameThumbnails::TFrameThumbnails(TArrived arrived) : arrived_(std::move(arrived)) {}

QPixmap TFrameThumbnails::Find(const std::string& file) const {
  const auto found = made_.find(file);
  return found == made_.end() ? QPixmap() : found->second;
}

void TFrameThumbnails::Put(const std::string& file, const QPixmap& thumbnail) { made_[file] = thumbnail; }

void TFrameThumbnails::Make(const std::vector<std::string>& files) {
  std::vector<std::string> missing;
  for (const std::string& file : files)
    if (!made_.contains(file)) missing.push_back(file);
  // A list whose thumbnails are all made stops the making for another one;
  // one whose missing thumbnails are all on their way lets it go on.
  if (missing.empty()) return Cancel();
  if (std::all_of(missing.begin(), missing.end(), [this](const std::string& file) { return waiting_.contains(file); }))
    return;
  Cancel();
  waiting_.insert(missing.begin(), missing.end());
  asked_ = static_cast<int>(missing.size());
  task_.Start([this, missing](TBackgroundTask& task) {
    for (const std::string& file : missing) {
      if (task.Cancelled()) return;
      const QImage image = ThumbnailOfFile(file);
      // Runs on the window's thread, and only while this task is the one running.
      task.Deliver([this, &file, &image] { Arrive(file, image); });
    }
  });
}

void TFrameThumbnails::Cancel() {
  task_.Cancel();
  waiting_.clear();
  asked_ = 0;
}

void TFrameThumbnails::Forget(const std::string& folder) {
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  std::erase_if(made_, [&prefix](const auto& entry) { return entry.first.starts_with(prefix); });
}

void TFrameThumbnails::Arrive(const std::string& file, const QImage& image) {
  made_[file] = QPixmap::fromImage(image);
  waiting_.erase(file);
  arrived_(file, asked_ - Waiting(), asked_);
}
