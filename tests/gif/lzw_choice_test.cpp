// Choosing among offered indices: only offered indices are taken, nothing changes
// without offers, and the encoder codes the choices in fewer bytes.
#include "gif/lzw_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "gif/gif_image.h"
#include "gif/hash_table.h"
#include "gif/lzw_encoder.h"
#include "platform/stream.h"
#include "gif_test_support.h"
#include "giflib_oracle.h"

namespace {

// A noisy ramp over a 256-entry table: pixel values wander by a few steps.
std::vector<uint8_t> NoisyRamp(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-3, 3);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(uint8_t(std::clamp(x + y / 2 + 8 + noise(random), 1, 254)));
  return pixels;
}

std::vector<uint8_t> Encoded(const std::vector<uint8_t>& pixels, int width, int height) {
  TGIFImage image;
  AddIndexedFrame(image, width, height, 256, pixels);
  return Save(image);
}

struct Offers {
  std::vector<uint8_t> counts, alternatives;
  static constexpr int kStride = 4;
  TLzwAlternatives View() const { return {counts.data(), alternatives.data(), kStride}; }
};

TEST(LzwChoice, NoOffersLeavePixelsAlone) {
  std::vector<uint8_t> pixels = NoisyRamp(64, 48, 3);
  const std::vector<uint8_t> before = pixels;
  const Offers none{std::vector<uint8_t>(pixels.size(), 0), std::vector<uint8_t>(pixels.size() * 4)};
  ChooseLzwIndices(pixels.data(), int64_t(pixels.size()), none.View(), 8);
  EXPECT_EQ(pixels, before);
}

TEST(LzwChoice, TakesOnlyOfferedIndicesAndShortensTheCode) {
  const int width = 200, height = 120;
  // Offers: the neighbouring values (a lossy choice), a transparent index 0 on a
  // block (a pixel that may be left to the canvas), or both.
  struct Case {
    const char* name;
    bool neighbours, transparent;
  };
  for (const Case& c : {Case{"neighbours", true, false}, Case{"transparent", false, true},
                        Case{"both", true, true}}) {
    const std::vector<uint8_t> own = NoisyRamp(width, height, 11);
    Offers offers{std::vector<uint8_t>(own.size(), 0), std::vector<uint8_t>(own.size() * Offers::kStride)};
    for (size_t i = 0; i < own.size(); ++i) {
      uint8_t* o = offers.alternatives.data() + i * Offers::kStride;
      int n = 0;
      const int x = int(i % width), y = int(i / width);
      if (c.transparent && x >= 40 && x < 160 && y >= 20 && y < 100) o[n++] = 0;
      if (c.neighbours) {
        o[n++] = uint8_t(own[i] - 1);
        o[n++] = uint8_t(own[i] + 1);
      }
      offers.counts[i] = uint8_t(n);
    }
    std::vector<uint8_t> chosen = own;
    ChooseLzwIndices(chosen.data(), int64_t(chosen.size()), offers.View(), 8);
    for (size_t i = 0; i < own.size(); ++i) {
      const uint8_t* o = offers.alternatives.data() + i * Offers::kStride;
      const bool offered = chosen[i] == own[i] || std::find(o, o + offers.counts[i], chosen[i]) != o + offers.counts[i];
      ASSERT_TRUE(offered) << c.name << " pixel " << i;
    }
    const std::vector<uint8_t> exact = Encoded(own, width, height);
    const std::vector<uint8_t> bytes = Encoded(chosen, width, height);
    EXPECT_EQ(DecodeWithGiflib(bytes).frames.at(0).pixels, chosen) << c.name;
    EXPECT_LT(bytes.size(), exact.size() * 4 / 5) << c.name;
  }
}

// The choice the plain way: every string offered is followed to its full reach
// (as the walk did before it compared reaches side by side). The walk must
// choose exactly as this does, or the frames it feeds change bytes.
class PlainChooser {
 public:
  PlainChooser(uint8_t* pixels, int64_t count, const TLzwAlternatives& offered)
      : pixels_(pixels), count_(count), offered_(offered) {}

  void Run(int depth) {
    const uint32_t first_free = (1u << (depth <= 1 ? 2 : depth)) + 2;
    uint32_t next = first_free, index = 0, code = 0;
    Best(0, -1, index, code);
    pixels_[0] = uint8_t(index);
    uint32_t current = index;
    for (int64_t i = 1; i < count_; ++i) {
      if (offered_.Counts[i] == 0) {
        const int string = table_.FetchSlot(THashTable::SlotOf(current, pixels_[i]));
        if (string >= 0) {
          current = uint32_t(string);
          continue;
        }
      } else if (Best(i, int64_t(current), index, code)) {
        pixels_[i] = uint8_t(index);
        current = code;
        continue;
      } else {
        Best(i, -1, index, code);
        pixels_[i] = uint8_t(index);
      }
      if (next >= 4095) {
        table_.EmptyAll();
        next = first_free;
      } else {
        table_.StoreSlot(THashTable::SlotOf(current, pixels_[i]), int(next++));
      }
      current = pixels_[i];
    }
  }

 private:
  std::vector<uint32_t> Choices(int64_t at) const {
    std::vector<uint32_t> all{pixels_[at]};
    for (int k = 0; k < offered_.Counts[at]; ++k) all.push_back(offered_.Alternatives[at * offered_.Stride + k]);
    return all;
  }
  int Extend(uint32_t code, int64_t at) const {
    for (uint32_t index : Choices(at)) {
      const int next = table_.FetchSlot(THashTable::SlotOf(code, index));
      if (next >= 0) return next;
    }
    return -1;
  }
  int Reach(uint32_t code, int64_t at) const {
    int steps = 0;
    for (; steps < 64 && at < count_; ++steps, ++at) {
      const int next = Extend(code, at);
      if (next < 0) break;
      code = uint32_t(next);
    }
    return steps;
  }
  bool Best(int64_t i, int64_t current, uint32_t& index, uint32_t& code) const {
    std::vector<std::pair<uint32_t, uint32_t>> found;  // index, string
    for (uint32_t candidate : Choices(i)) {
      const int string =
          current < 0 ? int(candidate) : table_.FetchSlot(THashTable::SlotOf(uint32_t(current), candidate));
      if (string >= 0) found.push_back({candidate, uint32_t(string)});
    }
    if (found.empty()) return false;
    size_t best = 0;
    int best_score = -1;
    for (size_t k = 0; found.size() > 1 && k < found.size(); ++k) {
      std::vector<uint32_t> next = i + 1 < count_ ? Choices(i + 1) : std::vector<uint32_t>{};
      const bool offers = std::find(next.begin(), next.end(), found[k].first) != next.end();
      const int score = 4 * Reach(found[k].second, i + 1) + 2 * offers + (i > 0 && found[k].first == pixels_[i - 1]);
      if (score > best_score) best_score = score, best = k;
    }
    index = found[best].first;
    code = found[best].second;
    return true;
  }

  uint8_t* pixels_;
  int64_t count_;
  TLzwAlternatives offered_;
  THashTable table_;
};

// Still areas (long runs that may take either of two indices), sparse and
// dense offers, few and many colours, two and four alternatives a pixel.
TEST(LzwChoice, ChoosesAsFollowingEveryStringToItsFullReachAlsoInPieces) {
  struct Case {
    int colours, stride, offer_percent, run;
  };
  for (const Case& c : {Case{2, 2, 90, 40}, Case{4, 2, 50, 8}, Case{16, 4, 70, 3}, Case{200, 4, 30, 1},
                        Case{3, 4, 100, 200}}) {
    std::mt19937 random(unsigned(c.colours * 131 + c.run));
    constexpr int64_t count = 12000;
    std::vector<uint8_t> own(count), counts(count), alternatives(size_t{count} * size_t(c.stride));
    uint8_t value = 0;
    for (int64_t i = 0; i < count; ++i) {
      if (i % c.run == 0) value = uint8_t(random() % unsigned(c.colours));
      own[size_t(i)] = value;
      if (int(random() % 100) >= c.offer_percent) continue;
      const int n = 1 + int(random() % unsigned(c.stride));
      for (int k = 0; k < n; ++k) alternatives[size_t(i) * size_t(c.stride) + size_t(k)] = uint8_t(random() % unsigned(c.colours));
      counts[size_t(i)] = uint8_t(n);
    }
    const TLzwAlternatives offers{counts.data(), alternatives.data(), c.stride};
    const int depth = c.colours <= 2 ? 1 : c.colours <= 4 ? 2 : c.colours <= 16 ? 4 : 8;
    std::vector<uint8_t> walked = own, plain = own;
    ChooseLzwIndices(walked.data(), count, offers, depth);
    PlainChooser(plain.data(), count, offers).Run(depth);
    EXPECT_EQ(walked, plain) << c.colours << " colours, run " << c.run;

    // Chosen while the pixels and offers are still being written, in pieces
    // of any length, over bytes that hold rubbish until then, and coded as
    // they are chosen: the encoder's bytes for the chosen pixels (the many
    // colours fill the string table, so its resets are coded too).
    std::vector<uint8_t> growing(own.size(), 0xAA), growing_counts(counts.size(), 0);
    TMemoryStream coded;
    {
      TLzwIndexChooser chooser(growing.data(), count, {growing_counts.data(), alternatives.data(), c.stride}, depth,
                               &coded);
      for (int64_t written = 0; written < count;) {
        const int64_t end = std::min<int64_t>(count, written + 1 + int64_t(random() % 300));
        std::copy(own.begin() + written, own.begin() + end, growing.begin() + written);
        std::copy(counts.begin() + written, counts.begin() + end, growing_counts.begin() + written);
        chooser.Ready(written = end);
      }
    }
    EXPECT_EQ(growing, plain) << c.colours << " colours, run " << c.run << ", in pieces";
    TMemoryStream encoded;
    TLZWEncoder().Encode(&encoded, depth, 120, int(count / 120), false, plain.data(), 1 << depth);
    EXPECT_EQ(Bytes(coded), Bytes(encoded)) << c.colours << " colours, run " << c.run << ", coded";
  }

  // A frame of one pixel, and of none, coded as the encoder codes it.
  for (int64_t count : {1, 0}) {
    uint8_t pixel = 3;
    const uint8_t no_offer = 0;
    TMemoryStream coded, encoded;
    TLzwIndexChooser(&pixel, count, {&no_offer, &pixel, 1}, 2, &coded).Ready(count);
    TLZWEncoder().Encode(&encoded, 2, int(count), 1, false, count ? &pixel : nullptr, 4);
    EXPECT_EQ(Bytes(coded), Bytes(encoded)) << count << " pixels";
  }
}

}  // namespace
