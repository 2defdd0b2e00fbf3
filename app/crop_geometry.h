// The crop rectangle as the mouse draws it, in the frame's pixels: which part
// of the rectangle a point grips, and the rectangle a drag of that grip makes.
// Plain geometry, so the rules can be tested without a window.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

enum class TCropGrip { New, Move, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// The grip at `point` of `crop` in `frame`: a corner or an edge within
// `reach` pixels of it, inside for a move, outside for a new rectangle. A
// crop as large as the frame (no crop yet) cannot move: inside it a new
// rectangle is drawn.
TCropGrip GripAt(const QRect& crop, const QPointF& point, double reach, const QSize& frame);

// `start` dragged by its `grip` from `from` to `to`, kept inside `frame` and
// at least one pixel each way. With `aspect` above 0 the width stays `aspect`
// times the height: an edge drags the other side along, a corner or a new
// rectangle follows the larger of the two movements.
QRect DragCrop(const QRect& start, TCropGrip grip, const QPoint& from, const QPoint& to, const QSize& frame,
               double aspect);

// The crop spin edits' four numbers as a rectangle of `frame`, and back.
struct TCropMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};
QRect CropRect(const TCropMargins& margins, const QSize& frame);
TCropMargins CropMargins(const QRect& crop, const QSize& frame);
