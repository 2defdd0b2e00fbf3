/*
 * Reads are served from a window of the source held in buffer_, starting at buffer_start_. Read
 * copies from that window, refills it through Fill, or hands large remainders straight to the
 * source. position_ is this stream's logical place and source_position_ records where the source
 * really stands, so the source is repositioned only when the two differ. Seek therefore only moves
 * position_.
 */
#include "platform/buffered_read_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/exceptions.h"

// A BufferSize below 1 is raised to 1 so Fill always asks for bytes; all three positions start at
// the source's current position.
TBufferedReadStream::TBufferedReadStream(TStream* Source, int64_t BufferSize)
    : source_(Source),
      buffer_(static_cast<size_t>(std::max<int64_t>(BufferSize, 1))),
      buffer_start_(Source->Position()),
      position_(buffer_start_),
      source_position_(buffer_start_) {}

// Refills the buffer from the source at the current position.
void TBufferedReadStream::Fill() {
  if (source_position_ != position_) {
    source_->SetPosition(position_);
    source_position_ = position_;
  }
  buffer_start_ = position_;
  buffer_fill_ = 0;
  const int64_t n = source_->Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
  if (n > 0) {
    buffer_fill_ = static_cast<size_t>(n);
    source_position_ += n;
  }
}

int64_t TBufferedReadStream::Read(void* Buffer, int64_t Count) {
  auto* out = static_cast<uint8_t*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    const int64_t offset = position_ - buffer_start_;
    // Offset is negative after seeking back before the window; e.g. start 100, fill 50, position
    // 120 gives offset 20 and at most 30 bytes.
    if (offset >= 0 && offset < static_cast<int64_t>(buffer_fill_)) {
      const int64_t take = std::min<int64_t>(Count - done, static_cast<int64_t>(buffer_fill_) - offset);
      std::memcpy(out + done, buffer_.data() + offset, static_cast<size_t>(take));
      done += take;
      position_ += take;
      continue;
    }
    // Large reads go straight to the source once the buffer is used up.
    if (Count - done >= static_cast<int64_t>(buffer_.size())) {
      if (source_position_ != position_) source_->SetPosition(position_);
      const int64_t n = source_->Read(out + done, Count - done);
      // Recorded even when nothing came back, because SetPosition may already have moved the
      // source.
      source_position_ = position_ + std::max<int64_t>(n, 0);
      if (n <= 0) break;
      done += n;
      position_ += n;
      continue;
    }
    Fill();
    // An empty refill means the source has no more bytes: a short count is returned.
    if (buffer_fill_ == 0) break;
  }
  return done;
}

int64_t TBufferedReadStream::Write(const void*, int64_t) { return 0; }

int64_t TBufferedReadStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t target = Offset;
  if (Origin == soCurrent) target = position_ + Offset;
  if (Origin == soEnd) target = Size() + Offset;
  if (target < 0) throw EStreamError("Invalid stream position");
  position_ = target;
  return position_;
}

int64_t TBufferedReadStream::Size() {
  // Asking the source for its size leaves its position as it was.
  if (size_ < 0) size_ = source_->Size();
  return size_;
}

void TBufferedReadStream::SetSize(int64_t) { throw EStreamError("Stream is read-only"); }

void TBufferedReadStream::Release() {
  if (source_position_ != position_) source_->SetPosition(position_);
  source_position_ = position_;
}
