// Keeps controls placed by coordinates in step with the window's size. Each
// anchored control remembers where it sits at the design size; when the window
// is dx wider and dy taller, a control anchored left and right grows by dx, one
// anchored right only moves by dx, and likewise top and bottom with dy. An
// axis anchored on one near side only (left, or top) is left as it is, so code
// that moves such a control along that axis keeps its place.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

enum TAnchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

class TAnchors {
 public:
  explicit TAnchors(QSize design) : design_(design) {}

  // Records `widget` at its present geometry, the design one.
  void Anchor(QWidget* widget, int anchors);
  // Places every anchored control for a window of `size`.
  void Apply(QSize size) const;
  QSize Design() const { return design_; }
  // Where `widget` sits at the design size (an empty rectangle when it is not anchored).
  QRect DesignRect(const QWidget* widget) const;

 private:
  struct TEntry {
    QWidget* widget;
    QRect design;
    int anchors;
  };
  QSize design_;
  std::vector<TEntry> entries_;
};
