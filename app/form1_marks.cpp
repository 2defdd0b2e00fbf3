// Range marking: the start and end marks, the range text, and the arrows and
// pictures that show the marks under the track bar.
#include <QLabel>

#include "app/bitmap_image.h"
#include "app/form1.h"
#include "app/media_widgets.h"
#include "app/progress.h"
#include "capture/range_marks.h"
#include "platform/bitmap.h"
#include "platform/media/media_graph.h"

void TForm1::SetStartClick() {
  startpos = PositionToMs(FilterGraph1().CurrentPosition());
  LatencyChange();
  PlaceMark(true);
  if (endpos < startpos) SetEndClick();
}

void TForm1::SetEndClick() {
  endpos = PositionToMs(FilterGraph1().CurrentPosition());
  LatencyChange();
  PlaceMark(false);
  if (endpos < startpos) SetStartClick();
}

// Puts the mark's arrow at the track bar's thumb (the start arrow ends there,
// the end arrow begins there) and its picture beside it, for the thumb
// position and maximum the mark was set at.
void TForm1::PlaceMarkArrow(bool start) {
  const TMarkThumb& thumb = markThumbs_[start ? 0 : 1];
  const int32_t x = MarkArrowX(thumb.position, trackBar_->width(), thumb.maximum, trackBar_->x());
  TPictureBox* arrow = start ? startArrow_ : endArrow_;
  TPictureBox* picture = start ? startPicture_ : endPicture_;
  if (start) {
    arrow->move(x - arrow->width() + 10, arrow->y());
    picture->move(arrow->x() + arrow->width() - picture->width(), picture->y());
  } else {
    arrow->move(x + 10, arrow->y());
    picture->move(arrow->x(), picture->y());
  }
}

// Places the mark's arrow and picture and shows the frame the grabber passed
// last in the picture.
void TForm1::PlaceMark(bool start) {
  // The thumb follows the position only twice a second: brought up to date
  // first, so a mark set right after a step or a seek is drawn where it is.
  trackBar_->Tick();
  markThumbs_[start ? 0 : 1] = {trackBar_->value(), trackBar_->maximum()};
  PlaceMarkArrow(start);
  TPictureBox* arrow = start ? startArrow_ : endArrow_;
  TPictureBox* picture = start ? startPicture_ : endPicture_;
  if (start) {
    PumpMessages();
  } else {
    arrow->show();
    picture->show();
  }
  try {
    // A stopped graph still holds the frame it showed last, whatever its
    // position; pausing passes the frame at the position (the one the mark
    // stores) through the grabber.
    if (TMediaGraph* media = FilterGraph1().Media(); media && media->Rendered() && media->State() == TGraphState::Stopped)
      FilterGraph1().CaptureGraph()->Pause();
    TBitmap frame;
    if (FilterGraph1().CaptureGraph()->CopyLastSample(frame) && !frame.Empty())
      picture->setPixmap(BitmapToPixmap(frame));
  } catch (const std::exception&) {
    Dialogs().ShowMessage(this, "Encoder error ! ");
  }
  arrow->show();
  picture->show();
}
