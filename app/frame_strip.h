// The frame strip of the animation page: a thumbnail per frame with its
// place in the list, its caption and how long it shows; several frames can be
// selected and dragged to another place. The strip never reorders itself: a
// drop asks for the move (MoveRequested) and the frame model's change redraws
// the strip, so a move is an undoable edit like the others.
#pragma once

#include <QListWidget>
#include <QString>
#include <vector>

#include "capture/frame_list.h"

class QMenu;
class QProgressBar;

class TFrameStrip : public QListWidget {
  Q_OBJECT

 public:
  explicit TFrameStrip(QWidget* parent = nullptr);

  // Rows of the selected frames, in list order.
  std::vector<int> SelectedRows() const;
  // Selects exactly `rows` and scrolls the first of them into view.
  void SelectRows(const std::vector<int>& rows);
  // The row that frames dropped at `point` (viewport coordinates) go before:
  // a drop on the left half of a thumbnail goes before it, on the right half
  // after it, and below the last one at the end.
  int DropRow(const QPoint& point) const;
  // The menu a right click opens (not owned).
  void SetContextMenu(QMenu* menu) { contextMenu_ = menu; }
  // While thumbnails are being made, a bar along the strip's foot says how
  // many of them are ready; it goes once `made` reaches `asked`.
  void ShowThumbnailProgress(int made, int asked);

 signals:
  void MoveRequested(std::vector<int> rows, int before);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceProgress();

  QMenu* contextMenu_ = nullptr;
  QProgressBar* progress_;
};

// The text under a frame's thumbnail: its caption (with the exclusion mark),
// then its place in the list from 1 and the time it shows, its own delay or
// `latencyMs` for a frame without one: "3 (0:00:01.500)\n#3 · 100 ms".
QString FrameStripText(const TFrameEntry& frame, int row, int latencyMs);
