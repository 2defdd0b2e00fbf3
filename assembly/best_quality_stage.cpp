#include "assembly/best_quality_stage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "gif/gif_sub_image.h"
#include "gif/lzw_choice.h"
#include "platform/stream.h"

namespace {

// What becomes of each pixel.
enum : uint8_t {
  kDraw = 0,  // shows the frame's colour, which differs from the one shown
  kSame = 1,  // the frame's colour is the one shown already
  kStill = 2  // keeps the colour shown, its source having stayed still (the
              // frame may have chosen the same colour or another)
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

// The bits of a table of `entries` colours.
int DepthOf(int entries) {
  int depth = 1;
  while ((1 << depth) < entries) ++depth;
  return depth;
}

// Whether the table holds every colour of the source (stops at the first miss).
bool ShowsExactly(TPixelView source, const uint8_t* indices, const std::array<uint32_t, 256>& colours) {
  for (int y = 0; y < source.height; ++y) {
    const uint8_t* own = source.Row(y);
    const uint8_t* r = indices + size_t(y) * size_t(source.width);
    for (int x = 0; x < source.width; ++x)
      if (colours[r[x]] != Rgb(own + 3 * x)) return false;
  }
  return true;
}

// Finds a colour's slot in a table of at most 256 colours: the first slot
// holding it, or -1. Open addressing, so a lookup costs a hash and a probe or
// two where a sorted search would take eight steps.
class TSlotsByColour {
 public:
  void Index(const std::vector<uint32_t>& colours) {
    slots_.fill(-1);
    for (size_t k = 0; k < colours.size(); ++k) {
      uint32_t h = Hash(colours[k]);
      while (slots_[h] >= 0 && keys_[h] != colours[k]) h = (h + 1) & kMask;
      if (slots_[h] >= 0) continue;  // an earlier slot holds the colour already
      keys_[h] = colours[k];
      slots_[h] = int16_t(k);
    }
  }
  int Find(uint32_t colour) const {
    for (uint32_t h = Hash(colour);; h = (h + 1) & kMask) {
      if (slots_[h] < 0) return -1;
      if (keys_[h] == colour) return slots_[h];
    }
  }

 private:
  static constexpr uint32_t kSize = 1024;  // at least four times the largest table
  static constexpr uint32_t kMask = kSize - 1;
  static uint32_t Hash(uint32_t colour) { return (colour * 2654435761u) >> 22; }
  std::array<uint32_t, kSize> keys_;
  std::array<int16_t, kSize> slots_;
};

}  // namespace

TStagedFrame TBestQualityStage::Process(TPixelView source, std::unique_ptr<TGIFSubImage> reduced, bool code) {
  const int width = source.width, height = source.height;
  const bool first = shown_.Empty() || shown_.Width() != width || shown_.Height() != height;
  if (first) {
    shown_.Reset(width, height);
    drawn_.Reset(width, height);
  }
  const std::array<uint32_t, 256> colours = TableColours(*reduced);
  uint8_t* indices = reduced->Pixels.get();
  const TMutablePixelView shown = shown_.MutableView();
  const TMutablePixelView drawn = drawn_.MutableView();
  const bool exact = !first && ShowsExactly(source, indices, colours);

  // Each pixel's fate, the rectangle of the pixels to draw and the table (the
  // entries the drawn pixels use, in their order), while what a viewer sees and
  // the source colour each shown colour stands for are brought up to date.
  // A pixel's shown colour is read before it is written, and a kept pixel's
  // shown colour is left as it was for the walk over the rectangle.
  state_.resize(size_t(width) * size_t(height));
  std::array<int16_t, 256> slot;
  slot.fill(-1);
  colours_.clear();
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* own = source.Row(y);
    uint8_t* s = shown.Row(y);
    uint8_t* d = drawn.Row(y);
    const uint8_t* r = indices + size_t(y) * size_t(width);
    uint8_t* state = state_.data() + size_t(y) * size_t(width);
    int row_first = width, row_last = -1;
    // A drawn pixel: its shown colour, its entry in the table, the row's span.
    const auto draw = [&](int x, uint32_t chosen) {
      SetBgr(s + 3 * x, chosen);
      if (slot[r[x]] < 0) {
        slot[r[x]] = int16_t(colours_.size());
        colours_.push_back(chosen);
      }
      row_first = std::min(row_first, x);
      row_last = x;
    };
    if (first) {
      // Every pixel is drawn over the empty screen.
      std::memset(state, kDraw, size_t(width));
      std::memcpy(d, own, size_t(width) * 3);
      for (int x = 0; x < width; ++x) draw(x, colours[r[x]]);
    } else if (!exact) {
      // Every pixel whose source stayed within kStillLevels is kept, whatever
      // the frame chose. Runs of pixels whose source has not changed at all go
      // eight at a time: nothing of theirs is written, so whether the frame
      // chose their shown colour again need not be read.
      for (int x = 0; x < width; ++x) {
        if (x + 8 <= width && std::memcmp(own + 3 * x, d + 3 * x, 24) == 0) {
          std::memset(state + x, kStill, 8);
          x += 7;
          continue;
        }
        const uint32_t chosen = colours[r[x]];
        const bool still = ColourDistance(own + 3 * x, d + 3 * x) <= kStillLevels;
        if (chosen == Rgb(s + 3 * x)) {
          state[x] = kSame;
          std::memcpy(d + 3 * x, own + 3 * x, 3);
          continue;
        }
        if (still) {
          state[x] = kStill;
          continue;
        }
        std::memcpy(d + 3 * x, own + 3 * x, 3);
        state[x] = kDraw;
        draw(x, chosen);
      }
    } else {
      for (int x = 0; x < width; ++x) {
        const uint32_t chosen = colours[r[x]];
        const uint32_t before = Rgb(s + 3 * x);
        uint8_t what = kDraw;
        if (chosen == before)
          what = kSame;
        else if ((!exact || before != Rgb(d + 3 * x)) && ColourDistance(own + 3 * x, d + 3 * x) <= kStillLevels)
          what = kStill;
        state[x] = what;
        if (what == kStill) continue;
        std::memcpy(d + 3 * x, own + 3 * x, 3);
        if (what == kSame) continue;
        draw(x, chosen);
      }
    }
    if (row_last < 0) continue;
    x0 = std::min(x0, row_first);
    x1 = std::max(x1, row_last);
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (y1 < 0) return {};

  TSlotsByColour by_colour;
  by_colour.Index(colours_);
  // A full table leaves no room for a transparent entry: a pixel that keeps
  // its colour then draws it, and a still pixel whose shown colour is not in
  // the table draws the frame's colour instead (every index has a slot then).
  const bool transparent_room = colours_.size() < 256;
  if (!transparent_room) {
    for (int y = y0; y <= y1; ++y) {
      const uint8_t* own = source.Row(y);
      uint8_t* s = shown.Row(y);
      uint8_t* d = drawn.Row(y);
      const uint8_t* r = indices + size_t(y) * size_t(width);
      uint8_t* state = state_.data() + size_t(y) * size_t(width);
      for (int x = x0; x <= x1; ++x) {
        const uint32_t shown_colour = Rgb(s + 3 * x);
        if (state[x] != kStill || colours[r[x]] == shown_colour || by_colour.Find(shown_colour) >= 0) continue;
        state[x] = kDraw;
        SetBgr(s + 3 * x, colours[r[x]]);
        std::memcpy(d + 3 * x, own + 3 * x, 3);
      }
    }
  }

  // The rectangle's indices, written over the frame's own rows from their
  // start: each goes to a place at or before the one it is read from. A kept
  // pixel may be transparent or take the entry of the colour shown; the LZW
  // walk, which follows a few rows behind from the first kept pixel on, picks
  // whichever codes shorter.
  const int transparent = int(colours_.size());
  const int rect_width = x1 - x0 + 1, rect_height = y1 - y0 + 1;
  const size_t count = size_t(rect_width) * size_t(rect_height);
  offered_count_.resize(count);
  offered_.resize(count * 2);
  const TLzwAlternatives offers{offered_count_.data(), offered_.data(), 2};
  std::optional<TLzwIndexChooser> chooser;
  // Coded as chosen, the indices need no walk of their own: the chooser then
  // starts at once, at the depth of the table with the transparent entry.
  std::unique_ptr<TMemoryStream> image_data;
  const int coded_depth = DepthOf(transparent_room ? transparent + 1 : transparent);
  if (code) {
    image_data = std::make_unique<TMemoryStream>();
    chooser.emplace(indices, int64_t(count), offers, coded_depth, image_data.get());
  }
  uint32_t last_colour = ~0u;  // no colour: Rgb gives 24 bits
  int last_slot = -1;
  for (int y = 0; y < rect_height; ++y) {
    const uint8_t* r = indices + size_t(y0 + y) * size_t(width) + x0;
    const uint8_t* s = shown.Row(y0 + y) + 3 * x0;
    const uint8_t* state = state_.data() + size_t(y0 + y) * size_t(width) + x0;
    const size_t at = size_t(y) * size_t(rect_width);
    uint8_t* out = indices + at;
    uint8_t* offered_count = offered_count_.data() + at;
    uint8_t* offered = offered_.data() + at * 2;
    for (int x = 0; x < rect_width; ++x) {
      offered_count[x] = 0;
      if (state[x] == kDraw) {
        out[x] = uint8_t(slot[r[x]]);
        continue;
      }
      // Kept pixels side by side often show one colour: the last answer is reused.
      const uint32_t colour = Rgb(s + 3 * x);
      if (colour != last_colour) last_colour = colour, last_slot = by_colour.Find(colour);
      const int as_shown = last_slot;
      if (!transparent_room) {
        out[x] = uint8_t(as_shown);  // present: the pixels without it are drawn
        continue;
      }
      out[x] = uint8_t(transparent);
      if (as_shown >= 0) {
        offered[2 * x] = uint8_t(as_shown);
        offered_count[x] = 1;
      }
      if (!chooser) chooser.emplace(indices, int64_t(count), offers, DepthOf(transparent + 1));
    }
    if (chooser) chooser->Ready(int64_t(at) + rect_width);
  }
  int transparent_index = -1;
  if (transparent_room && chooser && std::memchr(indices, transparent, count) != nullptr) {
    colours_.push_back(0);
    transparent_index = transparent;
  }
  // Without a transparent pixel left the table may need a bit less than the
  // coding assumed; the frame is then coded anew by whoever writes it.
  const auto code_size = [](int depth) { return std::max(depth, 2); };
  if (image_data && code_size(DepthOf(int(colours_.size()))) != code_size(coded_depth)) image_data.reset();

  // The reduced frame becomes the stored one: its rows now hold the
  // rectangle's indices, its table the rectangle's colours.
  TGIFSubImage& frame = *reduced;
  frame.Descriptor.ImageLeft = uint16_t(x0);
  frame.Descriptor.ImageTop = uint16_t(y0);
  frame.Descriptor.ImageWidth = uint16_t(rect_width);
  frame.Descriptor.ImageHeight = uint16_t(rect_height);
  // A rectangle much smaller than the frame gets rows of its own size, since
  // the window keeps every frame of its animation.
  if (int64_t(count) * 2 <= frame.PixelsSize) {
    std::unique_ptr<uint8_t[]> rows(new uint8_t[count]);  // every byte is copied below
    std::memcpy(rows.get(), indices, count);
    frame.Pixels = std::move(rows);
  }
  frame.PixelsSize = int64_t(count);
  TGIFColorMap& table = *frame.LocalColorMap;
  table.EmptyMap();
  table.Reserve(int(colours_.size()));
  for (uint32_t c : colours_) table.AppendColor(RGB(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
  TStagedFrame staged;
  staged.frame = std::move(reduced);
  staged.transparent_index = transparent_index;
  staged.keep = true;
  staged.image_data = std::move(image_data);
  return staged;
}
