/*
 * Tests the octree colour quantizer by turning RGB test pixels into BGR bytes, feeding them
 * through AddPixels and reading back the colour table. The table is checked in three ways: against
 * hand-worked small cases, against settings the quantizer must refuse, and against
 * ReferenceOctree. ReferenceOctree is a node-per-allocation tree that follows the same merge rule.
 * After each inserted pixel, while there are more leaves than allowed, it folds the newest
 * non-leaf node at the deepest level that still has one. Leaf colours are read out in child-index
 * order, and each is its sums divided by its count, truncated.
 */
#include "colour/octree_quantizer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gif_exception.h"

#include "test_pictures.h"

namespace {

// Writes each colour as blue, green, red, three bytes per pixel, which is the order AddPixels
// reads.
std::vector<uint8_t> Bgr(const std::vector<Rgb>& colors) {
  std::vector<uint8_t> bgr;
  for (const Rgb& c : colors) bgr.insert(bgr.end(), {c[2], c[1], c[0]});
  return bgr;
}

std::vector<Rgb> Table(const TColorQuantizer& quantizer) {
  // A negative leaf count is clamped to zero, so the buffer still has room for the sentinel entry.
  const size_t leaves = size_t(std::max(quantizer.LeafCount(), 0));
  std::vector<TRGBQuad> quads(leaves + 1);
  // The extra entry after the last leaf acts as a sentinel: ReadColorTable must write exactly
  // LeafCount entries.
  quads[leaves].rgbReserved = 77;  // must stay untouched
  quantizer.ReadColorTable(quads.data());
  EXPECT_EQ(quads.back().rgbReserved, 77) << "wrote past the leaf count";
  std::vector<Rgb> colors;
  for (int i = 0; i < quantizer.LeafCount(); ++i) {
    // Every entry that is written must leave its reserved byte at zero.
    EXPECT_EQ(quads[i].rgbReserved, 0);
    colors.push_back({quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue});
  }
  return colors;
}

// Each call uses a fresh quantizer, and the leaf count must never exceed maxColors after all
// pixels are added.
std::vector<Rgb> Quantize(int maxColors, int colorBits, const std::vector<Rgb>& pixels) {
  TColorQuantizer quantizer(maxColors, colorBits);
  const std::vector<uint8_t> bgr = Bgr(pixels);
  quantizer.AddPixels(bgr.data(), int32_t(pixels.size()));
  EXPECT_LE(quantizer.LeafCount(), maxColors);
  return Table(quantizer);
}

TEST(ColorQuantizer, SmallCasesGiveKnownTables) {
  struct Case {
    const char* what;
    int maxColors;
    std::vector<Rgb> pixels;
    std::vector<Rgb> table;
  };
  const Case cases[] = {
      {"exact colours in interleaved-key order", 256,
       {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}},
       {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}}},
      // The third pixel makes three leaves: white's single-child chain is
      // folded first (no leaf saved), then the level-7 node of black and
      // (0,0,1), averaging to black.
      {"newest deepest node merged first", 2,
       {{0, 0, 0}, {255, 255, 255}, {0, 0, 1}},
       {{0, 0, 0}, {255, 255, 255}}},
      {"averages truncate", 1, {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}}},
      {"averages weigh pixel counts", 1,
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {200, 100, 7}},
       {{50, 25, 1}}},
      {"empty picture", 8, {}, {}},
  };
  // These cases run at 8 colour bits, so leaves sit at full depth and equal colours share a leaf.
  for (const Case& c : cases) EXPECT_EQ(Quantize(c.maxColors, 8, c.pixels), c.table) << c.what;
}

TEST(ColorQuantizer, ShallowLeavesHoldAllColoursOfTheirBranch) {
  // Colour bits 1: one leaf per top-bit octant.
  EXPECT_EQ(Quantize(8, 1, {{0, 0, 0}, {127, 127, 127}, {128, 0, 0}, {255, 2, 4}}),
            (std::vector<Rgb>{{63, 63, 63}, {191, 1, 2}}));
}

TEST(ColorQuantizer, RefusesSettingsOutsideItsTables) {
  // Zero or 257 colours, and zero or nine bits, must all throw GIFException.
  for (auto [colors, bits] : {std::pair{0, 8}, {257, 8}, {256, 0}, {256, 9}})
    EXPECT_THROW(TColorQuantizer(colors, bits), GIFException) << colors << " " << bits;
}

// The tree built the plain way, one heap node at a time, to check the
// quantizer's node pool and its shortcut for runs of equal pixels.
struct ReferenceOctree {
  struct Node {
    bool leaf = false;
    int64_t count = 0, r = 0, g = 0, b = 0;
    Node* next = nullptr;
    Node* child[8] = {};
  };
  Node* root = nullptr;
  Node* reducible[8] = {};
  // reducible[level] chains the non-leaf nodes of each level through next, newest first. leaves
  // counts the current leaf nodes.
  int leaves = 0, maxColors, bits;
  ReferenceOctree(int m, int c) : maxColors(m), bits(c) {}
  ~ReferenceOctree() { Free(root); }
  static void Free(Node* n) {
    if (!n) return;
    for (int i = 7; i >= 0; --i) Free(n->child[i]);
    delete n;
  }
  // A missing node is created on the way down. At depth bits it becomes a leaf; otherwise it is
  // pushed onto its level's reducible list. A leaf only accumulates the count and the channel
  // sums.
  void Insert(Node*& slot, int r, int g, int b, int level) {
    if (!slot) {
      slot = new Node;
      if (level == bits) {
        slot->leaf = true;
        ++leaves;
      } else {
        slot->next = reducible[level];
        reducible[level] = slot;
      }
    }
    if (slot->leaf) {
      ++slot->count;
      slot->r += r;
      slot->g += g;
      slot->b += b;
      return;
    }
    const int shift = 7 - level;
    // The child index takes bit (7 - level) of red, green and blue as bits 2, 1 and 0. For
    // example, (255,0,0) at level 0 goes to child 4.
    Insert(slot->child[((r >> shift) & 1) << 2 | ((g >> shift) & 1) << 1 | ((b >> shift) & 1)],
           r, g, b, level + 1);
  }
  void Merge() {
    // The search starts at the deepest non-leaf level and climbs, but stops at level 0 without
    // checking it. Since deeper lists are emptied first, the children being folded are already
    // leaves.
    int level = bits - 1;
    while (level > 0 && !reducible[level]) --level;
    Node* n = reducible[level];
    reducible[level] = n->next;
    int children = 0;
    for (Node*& c : n->child)
      if (c) {
        n->r += c->r;
        n->g += c->g;
        n->b += c->b;
        n->count += c->count;
        Free(c);
        c = nullptr;
        ++children;
      }
    n->leaf = true;
    // The node replaces its children as a single leaf, so three children drop the count by two. A
    // single child saves nothing.
    leaves -= children - 1;
  }
  void Add(const Rgb& c) {
    Insert(root, c[0], c[1], c[2], 0);
    while (leaves > maxColors) Merge();
  }
  void Collect(const Node* n, std::vector<Rgb>& out) const {
    if (!n) return;
    if (n->leaf) {
      // Integer division truncates each average, matching the quantizer's table.
      out.push_back({uint8_t(n->r / n->count), uint8_t(n->g / n->count), uint8_t(n->b / n->count)});
      return;
    }
    for (const Node* c : n->child) Collect(c, out);
  }
};

TEST(ColorQuantizer, AgreesWithAPlainTreeOnLargerPictures) {
  const std::vector<Rgb> natural = NaturalColors(64, 48, 5);
  // Runs of repeated colours from a small set, to exercise the shortcut.
  std::vector<Rgb> runs;
  TestRandom random(9);
  std::vector<Rgb> set;
  for (int i = 0; i < 300; ++i) set.push_back({random.Byte(), random.Byte(), random.Byte()});
  while (runs.size() < 4000) {
    const Rgb c = set[random.Next() % set.size()];
    // Each run repeats one colour from the set 1 to 5 times.
    runs.insert(runs.end(), 1 + random.Next() % 5, c);
  }
  for (const std::vector<Rgb>* picture : {&natural, static_cast<const std::vector<Rgb>*>(&runs)})
    for (auto [maxColors, bits] : {std::pair{256, 8}, {16, 8}, {2, 8}, {1, 8}, {64, 4}}) {
      ReferenceOctree reference(maxColors, bits);
      for (const Rgb& c : *picture) reference.Add(c);
      std::vector<Rgb> expected;
      reference.Collect(reference.root, expected);
      // The tables must agree exactly, in order as well as in colours.
      EXPECT_EQ(Quantize(maxColors, bits, *picture), expected)
          << (picture == &natural ? "natural" : "runs") << " " << maxColors << " " << bits;
    }
}

}  // namespace
