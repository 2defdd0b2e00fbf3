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

void TForm1::setstartposition2Click() {
  startpos = PositionToMs(FilterGraph1().CurrentPosition());
  suiSpinEdit1Change();
  PlaceMark(true);
  if (endpos < startpos) setendposition2Click();
}

void TForm1::setendposition2Click() {
  endpos = PositionToMs(FilterGraph1().CurrentPosition());
  suiSpinEdit1Change();
  PlaceMark(false);
  if (endpos < startpos) setstartposition2Click();
}

// Puts the mark's arrow at the track bar's thumb (the start arrow ends there,
// the end arrow begins there) and its picture beside it, for the thumb
// position and maximum the mark was set at.
void TForm1::PlaceMarkArrow(bool start) {
  const TMarkThumb& thumb = markThumbs_[start ? 0 : 1];
  const int32_t x = MarkArrowX(thumb.position, DSTrackBar1->width(), thumb.maximum, DSTrackBar1->x());
  TPictureBox* arrow = start ? astart : aend;
  TPictureBox* picture = start ? astartpic : aendpic;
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
  markThumbs_[start ? 0 : 1] = {DSTrackBar1->value(), DSTrackBar1->maximum()};
  PlaceMarkArrow(start);
  TPictureBox* arrow = start ? astart : aend;
  TPictureBox* picture = start ? astartpic : aendpic;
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
