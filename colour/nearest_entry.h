// The truly nearest entry of a palette of up to 256 colours, by squared
// distance in red, green and blue (the error a viewer's PSNR measures); among
// entries at equal distance the lowest index wins. A colour that is in the
// palette always finds its own entry.
//
// Two levels keep it fast: a cache keyed by the full 24-bit colour, and for
// each cube of 16 x 16 x 16 colours a list of the only entries that can be
// nearest to some colour inside it, built the first time the cube is asked.
// A cube's list is picked from the list of the 32 x 32 x 32 cube holding it,
// that one from the list of the 64 x 64 x 64 cube holding it, and only those
// from the whole palette, so that most lists are built from a few dozen
// entries instead of all of them.
//
// Thread rule: one search serves one thread; Find fills its caches.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace colour_detail {

// Entries with their colours side by side, so that the loops over them
// vectorise. The lists of the last level are padded to a multiple of
// kPadding with entries too far away to win, so that the search reads
// whole vectors.
struct TEntryList {
  uint8_t* Indices;
  int16_t* Reds;
  int16_t* Greens;
  int16_t* Blues;
};

struct TSearchLoops;

}  // namespace colour_detail

class TNearestEntrySearch {
 public:
  TNearestEntrySearch();
  TNearestEntrySearch(const TNearestEntrySearch&) = delete;
  TNearestEntrySearch& operator=(const TNearestEntrySearch&) = delete;

  // Takes a new palette (`count` colours, 0..256, each 0x00RRGGBB) and
  // forgets every answer of the previous one.
  void SetPalette(const uint32_t* colours, int32_t count);

  int32_t Count() const { return FCount; }
  uint32_t Colour(int32_t index) const { return FColours[index]; }

  // Index of the nearest entry (0 when the palette is empty).
  int32_t Find(uint8_t red, uint8_t green, uint8_t blue) {
    return FindColour(uint32_t(red) << 16 | uint32_t(green) << 8 | blue);
  }
  // The same for a colour given as 0x00RRGGBB.
  int32_t FindColour(uint32_t colour) {
    if (!FCacheReady) FillCache();
    uint32_t& slot = FCache[(colour * 0x9E3779B1u) >> (32 - kCacheBits)];
    if (slot >> 8 == colour) return int32_t(slot & 0xFF);
    const int32_t index = Search(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
    slot = colour << 8 | uint32_t(index);
    return index;
  }

  // The nearest entry of each of `count` pixels of `bgr` (3 bytes a pixel:
  // blue, green, red) into `indices`, as Find gives them: the cache is asked
  // for the whole row first and the colours it does not hold are searched
  // together, so that the row takes no branch a pixel on the cache.
  void FindRow(const uint8_t* bgr, int32_t count, uint8_t* indices);

  // The same without the full-colour cache, for callers that ask each
  // colour once.
  int32_t Search(uint8_t red, uint8_t green, uint8_t blue);
  // The nearest entry of each of `count` colours (0x00RRGGBB) into
  // `indices`, as Search gives them; quicker in bulk, above all where
  // neighbouring colours lie close together (a sorted list).
  void SearchAll(const uint32_t* colours, int32_t count, uint8_t* indices);

 private:
  // 64K answers (256 KiB, within the second-level cache): dithered HD
  // photos meet far more colours than a frame of 640 x 480; with 16K the
  // mapping of a 1080p photo took a quarter longer, with no gain on small
  // frames.
  static constexpr int kCacheBits = 16;
  // Cubes of 64, 32 and 16 colours a side; the search reads the last.
  static constexpr int kLevels = 3;
  static constexpr int kLevelShift[kLevels] = {6, 5, 4};
  static constexpr int32_t kPadding = 8;

  using TEntryList = colour_detail::TEntryList;
  // The cubes of one side, each with the list of the only entries that can
  // be nearest to some colour inside it, built when first asked.
  struct TLevel {
    void Allocate(int32_t cubes);
    void Forget(int32_t cubes);
    TEntryList ListAt(int32_t offset) const;

    // Start of each cube's list, -1 until built.
    std::unique_ptr<int32_t[]> Start;
    std::unique_ptr<uint16_t[]> Count;
    // Room for every cube to list every entry, so building never
    // allocates; pages that no list reaches are never touched.
    std::unique_ptr<uint8_t[]> Indices;
    std::unique_ptr<int16_t[]> Colours;  // reds, then greens, then blues
    size_t Plane = 0;
    int32_t Used = 0;
  };

  // Copies into `out` the entries of `from` (n of them, ascending) that can
  // be nearest to some colour of the cube of side `side` at (loR, loG, loB)
  // and gives their number.
  static int32_t PickCandidates(int32_t loR, int32_t loG, int32_t loB, int32_t side, const TEntryList& from,
                                int32_t n, const TEntryList& out);
  // Builds the list of the cube of `level` that holds the colour.
  void BuildCube(int32_t level, int32_t red, int32_t green, int32_t blue);
  static int32_t CubeOf(int32_t level, int32_t red, int32_t green, int32_t blue) {
    const int32_t shift = kLevelShift[level], bits = 8 - shift;
    return (red >> shift) << (2 * bits) | (green >> shift) << bits | (blue >> shift);
  }

  // The list of the last level's cube that holds the colour, built when
  // first asked, and its length with the padding.
  TEntryList ListFor(int32_t red, int32_t green, int32_t blue, int32_t& padded);
  friend struct colour_detail::TSearchLoops;

  int32_t FCount = 0;
  uint32_t FColours[256] = {};
  // Colour (0x00RRGGBB) << 8 | index; every slot starts as the answer for black, so
  // an untouched slot is a true answer too.
  // Made and filled by the first Find after SetPalette: callers that only
  // Search (the palette refinement, palette after palette) never pay for it.
  std::unique_ptr<uint32_t[]> FCache;
  bool FCacheReady = false;
  void FillCache();
  // FindRow's pixels missing from the cache: their places and colours.
  std::vector<int32_t> FMissedAt;
  std::vector<uint32_t> FMissed;
  std::vector<uint8_t> FMissedIndices;
  TLevel FLevels[kLevels];
  // The whole palette as a list, where the first level picks from.
  uint8_t FAllEntries[256] = {};
  int16_t FEntryReds[256] = {};
  int16_t FEntryGreens[256] = {};
  int16_t FEntryBlues[256] = {};
};
