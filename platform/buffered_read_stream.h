// TBufferedReadStream: reads another stream through a buffer, so that readers
// that take a byte at a time cost one call on the source per buffer, not per
// byte. The source is read from its position when the buffered stream is made
// and must not be used directly meanwhile; Release puts the source at the
// position reached here. Reading only: Write answers 0 and SetSize raises.
// Thread rule: as for any stream, one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/stream.h"

class TBufferedReadStream : public TStream {
 public:
  explicit TBufferedReadStream(TStream* Source, int64_t BufferSize = 64 * 1024);

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  // Moves within the buffer when it can; otherwise the next read fetches
  // from the source at the new position.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // The source's size, asked once.
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;

  // Sets the source's position to this stream's position.
  void Release();

 private:
  void Fill();

  TStream* source_;
  std::vector<uint8_t> buffer_;
  int64_t buffer_start_;    // source position of buffer_[0]
  size_t buffer_fill_ = 0;  // valid bytes in buffer_
  int64_t position_;       // this stream's position, in source positions
  int64_t source_position_; // where the source stands now
  int64_t size_ = -1;      // -1 until asked
};
