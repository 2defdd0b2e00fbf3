#include "app/frame_strip.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>

#include "assembly/frame_marks.h"

namespace {

// What QListWidget puts in the drag of its own items.
bool OwnItems(const QMimeData* data) {
  return data != nullptr && data->hasFormat("application/x-qabstractitemmodeldatalist");
}

}  // namespace

TFrameStrip::TFrameStrip(QWidget* parent) : QListWidget(parent), progress_(new QProgressBar(this)) {
  // One thumbnail a row with its caption beneath: the 80 x 60 pictures leave
  // no room for the text beside them in a narrow list.
  setViewMode(QListView::IconMode);
  setMovement(QListView::Snap);
  setResizeMode(QListView::Adjust);
  setIconSize(QSize(80, 60));
  setGridSize(QSize(140, 100));
  setWordWrap(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);
  progress_->setObjectName("thumbnailProgress");
  progress_->setFormat("Thumbnails: %v of %m");
  progress_->setAlignment(Qt::AlignCenter);
  progress_->hide();
}

void TFrameStrip::ShowThumbnailProgress(int made, int asked) {
  if (made >= asked) {
    progress_->hide();
    return;
  }
  progress_->setRange(0, asked);
  progress_->setValue(made);
  PlaceProgress();
  progress_->show();
}

void TFrameStrip::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  PlaceProgress();
}

// Along the foot of the visible thumbnails, inside the strip's frame.
void TFrameStrip::PlaceProgress() {
  const QRect inside = viewport()->geometry();
  const int height = progress_->sizeHint().height();
  progress_->setGeometry(inside.left(), inside.bottom() + 1 - height, inside.width(), height);
}

std::vector<int> TFrameStrip::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < count(); ++i)
    if (item(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TFrameStrip::SelectRows(const std::vector<int>& rows) {
  clearSelection();
  for (int row : rows)
    if (row >= 0 && row < count()) item(row)->setSelected(true);
  if (!rows.empty() && rows.front() < count()) scrollToItem(item(rows.front()));
}

int TFrameStrip::DropRow(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) {
    // Between thumbnails: before the first one that starts after the point.
    for (int i = 0; i < count(); ++i) {
      const QRect r = visualItemRect(item(i));
      if (r.top() > point.y() || (r.bottom() >= point.y() && r.left() > point.x())) return i;
    }
    return count();
  }
  const QRect r = visualRect(index);
  return point.x() < r.center().x() ? index.row() : index.row() + 1;
}

void TFrameStrip::dragEnterEvent(QDragEnterEvent* event) {
  if (!OwnItems(event->mimeData())) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void TFrameStrip::dragMoveEvent(QDragMoveEvent* event) {
  if (!OwnItems(event->mimeData())) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

// The drop only asks for the move; the copy action it answers keeps the view
// from removing the dragged items itself, since the model redraws the strip.
void TFrameStrip::dropEvent(QDropEvent* event) {
  if (!OwnItems(event->mimeData())) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
  const std::vector<int> rows = SelectedRows();
  if (!rows.empty()) emit MoveRequested(rows, DropRow(event->position().toPoint()));
}

void TFrameStrip::contextMenuEvent(QContextMenuEvent* event) {
  if (contextMenu_ != nullptr) contextMenu_->popup(event->globalPos());
}

QString FrameStripText(const TFrameEntry& frame, int row, int latencyMs) {
  const int shown = frame.delay_ms > 0 ? frame.delay_ms : latencyMs;
  return QString::fromStdString(FrameItemCaption(frame)) + QString("\n#%1 · %2 ms").arg(row + 1).arg(shown);
}
