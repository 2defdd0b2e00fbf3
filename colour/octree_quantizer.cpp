/*
 * Builds a palette of at most FMaxColors colours with an octree. Each pixel descends one level per
 * bit of its channels, from the top bit down, to a leaf at depth FColorBits that sums its pixels.
 * Whenever leaves outnumber the limit, the newest inner node of the deepest level that has one is
 * folded into a leaf. Nodes come from chunks of 256 and a free list threaded through
 * NextReducible, the same link that chains each level's reducible nodes. ReadColorTable then
 * writes each leaf's average colour in tree order, and FreeTree drops every node at once.
 */
#include "colour/octree_quantizer.h"

#include "colour/dib.h"
#include "platform/gif_exception.h"

namespace {
constexpr int32_t kNodesPerChunk = 256;
}

TColorQuantizer::TColorQuantizer(int32_t maxColors, int32_t colorBits)
    : FMaxColors(maxColors), FColorBits(colorBits) {
  // colorBits sets the leaf depth, and InsertColor reads bit 7 - level of each channel, so the
  // depth cannot exceed the 8 bits of a channel.
  if (maxColors < 1 || maxColors > 256 || colorBits < 1 || colorBits > 8)
    throw GIFException("Invalid quantizer settings");
}

TColorQuantizer::~TColorQuantizer() { FreeTree(); }

TOctreeNode* TColorQuantizer::NewNode(int32_t level) {
  TOctreeNode* node;
  // Released nodes are reused before new ones are taken, and are reset so that no sums or children
  // carry over.
  if (FFreeNodes) {
    node = FFreeNodes;
    FFreeNodes = node->NextReducible;
    *node = TOctreeNode();
  } else {
    // A chunk's array is not moved when the vector grows, so node pointers stay valid until
    // FreeTree.
    if (FNodeChunks.empty() || FChunkUsed == kNodesPerChunk) {
      FNodeChunks.push_back(std::make_unique<TOctreeNode[]>(kNodesPerChunk));
      FChunkUsed = 0;
    }
    node = &FNodeChunks.back()[FChunkUsed++];
  }
  if (level == FColorBits) {
    node->Leaf = true;
    ++FLeafCount;
  } else {
    // Inner nodes go to the front of their level's list, which is why MergeDeepestNode folds the
    // newest first.
    node->NextReducible = FReducibleNodes[level];
    FReducibleNodes[level] = node;
  }
  return node;
}

void TColorQuantizer::ReleaseNode(TOctreeNode* node) {
  node->NextReducible = FFreeNodes;
  FFreeNodes = node;
}

TOctreeNode* TColorQuantizer::InsertColor(uint8_t red, uint8_t green, uint8_t blue) {
  TOctreeNode** slot = &FTree;
  for (int32_t level = 0;; ++level) {
    TOctreeNode* node = *slot;
    if (!node) {
      node = NewNode(level);
      *slot = node;
    }
    // After a fold a leaf can sit above depth FColorBits, and every colour under it is summed
    // there.
    if (node->Leaf) {
      ++node->PixelCount;
      node->RedSum += red;
      node->GreenSum += green;
      node->BlueSum += blue;
      return node;
    }
    // At level 0, red 200, green 100 and blue 130 have top bits 1, 0 and 1, giving child 5.
    const int32_t shift = 7 - level;
    const int32_t index = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) |
                          ((blue >> shift) & 1);
    slot = &node->Children[index];
  }
}

// Folds the newest inner node of the deepest level that has one into a leaf.
// All its children are leaves, because no deeper inner node exists.
void TColorQuantizer::MergeDeepestNode() {
  int32_t level = FColorBits - 1;
  while (level > 0 && !FReducibleNodes[level]) --level;
  TOctreeNode* node = FReducibleNodes[level];
  if (!node) return;  // the root is already a leaf: nothing left to fold
  FReducibleNodes[level] = node->NextReducible;
  node->NextReducible = nullptr;

  int64_t red = 0, green = 0, blue = 0;
  int32_t children = 0;
  for (TOctreeNode*& child : node->Children) {
    if (!child) continue;
    red += child->RedSum;
    green += child->GreenSum;
    blue += child->BlueSum;
    node->PixelCount += child->PixelCount;
    ReleaseNode(child);
    child = nullptr;
    ++children;
  }
  node->Leaf = true;
  node->RedSum = red;
  node->GreenSum = green;
  node->BlueSum = blue;
  // Folding n children into one leaf removes n leaves and adds one: three children lower the count
  // by two.
  FLeafCount -= children - 1;
}

void TColorQuantizer::AddPixels(const uint8_t* bgr, int32_t count) {
  // Pixels that land in the previous pixel's leaf are summed in registers and
  // added to the leaf when the colour changes: adding into the leaf each
  // time would make every pixel wait for the previous one's store.
  TOctreeNode* leaf = FLastLeaf;
  uint32_t last = FLastColor;
  int64_t pending = 0, red_sum = 0, green_sum = 0, blue_sum = 0;
  for (const uint8_t* end = bgr + 3 * static_cast<ptrdiff_t>(count); bgr != end; bgr += 3) {
    const uint8_t blue = bgr[0], green = bgr[1], red = bgr[2];
    const uint32_t color = uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16;
    if (color == last && leaf) {
      ++pending;
      red_sum += red;
      green_sum += green;
      blue_sum += blue;
      continue;
    }
    if (pending > 0) {
      leaf->PixelCount += pending;
      leaf->RedSum += red_sum;
      leaf->GreenSum += green_sum;
      leaf->BlueSum += blue_sum;
      pending = red_sum = green_sum = blue_sum = 0;
    }
    last = color;
    leaf = InsertColor(red, green, blue);
    // A fold may release the leaf just returned, so it is dropped and the next pixel of that
    // colour is inserted afresh.
    while (FLeafCount > FMaxColors) {
      MergeDeepestNode();
      leaf = nullptr;
    }
  }
  if (pending > 0) {
    leaf->PixelCount += pending;
    leaf->RedSum += red_sum;
    leaf->GreenSum += green_sum;
    leaf->BlueSum += blue_sum;
  }
  // Kept across calls so that a run going on into the next row still joins its leaf.
  FLastLeaf = leaf;
  FLastColor = last;
}

bool TColorQuantizer::AddPicture(TDIB& reader) {
  const int32_t width = reader.Width();
  const int32_t height = reader.Height();
  for (int32_t row = 0; row < height; ++row)
    AddPixels(static_cast<const uint8_t*>(reader.RowAddress(row)), width);
  return true;
}

// Children are visited in index order, and the table needs one entry per leaf, at most FMaxColors
// once AddPixels has returned.
void TColorQuantizer::CollectLeafColors(const TOctreeNode* node, TRGBQuad*& out) const {
  if (node->Leaf) {
    TRGBQuad& quad = *out++;
    if (node->PixelCount > 0) {
      quad.rgbRed = uint8_t(node->RedSum / node->PixelCount);
      quad.rgbGreen = uint8_t(node->GreenSum / node->PixelCount);
      quad.rgbBlue = uint8_t(node->BlueSum / node->PixelCount);
    } else {
      quad.rgbRed = quad.rgbGreen = quad.rgbBlue = 0;
    }
    quad.rgbReserved = 0;
    return;
  }
  for (const TOctreeNode* child : node->Children)
    if (child) CollectLeafColors(child, out);
}

void TColorQuantizer::ReadColorTable(TRGBQuad* table) const {
  if (FTree) CollectLeafColors(FTree, table);
}

void TColorQuantizer::FreeTree() {
  // Clearing the chunks frees every node, so each pointer into them, the free list and AddPixels'
  // last leaf included, is reset with it.
  FTree = nullptr;
  FLeafCount = 0;
  for (TOctreeNode*& head : FReducibleNodes) head = nullptr;
  FFreeNodes = nullptr;
  FLastLeaf = nullptr;
  FNodeChunks.clear();
  FChunkUsed = 0;
}
