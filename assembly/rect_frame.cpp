#include "assembly/rect_frame.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gif/lzw_choice.h"

namespace {

uint32_t ShownColour(const uint8_t* bgr) {
  return (uint32_t{bgr[2]} << 16) | (uint32_t{bgr[1]} << 8) | bgr[0];
}

int SquaredDistance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

// Frees one of 256 used entries: the least used one is mapped onto the entry
// nearest in colour.
void FreeOneEntry(const std::array<int64_t, 256>& uses, const std::array<uint32_t, 256>& colours,
                  std::array<int, 256>& map) {
  int rare = 0;
  for (int k = 1; k < 256; ++k)
    if (uses[k] < uses[rare]) rare = k;
  int nearest = rare == 0 ? 1 : 0;
  for (int k = 0; k < 256; ++k) {
    if (k != rare && SquaredDistance(colours[k], colours[rare]) <
                         SquaredDistance(colours[nearest], colours[rare]))
      nearest = k;
  }
  map[rare] = nearest;
}

// For each table entry, the entries nearest to it in colour, nearest first.
constexpr int kNeighbours = 8;
struct TNeighbours {
  std::array<uint8_t, 256> count{};
  std::array<std::array<uint8_t, kNeighbours>, 256> entries{};
};

void FindNeighbours(const std::vector<uint32_t>& colours, TNeighbours& out) {
  const int n = int(colours.size());
  for (int i = 0; i < n; ++i) {
    std::array<std::pair<int, int>, 256> by_distance;
    int found = 0;
    for (int j = 0; j < n; ++j)
      if (j != i) by_distance[size_t(found++)] = {SquaredDistance(colours[size_t(i)], colours[size_t(j)]), j};
    const int kept = std::min(found, kNeighbours);
    std::partial_sort(by_distance.begin(), by_distance.begin() + kept, by_distance.begin() + found);
    out.count[size_t(i)] = uint8_t(kept);
    for (int k = 0; k < kept; ++k) out.entries[size_t(i)][size_t(k)] = uint8_t(by_distance[size_t(k)].second);
  }
}

constexpr int kOffered = 4;  // alternatives offered per pixel

// The slot of each colour of a frame's table, to find a colour's entry.
class TColourSlots {
 public:
  void Index(const std::vector<uint32_t>& colours) {
    sorted_.clear();
    for (size_t k = 0; k < colours.size(); ++k) sorted_.push_back({colours[k], int(k)});
    std::sort(sorted_.begin(), sorted_.end());
  }
  // The slot of `colour`, or -1.
  int Find(uint32_t colour) const {
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<uint32_t, int>{colour, -1});
    return at != sorted_.end() && at->first == colour ? at->second : -1;
  }

 private:
  std::vector<std::pair<uint32_t, int>> sorted_;
};

}  // namespace

bool MaySkip(uint32_t other, uint32_t reduced, uint32_t own, double slack) {
  if (reduced == own) return other == own;
  return std::sqrt(double(SquaredDistance(other, own))) <=
         std::sqrt(double(SquaredDistance(reduced, own))) + slack;
}

void MakeRectFrame(TPixelView reduced, int left, int top, TFrameChange* change,
                   TMutablePixelView shown, TRectFrame& out, const TSkipRule* skip) {
  std::array<uint32_t, 256> colours{};
  for (int k = 0; k < reduced.palette_size && k < 256; ++k) colours[k] = reduced.palette[k];

  // What each pixel may be, in out.pixels for now: kLeft (the canvas shows through),
  // kDrawn, or kEither. The frame is cropped to the pixels that must be drawn.
  enum : uint8_t { kLeft = 0, kDrawn = 1, kEither = 2 };
  const int width = reduced.width, height = reduced.height;
  out.pixels.resize(size_t(width) * size_t(height));
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* r = reduced.Row(y);
    const uint8_t* s = shown.Row(top + y) + 3 * left;
    const uint8_t* own = skip ? skip->source.Row(top + y) + 3 * left : nullptr;
    uint8_t* d = out.pixels.data() + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      uint8_t what = kDrawn;
      if (change) {
        const uint32_t before = ShownColour(s + 3 * x);
        if (!change->Changed(x, y))
          what = kLeft;
        else if (colours[r[x]] == before)
          what = skip ? kEither : kLeft;
        else if (skip && MaySkip(before, colours[r[x]], ShownColour(own + 3 * x), skip->slack))
          what = kEither;
      }
      d[x] = what;
      if (what != kDrawn) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = y;
    }
  }
  if (y1 < 0) {
    if (change) {
      // Nothing drawn: only pixels whose reduced colour is already shown stay marked.
      for (int y = 0; y < height; ++y) {
        const uint8_t* r = reduced.Row(y);
        const uint8_t* s = shown.Row(top + y) + 3 * left;
        uint8_t* m = change->changed.data() + size_t(y) * size_t(change->width);
        for (int x = 0; x < width; ++x)
          if (colours[r[x]] != ShownColour(s + 3 * x)) m[x] = 0;
      }
    }
    out.left = out.top = out.width = out.height = 0;
    out.pixels.clear();
    out.colours.clear();
    out.transparent_index = -1;
    return;
  }

  // How often each entry is used inside the crop, and whether any pixel there
  // must or may show the canvas.
  std::array<int64_t, 256> uses{};
  bool must_hide = false, may_hide = false;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* r = reduced.Row(y);
    const uint8_t* d = out.pixels.data() + size_t(y) * size_t(width);
    for (int x = x0; x <= x1; ++x) {
      if (d[x] == kLeft) {
        must_hide = true;
        continue;
      }
      may_hide = may_hide || d[x] == kEither;
      ++uses[r[x]];
    }
  }

  // The compact table: used entries in order, then the transparent one. A full
  // table makes room for transparency only when some pixel must show the canvas;
  // otherwise every pixel is drawn.
  std::array<int, 256> map;
  for (int k = 0; k < 256; ++k) map[k] = k;
  int used = 0;
  for (int k = 0; k < 256; ++k) used += uses[k] > 0;
  if (used == 256 && must_hide) FreeOneEntry(uses, colours, map);
  const bool with_transparent = must_hide || (may_hide && used < 256);
  std::array<int, 256> slot;
  slot.fill(-1);
  out.colours.clear();
  for (int k = 0; k < 256; ++k) {
    if (uses[k] > 0 && map[k] == k) {
      slot[k] = int(out.colours.size());
      out.colours.push_back(colours[k]);
    }
  }
  for (int k = 0; k < 256; ++k)
    if (uses[k] > 0) slot[k] = slot[map[k]];

  // Crop to the drawn pixels and write the indices. With a skip rule each pixel
  // is offered what else it may take: where it may be left to the canvas, the
  // transparent index and the entry of the colour shown there (drawing that
  // changes nothing); and the table's colours near its own that lie no farther
  // from the pixel's colour than the rule allows. The LZW walk settles them.
  const int transparent = int(out.colours.size());
  out.left = left + x0;
  out.top = top + y0;
  out.width = x1 - x0 + 1;
  out.height = y1 - y0 + 1;
  const size_t count = size_t(out.width) * size_t(out.height);
  std::vector<uint8_t> offered_count(skip ? count : 0, 0);
  std::vector<uint8_t> offered(skip ? count * kOffered : 0);
  TNeighbours neighbours;
  TColourSlots slots;
  if (skip) {
    FindNeighbours(out.colours, neighbours);
    slots.Index(out.colours);
  }
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* r = reduced.Row(y0 + y) + x0;
    const uint8_t* flag = out.pixels.data() + size_t(y0 + y) * size_t(width) + x0;
    uint8_t* d = out.pixels.data() + size_t(y) * size_t(out.width);  // never ahead of flag
    const uint8_t* own = skip ? skip->source.Row(out.top + y) + 3 * out.left : nullptr;
    for (int x = 0; x < out.width; ++x) {
      const uint8_t what = flag[x];
      d[x] = what == kLeft ? uint8_t(transparent) : uint8_t(slot[r[x]]);
      if (!skip) continue;
      const size_t i = size_t(y) * size_t(out.width) + size_t(x);
      uint8_t* o = offered.data() + i * kOffered;
      int n = 0;
      if (what != kDrawn) {
        const int as_shown = slots.Find(ShownColour(shown.Row(out.top + y) + 3 * (out.left + x)));
        if (as_shown >= 0 && as_shown != d[x]) o[n++] = uint8_t(as_shown);
      }
      if (what == kLeft) {
        offered_count[i] = uint8_t(n);
        continue;
      }
      if (what == kEither && with_transparent) o[n++] = uint8_t(transparent);
      const uint32_t mine = out.colours[d[x]];
      const uint32_t colour = ShownColour(own + 3 * x);
      for (int k = 0; k < neighbours.count[d[x]] && n < kOffered; ++k) {
        const uint8_t other = neighbours.entries[d[x]][k];
        if (MaySkip(out.colours[other], mine, colour, skip->palette_slack)) o[n++] = other;
      }
      offered_count[i] = uint8_t(n);
    }
  }
  out.pixels.resize(count);
  if (skip) {
    const int entries = int(out.colours.size()) + (with_transparent ? 1 : 0);
    int depth = 1;
    while ((1 << depth) < entries) ++depth;
    ChooseLzwIndices(out.pixels.data(), int64_t(count),
                     TLzwAlternatives{offered_count.data(), offered.data(), kOffered}, depth);
  }

  // Show the drawn colours; unmark changed pixels that still show an older one.
  bool any_hidden = false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* r = reduced.Row(y);
    uint8_t* s = shown.Row(top + y) + 3 * left;
    uint8_t* m = change ? change->changed.data() + size_t(y) * size_t(change->width) : nullptr;
    const bool in_rows = y >= y0 && y <= y1;
    const uint8_t* d = in_rows ? out.pixels.data() + size_t(y - y0) * size_t(out.width) : nullptr;
    for (int x = 0; x < width; ++x) {
      const bool inside = in_rows && x >= x0 && x <= x1;
      const uint32_t before = ShownColour(s + 3 * x);
      uint32_t now = before;
      if (inside && d[x - x0] != transparent) {
        now = out.colours[size_t(d[x - x0])];
        s[3 * x] = uint8_t(now);
        s[3 * x + 1] = uint8_t(now >> 8);
        s[3 * x + 2] = uint8_t(now >> 16);
      } else {
        any_hidden = any_hidden || inside;
      }
      if (m && m[x] && now == before && now != colours[r[x]]) m[x] = 0;
    }
  }
  out.transparent_index = -1;
  if (any_hidden) {
    out.colours.push_back(0);
    out.transparent_index = transparent;
  }
}
