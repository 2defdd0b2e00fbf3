#include "platform/stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/exceptions.h"
#include "platform/list.h"
#include "platform/persistent.h"

namespace {

TEST(MemoryStream, ReadBufferRaisesOnShortDataAndReadAnswersWhatItHas) {
  TMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  stream.SetPosition(4);
  char buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, 8), 2);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  stream.SetPosition(4);
  try {
    stream.ReadBuffer(buffer, 3);
    FAIL() << "short read accepted";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  EXPECT_EQ(stream.Read(buffer, 1), 0);
}

TEST(MemoryStream, SeekPastEndThenWriteExtendsWithZeros) {
  TMemoryStream stream;
  stream.Seek(3, soBeginning);
  stream.WriteBuffer("x", 1);
  ASSERT_EQ(stream.Size(), 4);
  EXPECT_EQ(stream.Memory()[0], 0);
  EXPECT_EQ(stream.Memory()[3], 'x');
  EXPECT_EQ(stream.Seek(-1, soEnd), 3);
  EXPECT_THROW(stream.Seek(-5, soCurrent), EStreamError);
  stream.SetSize(2);
  EXPECT_EQ(stream.Position(), 2);
}

TEST(FileStream, RoundTripAndClearErrors) {
  auto path = std::filesystem::temp_directory_path() /
              ("vaglo_stream_" + std::to_string(::getpid()) + ".bin");
  {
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
    EXPECT_THROW(file.ReadBuffer(buffer, 6), EReadError);
    // A read-only file refuses writes with the write error.
    EXPECT_THROW(file.WriteBuffer("x", 1), EWriteError);
  }
  std::filesystem::remove(path);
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
  try {
    list.Items(2);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (2)");
  }
  EXPECT_EQ(list.Remove(&a), 0);
  EXPECT_EQ(list.Count(), 1);

  TThreadList shared;
  shared.Add(&a);
  shared.Add(&a);
  TList* locked = shared.LockList();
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
