/*
 * Checks two rule tables from painter_disposal in table form. NeedsFor takes the frames' disposal
 * values, whether looping erases, and whether there is transparency, and says whether a backdrop
 * buffer and a composite buffer are needed. PlanFor takes a frame's disposal and the one before
 * it, and picks the surface to paint on and the copies and erasing around that paint.
 */
#include "gif/painter_disposal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace painter_disposal;

// A backdrop is needed only in the rows that have both transparency and either disposal 2 or
// erasing on loop. An empty list, or only values 4 to 7, needs neither buffer.
TEST(PainterDisposal, BuffersFollowTheDisposalsInUse) {
  struct Case {
    std::vector<uint8_t> disposals;
    bool eraseOnLoop;
    bool transparent;
    bool backdrop;
    bool composite;
  };
  const Case cases[] = {
      {{0, 1, 1}, false, true, false, false},    {{1, 2}, false, true, true, true},
      {{1, 2}, false, false, false, true},       {{3, 1}, false, true, false, true},
      {{1, 1}, true, true, true, true},          {{1, 1}, true, false, false, true},
      {{4, 5, 6, 7}, false, true, false, false}, {{}, false, true, false, false},
  };
  for (const Case& c : cases) {
    const BufferNeeds needs = NeedsFor(c.disposals, c.eraseOnLoop, c.transparent);
    EXPECT_EQ(needs.Backdrop, c.backdrop);
    EXPECT_EQ(needs.Composite, c.composite);
  }
}

// Disposal 2 always erases after painting. Disposal 3 paints straight on the canvas after 0 or 1.
// After 2 or 3 it first copies the composite to scratch and paints there.
TEST(PainterDisposal, SurfaceTable) {
  struct Case {
    uint8_t current, previous;
    Surface surface;
    bool scratchFirst, toCanvas, eraseAfter;
  };
  const Case cases[] = {
      {0, 3, Surface::Composite, false, true, false},
      {1, 2, Surface::Composite, false, true, false},
      {2, 1, Surface::Composite, false, true, true},
      {2, 3, Surface::Composite, false, true, true},
      {3, 0, Surface::Canvas, false, false, false},
      {3, 1, Surface::Canvas, false, false, false},
      {3, 2, Surface::Scratch, true, true, false},
      {3, 3, Surface::Scratch, true, true, false},
      // Values without a meaning of their own act as keep, on either side.
      {5, 2, Surface::Composite, false, true, false},
      {3, 6, Surface::Canvas, false, false, false},
  };
  for (const Case& c : cases) {
    const SurfacePlan plan = PlanFor(c.current, c.previous);
    SCOPED_TRACE(testing::Message() << int(c.current) << " after " << int(c.previous));
    EXPECT_EQ(plan.PaintSurface, c.surface);
    EXPECT_EQ(plan.CopyCompositeToScratchFirst, c.scratchFirst);
    EXPECT_EQ(plan.CopyToCanvas, c.toCanvas);
    EXPECT_EQ(plan.EraseAfter, c.eraseAfter);
  }
}

}  // namespace
