/*
 * Implements byte streams over a growing vector in memory and over a POSIX file descriptor. The
 * base class builds Size, ReadBuffer and WriteBuffer from each subclass's Read, Write and Seek.
 * The memory stream keeps its own position, which may lie past the end until a write grows the
 * vector; the file stream leaves the position to the kernel through lseek. LoadFromFile and
 * SaveToFile go through a TFileStream that is closed when it leaves scope.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/exceptions.h"

int64_t TStream::Size() {
  // Three seeks that leave the position where it was: at 10 in a 100-byte stream this answers 100
  // and returns to 10.
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  // A zero count returns without calling Read. Read answering 0 before Count is met raises, and
  // the bytes already copied stay in Buffer.
  if (Count < 0) throw EReadError(platform_messages::kReadError);
  auto* out = static_cast<uint8_t*>(Buffer);
  while (Count > 0) {
    int64_t n = Read(out, Count);
    if (n <= 0) throw EReadError(platform_messages::kReadError);
    out += n;
    Count -= n;
  }
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  // TFileStream::Write raises its own, more specific error before this check can see a failure.
  if (Count < 0) throw EWriteError(platform_messages::kWriteError);
  auto* in = static_cast<const uint8_t*>(Buffer);
  while (Count > 0) {
    int64_t n = Write(in, Count);
    if (n <= 0) throw EWriteError(platform_messages::kWriteError);
    in += n;
    Count -= n;
  }
}

// --- TMemoryStream ---------------------------------------------------------

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  // A position at or past the end answers 0, which ReadBuffer turns into an error.
  if (Count <= 0 || position_ >= Size()) return 0;
  int64_t n = std::min(Count, Size() - position_);
  std::memcpy(Buffer, data_.data() + position_, size_t(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  int64_t end = position_ + Count;
  // Growing through SetSize zero-fills any gap: a write of 3 bytes at position 10 in a 4-byte
  // stream gives 13 bytes, with bytes 4 to 9 zero.
  if (end > Size()) SetSize(end);
  std::memcpy(data_.data() + position_, Buffer, size_t(Count));
  position_ = end;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? position_ : Size();
  int64_t target = base + Offset;
  // Targets past the end are accepted; a negative target raises and leaves the position unchanged.
  if (target < 0) throw EStreamError("Invalid stream position");
  position_ = target;
  return position_;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Invalid stream size");
  try {
    data_.resize(size_t(NewSize));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory while expanding memory stream");
  }
  // Shrinking below the position moves the position to the new end.
  if (position_ > NewSize) position_ = NewSize;
}

void TMemoryStream::Clear() {
  data_.clear();
  // Asks the vector to give back its capacity, not just its contents.
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* Source) {
  // Rewinds the source first, so the whole source is loaded whatever its position; the source is
  // left at its end.
  Source->SetPosition(0);
  int64_t size = Source->Size();
  SetSize(size);
  // An empty source skips the read, since the vector's data pointer may then be null.
  if (size != 0) Source->ReadBuffer(data_.data(), size);
  position_ = 0;
}

void TMemoryStream::SaveToStream(TStream* Dest) {
  // Writes all the contents regardless of position_, starting at Dest's current position.
  if (!data_.empty()) Dest->WriteBuffer(data_.data(), int64_t(data_.size()));
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TMemoryStream::SaveToFile(const std::string& FileName) {
  TFileStream file(FileName, fmCreate);
  SaveToStream(&file);
}

// --- TFileStream -----------------------------------------------------------

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : file_name_(FileName) {
  if (Mode == fmCreate || Mode == fmCreateNew) {
    int flags = O_RDWR | O_CREAT | O_CLOEXEC;
    if (Mode == fmCreateNew) {
      ::unlink(FileName.c_str());  // a name that held nothing, or a folder, fails below
      // Together with the unlink above, the name must be free at open time.
      flags |= O_EXCL | O_NOFOLLOW;
    } else {
      flags |= O_TRUNC;
    }
    fd_ = ::open(FileName.c_str(), flags, 0666);
    if (fd_ < 0) {
      throw EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(errno));
    }
    return;
  }
  // Only the low two bits choose the access; the share bits are ignored. For example,
  // fmOpenReadWrite|fmShareDenyWrite is 0x22, whose low bits 2 give O_RDWR, and the unused value 3
  // falls back to read-only.
  int flags = O_CLOEXEC;
  switch (Mode & 0x3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  fd_ = ::open(FileName.c_str(), flags);
  if (fd_ < 0) {
    throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  for (;;) {
    // Each call moves at most 1 GiB; ReadBuffer loops for the rest. Interrupted calls are retried,
    // and any other error answers 0, the same as end of file.
    ssize_t n = ::read(fd_, Buffer, size_t(std::min<int64_t>(Count, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? 0 : n;
  }
}

// Raises EWriteError "Cannot write file "<name>": <reason>" when the system
// refuses the write, so that a full disk or the file size limit is named.
int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  for (;;) {
    ssize_t n = ::write(fd_, Buffer, size_t(std::min<int64_t>(Count, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    // A zero answer still returns, and WriteBuffer raises its general error for it.
    if (n < 0) throw EWriteError("Cannot write file \"" + file_name_ + "\": " + std::strerror(errno));
    return n;
  }
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t pos = ::lseek(fd_, off_t(Offset), whence);
  if (pos < 0) throw EStreamError("Invalid stream position");
  return pos;
}

void TFileStream::SetSize(int64_t NewSize) {
  if (NewSize < 0 || ::ftruncate(fd_, off_t(NewSize)) != 0) {
    throw EStreamError("Cannot set the size of file \"" + file_name_ + "\"");
  }
  // As in the memory stream, shrinking below the position moves the position to the new end.
  if (Position() > NewSize) SetPosition(NewSize);
}
