#include "assembly/best_quality_stage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "gif/gif_sub_image.h"
#include "gif/lzw_choice.h"

namespace {

// What becomes of each pixel.
enum : uint8_t {
  kDraw = 0,  // shows the frame's colour, which differs from the one shown
  kSame = 1,  // the frame's colour is the one shown already
  kStill = 2  // keeps the colour shown although the frame chose another
};

uint32_t Rgb(const uint8_t* bgr) { return (uint32_t{bgr[2]} << 16) | (uint32_t{bgr[1]} << 8) | bgr[0]; }

void SetBgr(uint8_t* bgr, uint32_t colour) {
  bgr[0] = uint8_t(colour);
  bgr[1] = uint8_t(colour >> 8);
  bgr[2] = uint8_t(colour >> 16);
}

// The colours of the frame's table, 256 of them (missing entries black).
std::array<uint32_t, 256> TableColours(const TGIFSubImage& frame) {
  std::array<uint32_t, 256> colours{};
  const TGIFColorMap* map = frame.ActiveColorMap();
  const int count = map ? std::min(map->EntryCount, 256) : 0;
  for (int k = 0; k < count; ++k) {
    const uint8_t* rgb = map->Entries.get() + 3 * k;
    colours[size_t(k)] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
  }
  return colours;
}

// Finds a colour's slot in a small table.
class TSlotsByColour {
 public:
  void Index(const std::vector<uint32_t>& colours) {
    sorted_.clear();
    for (size_t k = 0; k < colours.size(); ++k) sorted_.push_back({colours[k], int(k)});
    std::sort(sorted_.begin(), sorted_.end());
  }
  int Find(uint32_t colour) const {  // -1 when absent
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<uint32_t, int>{colour, -1});
    return at != sorted_.end() && at->first == colour ? at->second : -1;
  }

 private:
  std::vector<std::pair<uint32_t, int>> sorted_;
};

}  // namespace

TStagedFrame TBestQualityStage::Process(TPixelView source, const TGIFSubImage& reduced) {
  const int width = source.width, height = source.height;
  const bool first = shown_.Empty() || shown_.Width() != width || shown_.Height() != height;
  if (first) {
    shown_.Reset(width, height);
    drawn_.Reset(width, height);
  }
  const std::array<uint32_t, 256> colours = TableColours(reduced);
  const uint8_t* indices = reduced.Pixels.get();
  const TMutablePixelView shown = shown_.MutableView();
  const TMutablePixelView drawn = drawn_.MutableView();

  // A frame whose table holds every colour of its source is shown exactly.
  bool exact = true;
  for (int y = 0; y < height && exact; ++y) {
    const uint8_t* own = source.Row(y);
    const uint8_t* r = indices + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x)
      if (colours[r[x]] != Rgb(own + 3 * x)) { exact = false; break; }
  }
  // Each pixel's fate, and the rectangle of the pixels to draw.
  state_.resize(size_t(width) * size_t(height));
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* own = source.Row(y);
    const uint8_t* s = shown.Row(y);
    const uint8_t* d = drawn.Row(y);
    const uint8_t* r = indices + size_t(y) * size_t(width);
    uint8_t* state = state_.data() + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      const uint32_t chosen = colours[r[x]];
      uint8_t what = kDraw;
      if (!first) {
        const uint32_t before = Rgb(s + 3 * x);
        if ((!exact || before != Rgb(d + 3 * x)) && ColourDistance(own + 3 * x, d + 3 * x) <= kStillLevels)
          what = kStill;
        else if (chosen == before)
          what = kSame;
      }
      if (what == kStill && chosen == Rgb(s + 3 * x)) what = kSame;
      state[x] = what;
      if (what != kDraw) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = y;
    }
  }

  // The table: the entries the drawn pixels use, in their order.
  std::array<int, 256> slot;
  slot.fill(-1);
  frame_.colours.clear();
  bool any_kept = false;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* r = indices + size_t(y) * size_t(width);
    const uint8_t* state = state_.data() + size_t(y) * size_t(width);
    for (int x = x0; x <= x1; ++x) {
      if (state[x] != kDraw) {
        any_kept = true;
        continue;
      }
      if (slot[r[x]] < 0) {
        slot[r[x]] = int(frame_.colours.size());
        frame_.colours.push_back(colours[r[x]]);
      }
    }
  }
  // A full table leaves no room for a transparent entry: a pixel that keeps
  // its colour then draws it, and a still pixel whose shown colour is not in
  // the table draws the frame's colour instead.
  const bool transparent_room = frame_.colours.size() < 256;
  TSlotsByColour by_colour;
  by_colour.Index(frame_.colours);
  if (!transparent_room && any_kept) {
    for (int y = y0; y <= y1; ++y) {
      const uint8_t* s = shown.Row(y);
      uint8_t* state = state_.data() + size_t(y) * size_t(width);
      for (int x = x0; x <= x1; ++x)
        if (state[x] == kStill && by_colour.Find(Rgb(s + 3 * x)) < 0) state[x] = kDraw;
    }
  }

  if (y1 >= 0) {
    // The rectangle's indices. A kept pixel may be transparent or take the
    // entry of the colour shown; the LZW walk picks whichever codes shorter.
    const int transparent = int(frame_.colours.size());
    frame_.left = x0;
    frame_.top = y0;
    frame_.width = x1 - x0 + 1;
    frame_.height = y1 - y0 + 1;
    const size_t count = size_t(frame_.width) * size_t(frame_.height);
    frame_.pixels.resize(count);
    offered_count_.assign(count, 0);
    offered_.resize(count * 2);
    for (int y = 0; y < frame_.height; ++y) {
      const uint8_t* r = indices + size_t(y0 + y) * size_t(width) + x0;
      const uint8_t* s = shown.Row(y0 + y) + 3 * x0;
      const uint8_t* state = state_.data() + size_t(y0 + y) * size_t(width) + x0;
      uint8_t* out = frame_.pixels.data() + size_t(y) * size_t(frame_.width);
      for (int x = 0; x < frame_.width; ++x) {
        if (state[x] == kDraw) {
          out[x] = uint8_t(slot[r[x]]);
          continue;
        }
        const int as_shown = by_colour.Find(Rgb(s + 3 * x));
        const size_t i = size_t(y) * size_t(frame_.width) + size_t(x);
        if (transparent_room) {
          out[x] = uint8_t(transparent);
          if (as_shown >= 0) offered_[i * 2 + offered_count_[i]++] = uint8_t(as_shown);
        } else {
          out[x] = uint8_t(as_shown);  // present: the pixels without it are drawn
        }
      }
    }
    const bool with_transparent = transparent_room && any_kept;
    if (with_transparent) {
      const int entries = transparent + 1;
      int depth = 1;
      while ((1 << depth) < entries) ++depth;
      ChooseLzwIndices(frame_.pixels.data(), int64_t(count),
                       TLzwAlternatives{offered_count_.data(), offered_.data(), 2}, depth);
    }
    frame_.transparent_index = -1;
    if (with_transparent &&
        std::find(frame_.pixels.begin(), frame_.pixels.end(), uint8_t(transparent)) != frame_.pixels.end()) {
      frame_.colours.push_back(0);
      frame_.transparent_index = transparent;
    }
  }

  // What a viewer now sees, and the source colour each shown colour stands for.
  for (int y = 0; y < height; ++y) {
    const uint8_t* own = source.Row(y);
    uint8_t* s = shown.Row(y);
    uint8_t* d = drawn.Row(y);
    const uint8_t* r = indices + size_t(y) * size_t(width);
    const uint8_t* state = state_.data() + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      if (state[x] == kStill) continue;
      if (state[x] == kDraw) SetBgr(s + 3 * x, colours[r[x]]);
      std::memcpy(d + 3 * x, own + 3 * x, 3);
    }
  }
  if (y1 < 0) return {};
  return StagedRectFrame(frame_);
}
