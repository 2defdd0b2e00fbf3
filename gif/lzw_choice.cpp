#include "gif/lzw_choice.h"

#include <algorithm>
#include <memory>

#include "gif/gif_encoder.h"
#include "gif/gif_writer.h"
#include "gif/hash_table.h"
#include "gif/lzw_code_sink.h"

namespace {

constexpr uint32_t kLastCode = 4095;  // as the encoder: a full table is reset instead
constexpr int kMaxCodeSize = 12;
constexpr int kLookAhead = 64;        // pixels a candidate string is followed to compare two
constexpr int kMaxOffered = 15;       // alternatives looked at per pixel

class TChooser {
 public:
  TChooser(uint8_t* pixels, int64_t count, const TLzwAlternatives& offered)
      : Count(count), Pixels(pixels), Offered(offered) {}

  // The string `code` extended by pixel `at`: the code of the first of the
  // pixel's indices the table holds, or -1; `index` takes that index.
  int Extend(uint32_t code, int64_t at, uint32_t& index) const {
    index = Pixels[at];
    int next = Dictionary->FetchSlot(THashTable::SlotOf(code, index));
    if (next >= 0) return next;
    const uint8_t* alt = Offered.Alternatives + at * Offered.Stride;
    for (int k = 0; k < Offered.Counts[at]; ++k) {
      next = Dictionary->FetchSlot(THashTable::SlotOf(code, alt[k]));
      if (next >= 0) {
        index = alt[k];
        return next;
      }
    }
    return -1;
  }

  // Whether pixel `at` may take `index`.
  bool Offers(int64_t at, uint32_t index) const {
    if (at >= Count) return false;
    if (Pixels[at] == index) return true;
    const uint8_t* alt = Offered.Alternatives + at * Offered.Stride;
    for (int k = 0; k < Offered.Counts[at]; ++k)
      if (alt[k] == index) return true;
    return false;
  }

  // How far each of `found` strings (`codes`) reaches: how many of the pixels
  // from `at` on can still extend it, up to kLookAhead. The strings are
  // followed side by side and only while two or more go on: the last one left
  // gets the steps taken so far, more than any other's count, so it still
  // comes first as its full count would, and the long strings of still areas
  // are not followed to the end once for each choice.
  void Reaches(const uint32_t* codes, int found, int64_t at, int* reach) const {
    uint32_t code[1 + kMaxOffered];
    int alive[1 + kMaxOffered];
    int living = found;
    for (int k = 0; k < found; ++k) code[k] = codes[k], alive[k] = k;
    int steps = 0;
    for (; living >= 2 && steps < kLookAhead && at < Count; ++steps, ++at) {
      int kept = 0;
      for (int n = 0; n < living; ++n) {
        const int k = alive[n];
        uint32_t index;
        const int next = Extend(code[k], at, index);
        if (next < 0) {
          reach[k] = steps;
          continue;
        }
        code[k] = uint32_t(next);
        alive[kept++] = k;
      }
      living = kept;
    }
    for (int n = 0; n < living; ++n) reach[alive[n]] = steps;
  }

  // Of the pixel's indices, the one whose string (`current` extended by it, or
  // the index alone when `current` is negative) reaches furthest; `code` takes
  // that string's code. Answers false when no index extends `current`.
  bool Best(int64_t i, int64_t current, uint32_t& index, uint32_t& code) const {
    const uint8_t* alt = Offered.Alternatives + i * Offered.Stride;
    uint32_t found_index[1 + kMaxOffered];
    uint32_t found_code[1 + kMaxOffered];
    int found = 0;
    for (int k = -1; k < Offered.Counts[i] && k < kMaxOffered; ++k) {
      const uint32_t candidate = k < 0 ? Pixels[i] : alt[k];
      int string = int(candidate);
      if (current >= 0) string = Dictionary->FetchSlot(THashTable::SlotOf(uint32_t(current), candidate));
      if (string < 0) continue;
      found_index[found] = candidate;
      found_code[found++] = uint32_t(string);
    }
    if (found == 0) return false;
    // Furthest reach first; on a tie an index the next pixel may take too, then
    // the index of the pixel before (so runs grow into strings of their own),
    // then the earliest offered.
    int best = 0;
    if (found > 1) {
      const uint32_t before = i > 0 ? Pixels[i - 1] : ~0u;
      int reach[1 + kMaxOffered];
      Reaches(found_code, found, i + 1, reach);
      int best_score = -1;
      for (int k = 0; k < found; ++k) {
        const int score = 4 * reach[k] + 2 * Offers(i + 1, found_index[k]) +
                          (found_index[k] == before);
        if (score > best_score) {
          best_score = score;
          best = k;
        }
      }
    }
    index = found_index[best];
    code = found_code[best];
    return true;
  }

  // Starts the walk: the dictionary empty, no pixel chosen yet; with `coded`,
  // the image data starts as the encoder starts it (minimum code size, then a
  // clear code when there are pixels to code).
  void Start(int depth, TStream* coded, bool pixels) {
    Dictionary = std::make_unique<THashTable>();
    const uint32_t min_code_size = depth <= 1 ? 2u : uint32_t(depth);
    FirstFree = (1u << min_code_size) + 2;
    Next = FirstFree;
    if (!coded) return;
    Coded = coded;
    const uint8_t size_byte = uint8_t(min_code_size);
    coded->WriteBuffer(&size_byte, 1);
    Packer = std::make_unique<TGIFWriter>(*coded);
    Sink = std::make_unique<TLzwCodeSink>(*Packer, 0, 0);
    ClearCode = 1u << min_code_size;
    StartSize = int(min_code_size) + 1;
    Size = StartSize;
    Limit = CodeMask(Size);
    if (pixels) Sink->Put(ClearCode, Size);
  }

  // Ends the image data once every pixel is chosen: the last string, the end
  // code padded to a byte, the last sub-block and the terminator.
  void EndCoding() {
    if (!Sink) return;
    if (Count > 0) Emit(Current);
    Sink->Put(ClearCode + 1, Size);
    uint32_t bucket;
    int bits;
    Sink->Finish(bucket, bits);
    if (bits > 0) Packer->PutByte(uint8_t(bucket));
    if (Packer->HasPendingData()) Packer->FlushBlock();
    Sink.reset();
    Packer.reset();
    const uint8_t terminator = 0;
    Coded->WriteBuffer(&terminator, 1);
  }

  // Chooses for the pixels before `end`; the pixels and offers up to
  // kLookAhead past it must be in place.
  void ChooseBefore(int64_t end) {
    uint32_t index = 0, code = 0;
    if (At == 0 && end > 0) {
      Best(0, -1, index, code);
      Pixels[0] = uint8_t(index);
      Current = index;
      At = 1;
    }
    for (; At < end; ++At) {
      const int64_t i = At;
      if (Offered.Counts[i] == 0) {
        // No choice: the encoder's own step.
        const int string = Dictionary->FetchSlot(THashTable::SlotOf(Current, Pixels[i]));
        if (string >= 0) {
          Current = uint32_t(string);
          continue;
        }
      } else if (Best(i, Current, index, code)) {
        Pixels[i] = uint8_t(index);
        Current = code;
        continue;
      } else {
        // The string ends here: the next one starts with the index that reaches furthest.
        Best(i, -1, index, code);
        Pixels[i] = uint8_t(index);
      }
      if (Sink) Emit(Current);
      const uint32_t c = Pixels[i];
      if (Next >= kLastCode) {
        if (Sink) {
          Sink->Put(ClearCode, Size);
          Size = StartSize;
          Limit = CodeMask(Size);
        }
        Dictionary->EmptyAll();
        Next = FirstFree;
      } else {
        Dictionary->StoreSlot(THashTable::SlotOf(Current, c), int(Next));
        ++Next;
      }
      Current = c;
    }
  }

  int64_t Count;  // pixels in place, and at the end all of them

 private:
  // A finished string's code, at the width the encoder gives it; the codes
  // after it are a bit wider once the next free code needs it.
  void Emit(uint32_t code) {
    Sink->Put(code, Size);
    if (Next > Limit) {
      ++Size;
      Limit = Size == kMaxCodeSize ? 4096 : CodeMask(Size);
    }
  }

  uint8_t* Pixels;
  TLzwAlternatives Offered;
  std::unique_ptr<THashTable> Dictionary;
  uint32_t FirstFree = 0;
  uint32_t Next = 0;
  uint32_t Current = 0;  // the string so far
  int64_t At = 0;        // the next pixel to choose for
  // Coding the chosen pixels (all null when only choosing).
  TStream* Coded = nullptr;
  std::unique_ptr<TGIFWriter> Packer;
  std::unique_ptr<TLzwCodeSink> Sink;
  uint32_t ClearCode = 0;
  int StartSize = 0, Size = 0;
  uint32_t Limit = 0;
};

}  // namespace

struct TLzwIndexChooser::TState : TChooser {
  using TChooser::TChooser;
};

TLzwIndexChooser::TLzwIndexChooser(uint8_t* pixels, int64_t count, const TLzwAlternatives& offered, int depth,
                                   TStream* coded)
    : Total(count), State(std::make_unique<TState>(pixels, 0, offered)) {
  State->Start(depth, coded, count > 0);
  if (count <= 0) State->EndCoding();
}

TLzwIndexChooser::~TLzwIndexChooser() = default;

void TLzwIndexChooser::Ready(int64_t ready) {
  ready = std::min(ready, Total);
  if (ready <= State->Count) return;
  State->Count = ready;
  // A pixel's choice looks at the pixels up to kLookAhead after it.
  State->ChooseBefore(ready == Total ? Total : ready - kLookAhead);
  if (ready == Total) State->EndCoding();
}

void ChooseLzwIndices(uint8_t* pixels, int64_t count, const TLzwAlternatives& offered, int depth) {
  if (count <= 0 || offered.Counts == nullptr) return;
  TLzwIndexChooser(pixels, count, offered, depth).Ready(count);
}
