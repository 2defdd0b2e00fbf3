/*
 * Checks the stream, list and persistent classes against their edge cases and exact error texts. A
 * memory stream is driven through short reads, seeks past the end and shrinking, and a buffered
 * reader is run step by step beside a plain memory stream over the same text, with seeks and read
 * counts that must match at each step. A file stream is written, read back, then opened after
 * removal and created in a missing folder. The rest covers Assign between unrelated TPersistent
 * types, TList bounds and removal, TThreadList duplicates and re-entrant locking, and ColorToRGB
 * on a system colour and a plain value.
 */
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/buffered_read_stream.h"
#include "platform/exceptions.h"
#include "platform/list.h"
#include "platform/persistent.h"

namespace {

TEST(MemoryStream, ReadBufferRaisesOnShortDataAndReadAnswersWhatItHas) {
  TMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  stream.SetPosition(4);
  char buffer[8] = {};
  // Read returns the count it got: from position 4 of 6 bytes, 2 of the 8 asked.
  EXPECT_EQ(stream.Read(buffer, 8), 2);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  stream.SetPosition(4);
  try {
    stream.ReadBuffer(buffer, 3);
    FAIL() << "short read accepted";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  // Read returns 0 here, so the failed ReadBuffer left the position at the end, not back at 4.
  EXPECT_EQ(stream.Read(buffer, 1), 0);
}

TEST(MemoryStream, SeekPastEndThenWriteExtendsWithZeros) {
  TMemoryStream stream;
  // A seek to 3 in an empty stream is allowed; the write there fills bytes 0 to 2 with zeros,
  // giving size 4.
  stream.Seek(3, soBeginning);
  stream.WriteBuffer("x", 1);
  ASSERT_EQ(stream.Size(), 4);
  EXPECT_EQ(stream.Memory()[0], 0);
  EXPECT_EQ(stream.Memory()[3], 'x');
  // Seek returns the new position: size 4 minus 1 is 3.
  EXPECT_EQ(stream.Seek(-1, soEnd), 3);
  // From position 3 an offset of -5 would reach -2, which raises.
  EXPECT_THROW(stream.Seek(-5, soCurrent), EStreamError);
  // Shrinking below the position pulls the position back to the new size.
  stream.SetSize(2);
  EXPECT_EQ(stream.Position(), 2);
}

TEST(BufferedReadStream, ReadsAndSeeksAsItsSourceWouldAndHandsBackThePosition) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>('a' + i % 26);
  TMemoryStream source;
  source.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  // Steps: seek (origin, offset) then read count bytes, against a 16-byte buffer.
  struct Step {
    TSeekOrigin origin;
    int64_t offset;
    int64_t count;
  };
  const Step steps[] = {
      {soCurrent, 0, 1},     // first byte, fills the buffer
      {soCurrent, 0, 5},     // inside the buffer
      {soCurrent, -3, 4},    // back inside the buffer
      {soCurrent, 0, 20},    // across the buffer's end
      {soBeginning, 900, 3}, // far ahead
      {soCurrent, -800, 40}, // far back, longer than the buffer
      {soEnd, -2, 10},       // short at the end
      {soEnd, 5, 1},         // past the end
  };
  // Both streams start at 7, not 0, so the buffered stream must begin from its source's position.
  source.SetPosition(7);
  TBufferedReadStream buffered(&source, 16);
  TMemoryStream plain;
  plain.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  plain.SetPosition(7);
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.offset) + "/" + std::to_string(step.count));
    // The seek results must match too, including a seek past the end: soEnd with 5 gives 1005.
    ASSERT_EQ(buffered.Seek(step.offset, step.origin), plain.Seek(step.offset, step.origin));
    // Both strings are filled with '?' first, so bytes that a short read leaves untouched must
    // also agree; soEnd -2 with 10 reads only 2.
    std::string got(static_cast<size_t>(step.count), '?'), want = got;
    ASSERT_EQ(buffered.Read(got.data(), step.count), plain.Read(want.data(), step.count));
    EXPECT_EQ(got, want);
    EXPECT_EQ(buffered.Position(), plain.Position());
  }
  EXPECT_EQ(buffered.Size(), 1000);
  buffered.Seek(123, soBeginning);
  // Release hands the buffered stream's logical position, 123, back to its source, whatever its
  // buffering read ahead.
  buffered.Release();
  EXPECT_EQ(source.Position(), 123);
  // The buffered stream only reads: Write answers 0 and SetSize raises.
  EXPECT_EQ(buffered.Write("x", 1), 0);
  EXPECT_THROW(buffered.SetSize(1), EStreamError);
}

TEST(FileStream, RoundTripAndClearErrors) {
  auto path = std::filesystem::temp_directory_path() /
              ("vaglo_stream_" + std::to_string(::getpid()) + ".bin");
  {
    // The inner block closes the file before it is read back.
    TFileStream out(path.string(), fmCreate);
    out.WriteBuffer("hello", 5);
  }
  TMemoryStream in;
  in.LoadFromFile(path.string());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in.Memory()), 5), "hello");
  {
    TFileStream file(path.string(), fmOpenRead);
    EXPECT_EQ(file.Size(), 5);
    char buffer[6];
    // Asking 6 bytes of a 5-byte file raises the read error.
    EXPECT_THROW(file.ReadBuffer(buffer, 6), EReadError);
    // A read-only file refuses writes with the write error.
    EXPECT_THROW(file.WriteBuffer("x", 1), EWriteError);
  }
  std::filesystem::remove(path);
  // After the removal, opening for read raises EFOpenError whose text quotes the path.
  try {
    TFileStream missing(path.string(), fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot open file \"" + path.string() + "\""),
              std::string::npos);
  }
  EXPECT_THROW(TFileStream("/nonexistent-dir/x", fmCreate), EFCreateError);
}

class Apple : public TPersistent {};
class Pear : public TPersistent {};

// The text names the source class, then the target; a null source is named "nil".
TEST(Persistent, UnknownSourcesRaiseTheConversionError) {
  Apple apple;
  Pear pear;
  try {
    apple.Assign(&pear);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a Pear to a Apple");
  }
  try {
    apple.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a nil to a Apple");
  }
}

TEST(List, IndexErrorsAndThreadListDuplicates) {
  TList list;
  int a = 1, b = 2;
  list.Add(&a);
  list.Add(&b);
  EXPECT_EQ(list.IndexOf(&b), 1);
  // Index 2 of a two-item list is out of range, and the message carries the index.
  try {
    list.Items(2);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (2)");
  }
  // Remove returns the index the item had, 0 for the first.
  EXPECT_EQ(list.Remove(&a), 0);
  EXPECT_EQ(list.Count(), 1);

  TThreadList shared;
  shared.Add(&a);
  // With Duplicates left unset the second Add of the same pointer leaves a single entry.
  shared.Add(&a);
  TList* locked = shared.LockList();
  // A second LockList on the same thread must not block, and each lock needs its own UnlockList.
  locked = shared.LockList();  // re-entrant
  EXPECT_EQ(locked->Count(), 1);
  shared.UnlockList();
  shared.UnlockList();
}

}  // namespace

namespace {

TEST(SystemColours, ResolveToTheirColours) {
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(0x00123456), 0x00123456u);
}

}  // namespace
