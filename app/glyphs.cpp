/*
 * Draws the program's icons at run time with QPainter on transparent pixmaps: small button glyphs
 * picked by index, three large button glyphs, the start and end marks of a track bar, spin-box
 * arrows and the program icon at several sizes. Each shape is set in its pixmap's own pixel
 * coordinates, and the program icon is drawn in a 64-unit design scaled to each size. The ink and
 * accent colours are read from the application palette each time a glyph is drawn, so a glyph
 * keeps the colours of the palette in use when it was made.
 */
#include "app/glyphs.h"

#include <QApplication>
#include <QPalette>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kInk(0x3b, 0x4a, 0x5c);
const QColor kAccent(0x2f, 0x7d, 0xd1);
const QColor kRecord(0xd6, 0x3b, 0x3b);

// The glyphs are drawn in the colours of the palette in use: dark ink on a
// light desktop, the palette's light button text and a lighter accent on a
// dark one, so they stand out from the buttons either way.
bool DarkPalette() { return QApplication::palette().color(QPalette::Window).lightness() < 128; }
QColor Ink() { return DarkPalette() ? QApplication::palette().color(QPalette::ButtonText) : kInk; }
QColor Accent() { return DarkPalette() ? QColor(0x7a, 0xb4, 0xf0) : kAccent; }

// A new QPixmap's pixels are undefined, so the fill is needed for the corners outside each shape
// to stay see-through.
QPixmap Blank(int w, int h) {
  QPixmap pixmap(w, h);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

void Polygon(QPainter& p, std::initializer_list<QPointF> points, const QColor& colour) {
  // No pen, so the filled shape is not widened by a stroke past its points.
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

// A 16 x 15 canvas; an index outside 0 to 10 falls through the switch and gives a blank pixmap.
QPixmap Glyph(int index) {
  QPixmap pixmap = Blank(16, 15);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (index) {
    case 0:  // open: a folder
      p.setPen(QPen(Ink(), 1));
      p.setBrush(QColor(0xf2, 0xc1, 0x4e));
      p.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 1.5, 1.5);
      // The tab is filled after the outlined body and overlaps its top edge from y 3.5 to 4.
      p.fillRect(QRectF(2, 2, 5, 2), QColor(0xf2, 0xc1, 0x4e));
      break;
    case 1:  // record
      p.setPen(Qt::NoPen);
      p.setBrush(kRecord);
      p.drawEllipse(QRectF(3, 2.5, 10, 10));
      break;
    case 2:  // pause
      p.fillRect(QRectF(4, 3, 3, 9), Ink());
      p.fillRect(QRectF(9, 3, 3, 9), Ink());
      break;
    case 3:  // play
      Polygon(p, {{5, 2.5}, {13, 7.5}, {5, 12.5}}, Accent());
      break;
    case 4:  // stop
      p.setPen(Qt::NoPen);
      p.setBrush(Ink());
      p.drawRoundedRect(QRectF(4, 3.5, 8, 8), 1, 1);
      break;
    case 5:  // rewind
      Polygon(p, {{8, 3}, {2, 7.5}, {8, 12}}, Ink());
      Polygon(p, {{14, 3}, {8, 7.5}, {14, 12}}, Ink());
      break;
    case 6:  // fast forward
      Polygon(p, {{2, 3}, {8, 7.5}, {2, 12}}, Ink());
      Polygon(p, {{8, 3}, {14, 7.5}, {8, 12}}, Ink());
      break;
    case 7:  // step back
      p.fillRect(QRectF(3, 3, 2, 9), Ink());
      Polygon(p, {{12, 3}, {6, 7.5}, {12, 12}}, Ink());
      break;
    case 8:  // step forward
      p.fillRect(QRectF(11, 3, 2, 9), Ink());
      Polygon(p, {{4, 3}, {10, 7.5}, {4, 12}}, Ink());
      break;
    case 9:  // sound
      Polygon(p, {{2, 5.5}, {5, 5.5}, {9, 2}, {9, 13}, {5, 9.5}, {2, 9.5}}, Ink());
      p.setPen(QPen(Ink(), 1.2));
      p.setBrush(Qt::NoBrush);
      // Angles are in sixteenths of a degree: starting at -60° and sweeping 120° gives the arc
      // from -60° to +60°, a wave on the right side of the speaker.
      p.drawArc(QRectF(7, 4, 6, 7), -60 * 16, 120 * 16);
      break;
    case 10:  // camera
      p.setPen(Qt::NoPen);
      p.setBrush(Ink());
      p.drawRoundedRect(QRectF(1, 4, 14, 9), 2, 2);
      p.drawRect(QRectF(5, 2.5, 5, 2));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(5, 5.5, 6, 6));
      break;
  }
  return pixmap;
}

// Large glyphs are drawn at 32 x 32 for the 137-pixel-wide buttons.
QPixmap LargeGlyph(TLargeGlyph which) {
  QPixmap pixmap = Blank(32, 32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (which) {
    case TLargeGlyph::OpenVideo: {
      // A film frame with a play mark.
      p.setPen(Qt::NoPen);
      p.setBrush(Ink());
      p.drawRoundedRect(QRectF(2, 6, 28, 21), 3, 3);
      p.setBrush(Qt::white);
      // Five sprocket holes along each edge, 5.5 apart: x at 4, 9.5, 15, 20.5 and 26, the last
      // ending at 29 inside the body's right edge at 30.
      for (int i = 0; i < 5; ++i) {
        p.drawRect(QRectF(4 + i * 5.5, 8, 3, 2));
        p.drawRect(QRectF(4 + i * 5.5, 23, 3, 2));
      }
      Polygon(p, {{13, 12}, {21, 16.5}, {13, 21}}, QColor(0xf2, 0xc1, 0x4e));
      break;
    }
    case TLargeGlyph::ConvertToGif: {
      // Three stacked frames: an animation.
      const QColor fills[] = {QColor(0xa8, 0xc8, 0xee), QColor(0x6f, 0xa6, 0xe4), Accent()};
      for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(fills[i]);
        // Each frame is offset 5 px right and down, so the front one (i = 2) spans x 13 to 31 and
        // y 14 to 29, and the text below uses that same rectangle.
        p.drawRoundedRect(QRectF(3 + i * 5, 4 + i * 5, 18, 15), 2.5, 2.5);
      }
      p.setPen(Qt::white);
      QFont font("Arial");
      font.setPixelSize(7);
      font.setBold(true);
      p.setFont(font);
      p.drawText(QRectF(13, 14, 18, 15), Qt::AlignCenter, "GIF");
      break;
    }
    case TLargeGlyph::CaptureToJpeg: {
      // A camera.
      p.setPen(Qt::NoPen);
      p.setBrush(Ink());
      p.drawRoundedRect(QRectF(2, 9, 28, 19), 4, 4);
      p.drawRoundedRect(QRectF(10, 5, 12, 6), 2, 2);
      p.setBrush(Qt::white);
      // Both lens circles are centred on (16, 18): 9.5 + 13 / 2 and 12.5 + 7 / 2 across, 11.5 + 13
      // / 2 and 14.5 + 7 / 2 down.
      p.drawEllipse(QRectF(9.5, 11.5, 13, 13));
      p.setBrush(Accent());
      p.drawEllipse(QRectF(12.5, 14.5, 7, 7));
      p.setBrush(kRecord);
      p.drawEllipse(QRectF(24.5, 11.5, 3, 3));
      break;
    }
  }
  return pixmap;
}

}  // namespace

std::vector<QPixmap> MakeButtonGlyphs() {
  std::vector<QPixmap> glyphs;
  // The position in the vector is the index Glyph() switches on, 0 to 10.
  for (int i = 0; i < 11; ++i) glyphs.push_back(Glyph(i));
  return glyphs;
}

QIcon LargeButtonGlyph(TLargeGlyph glyph) { return QIcon(LargeGlyph(glyph)); }

QPixmap MarkArrow(bool start) {
  QPixmap pixmap = Blank(16, 16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = start ? QColor(0x2e, 0x9d, 0x4f) : kRecord;
  // A flag on a pole: the pole marks the exact spot on the track bar.
  const qreal pole = start ? 14.5 : 1.5;
  p.setPen(QPen(colour, 2));
  p.drawLine(QPointF(pole, 1), QPointF(pole, 15));
  // The start flag points left from a pole near the right edge; the end flag points right from a
  // pole near the left edge.
  if (start)
    Polygon(p, {{13.5, 1}, {3, 5}, {13.5, 9}}, colour);
  else
    Polygon(p, {{2.5, 1}, {13, 5}, {2.5, 9}}, colour);
  return pixmap;
}

QIcon SpinArrowGlyph(bool up) {
  QPixmap pixmap = Blank(7, 4);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The triangle fills the whole 7 x 4 pixmap, tip at its centre column 3.5.
  if (up)
    Polygon(p, {{0, 4}, {3.5, 0}, {7, 4}}, Ink());
  else
    Polygon(p, {{0, 0}, {3.5, 4}, {7, 0}}, Ink());
  return QIcon(pixmap);
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) {
    QPixmap pixmap = Blank(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // For a 16-pixel icon the scale is 0.25, so the 56 x 48 body becomes 14 x 12 at (1, 2).
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(4, 8, 56, 48), 8, 8);
    p.setBrush(QColor(0xf2, 0xc1, 0x4e));
    p.drawRoundedRect(QRectF(12, 16, 22, 18), 3, 3);
    p.setBrush(kAccent);
    // The three frames step 9 right and 8 down, and the play mark sits on the front one.
    p.drawRoundedRect(QRectF(21, 24, 22, 18), 3, 3);
    p.setBrush(QColor(0xfb, 0xfb, 0xfb));
    p.drawRoundedRect(QRectF(30, 32, 22, 18), 3, 3);
    Polygon(p, {{37, 35}, {47, 41}, {37, 47}}, kRecord);
    // One pixmap for each size, so the icon can use the drawn size nearest to the one asked for.
    icon.addPixmap(pixmap);
  }
  return icon;
}
