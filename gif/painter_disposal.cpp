#include "gif/painter_disposal.h"

namespace painter_disposal {

uint8_t Effective(uint8_t disposal) {
  return disposal > kToPrevious ? kKeep : disposal;
}

BufferNeeds NeedsFor(std::span<const uint8_t> disposals, bool eraseOnLoop, bool transparent) {
  bool toBackground = eraseOnLoop;
  bool toPrevious = false;
  for (uint8_t d : disposals) {
    toBackground |= d == kToBackground;
    toPrevious |= d == kToPrevious;
  }
  BufferNeeds needs;
  needs.Backdrop = toBackground && transparent;
  needs.Composite = toBackground || toPrevious;
  return needs;
}

SurfacePlan PlanFor(uint8_t current, uint8_t previous) {
  current = Effective(current);
  previous = Effective(previous);
  SurfacePlan plan;
  if (current == kToBackground) {
    plan.EraseAfter = true;
  } else if (current == kToPrevious) {
    if (previous == kToBackground || previous == kToPrevious) {
      // Paint on a copy so the composite keeps the picture before this frame.
      plan.PaintSurface = Surface::Scratch;
      plan.CopyCompositeToScratchFirst = true;
    } else {
      // The composite already holds the picture before this frame: paint on
      // the canvas only.
      plan.PaintSurface = Surface::Canvas;
      plan.CopyToCanvas = false;
    }
  }
  return plan;
}

}  // namespace painter_disposal
