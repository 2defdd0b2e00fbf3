// The frame strip's 80 x 60 thumbnails, found by their frame's file. A
// capture hands over the thumbnails it made from the frames in memory; the
// frames of a recording or an opened file get theirs made from their files
// by a background task, in list order, so a long list never holds the
// window: each one arrives on the window's thread as soon as it is made,
// with the count made so far. A thumbnail belongs to its file and every
// capture writes files of its own, so none can show on another list's frame;
// asking for another list drops what was asked before and not made yet.
// Thread rule: the window's thread only; the task touches nothing here.
#pragma once

#include <QPixmap>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/background_task.h"

class TFrameThumbnails {
 public:
  // `arrived` is told of each thumbnail made from a file: the file, then how
  // many of those asked for are made and how many were asked for.
  using TArrived = std::function<void(const std::string& file, int made, int asked)>;
  explicit TFrameThumbnails(TArrived arrived);
  // Cancels the making and waits for the task.
  ~TFrameThumbnails() = default;

  // The thumbnail of the frame in `file`; a null pixmap while it is not made
  // (or its file could not be read).
  QPixmap Find(const std::string& file) const;
  // Keeps `thumbnail` as the one of `file`.
  void Put(const std::string& file, const QPixmap& thumbnail);
  // Makes the thumbnails of `files` not made yet, in that order, unless they
  // are all on their way already; with none missing, stops the making.
  void Make(const std::vector<std::string>& files);
  // Stops making thumbnails; none arrives after this.
  void Cancel();
  // Forgets the thumbnails of the files in `folder` (its files are gone).
  void Forget(const std::string& folder);
  // Thumbnails the running task was asked for, and those of them not made yet.
  int Asked() const { return asked_; }
  int Waiting() const { return static_cast<int>(waiting_.size()); }

 private:
  void Arrive(const std::string& file, const QImage& image);

  TArrived arrived_;
  std::unordered_map<std::string, QPixmap> made_;  // a null pixmap for a file that could not be read
  std::unordered_set<std::string> waiting_;        // asked for by the running task, not made yet
  int asked_ = 0;                                  // how many the running task was asked for
  TNewestTask task_;  // last: it goes first, so no step arrives at members gone
};

// The 80 x 60 thumbnail of the frame in `file`, or a null image when the file
// cannot be read. Any thread.
QImage ThumbnailOfFile(const std::string& file);
