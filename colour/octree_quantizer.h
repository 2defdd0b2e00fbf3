// Octree colour quantizer: counts the colours of a picture into a tree of at
// most a given number of leaves and reads the leaf averages back as a colour
// table. The tree is reduced while the picture is scanned, so memory stays
// bounded whatever the picture holds.
//
// Thread rule: one quantizer serves one picture on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TDIB;
struct TRGBQuad;

// One node of the colour tree. A leaf holds the count and channel sums of
// every pixel that reached it; an inner node is linked into the reducible
// list of its level until it is folded into a leaf.
class TOctreeNode {
 public:
  bool Leaf = false;
  // Sums are 64-bit so that a large single-colour picture cannot overflow.
  int64_t PixelCount = 0;
  int64_t RedSum = 0;
  int64_t GreenSum = 0;
  int64_t BlueSum = 0;
  TOctreeNode* NextReducible = nullptr;
  // Indexed by red bit << 2 | green bit << 1 | blue bit of the level.
  TOctreeNode* Children[8] = {};
};

class TColorQuantizer {
 public:
  // maxColors: the most leaves the tree keeps (1..256); colorBits: the
  // level at which leaves are created (1..8). Other values raise
  // GIFException "Invalid quantizer settings": the colour table and the
  // reducible lists are sized for these ranges.
  TColorQuantizer(int32_t maxColors, int32_t colorBits);
  ~TColorQuantizer();
  TColorQuantizer(const TColorQuantizer&) = delete;
  TColorQuantizer& operator=(const TColorQuantizer&) = delete;

  // Counts every pixel of a 24-bit row reader into the tree, top row first.
  bool AddPicture(TDIB& reader);
  // Counts `count` pixels stored blue, green, red.
  void AddPixels(const uint8_t* bgr, int32_t count);

  // Writes one entry per leaf (depth first, children in index order):
  // truncated channel averages, reserved byte 0. Writes exactly LeafCount().
  void ReadColorTable(TRGBQuad* table) const;

  int32_t LeafCount() const { return FLeafCount; }
  const TOctreeNode* Tree() const { return FTree; }

 private:
  TOctreeNode* InsertColor(uint8_t red, uint8_t green, uint8_t blue);
  void MergeDeepestNode();
  void CollectLeafColors(const TOctreeNode* node, TRGBQuad*& out) const;
  void FreeTree();

  TOctreeNode* NewNode(int32_t level);
  void ReleaseNode(TOctreeNode* node);

  TOctreeNode* FTree = nullptr;
  int32_t FLeafCount = 0;
  TOctreeNode* FReducibleNodes[8] = {};
  int32_t FMaxColors;
  int32_t FColorBits;

  // Nodes come from a pool owned by the quantizer: building the tree of a
  // picture creates and folds nodes all the time, and going to the heap for
  // each would dominate the scan.
  std::vector<std::unique_ptr<TOctreeNode[]>> FNodeChunks;
  int32_t FChunkUsed = 0;
  TOctreeNode* FFreeNodes = nullptr;

  // The leaf the previous pixel landed in, valid until the next merge; runs
  // of equal pixels skip the walk down the tree.
  uint32_t FLastColor = 0xFFFFFFFF;
  TOctreeNode* FLastLeaf = nullptr;
};
