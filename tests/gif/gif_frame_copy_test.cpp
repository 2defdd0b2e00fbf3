/*
 * Tests that assigning one frame to another makes a deep copy. The copy has the same descriptor,
 * pixels, colour table and graphic control, comment and loop extensions, and writes out byte for
 * byte alike, yet every part is held in new objects owned by the copy. A second test covers a
 * frame that has extensions but no pixels, and shows that assigning null clears the extensions.
 */
#include <gtest/gtest.h>

#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif_test_support.h"

namespace {

TEST(GifFrameCopy, MakesAnIndependentFrame) {
  TGIFImage image;
  TGIFSubImage* source = AddIndexedFrame(image, 3, 2, 4, {0, 1, 2, 3, 2, 1});
  source->SetInterlaced(true);
  auto* gce = new TGIFGraphicControlExtension(source);
  source->ExtensionBlocks->Append(gce);
  gce->SetDelayCentiseconds(40);
  gce->SetTransparentFlag(true);
  gce->SetTransparentIndex(2);
  auto* comment = new TGIFCommentExtension(source);
  comment->CommentLines = {"made by a test"};
  source->ExtensionBlocks->Append(comment);
  auto* loop = new TGIFAppExtNSLoop(source);
  loop->RepeatCount = 4;
  source->ExtensionBlocks->Append(loop);

  auto* copy = new TGIFSubImage(&image);
  // The copy is made as a frame of the same image and is added to the image's frame list only
  // after Assign.
  copy->Assign(source);
  image.AddFrame(copy);

  // Same content...
  EXPECT_EQ(std::memcmp(&copy->Descriptor, &source->Descriptor, sizeof copy->Descriptor), 0);
  EXPECT_TRUE(copy->HasTransparency);
  ASSERT_EQ(copy->ExtensionBlocks->ItemCount(), 3);
  ASSERT_NE(copy->ControlExtension, nullptr);
  // The copy gets a control extension of its own, whose OwnerFrame is the copy and not the source.
  EXPECT_NE(copy->ControlExtension, gce);
  EXPECT_EQ(copy->ControlExtension->OwnerFrame, copy);
  EXPECT_EQ(copy->ControlExtension->DelayCentiseconds(), 40);
  EXPECT_EQ(copy->ControlExtension->TransparentIndex(), 2);
  TMemoryStream a, b;
  source->WriteTo(&a);
  copy->WriteTo(&b);
  EXPECT_EQ(Bytes(a), Bytes(b));

  // ...held in objects of its own.
  EXPECT_NE(copy->Pixels.get(), source->Pixels.get());
  // Every part of the source is changed after the copy, and none of the copy's values may follow.
  source->Pixels[0] = 3;
  source->LocalColorMap->SetColorAt(0, clRed);
  gce->SetDelayCentiseconds(99);
  comment->CommentLines = {"changed"};
  EXPECT_EQ(copy->Pixels[0], 0);
  EXPECT_NE(copy->LocalColorMap->ColorAt(0), clRed);
  EXPECT_EQ(copy->ControlExtension->DelayCentiseconds(), 40);
  EXPECT_EQ(dynamic_cast<TGIFCommentExtension*>(copy->ExtensionBlocks->Extension(1))->CommentLines,
            std::vector<std::string>{"made by a test"});

  // Freeing the source leaves the copy whole.
  delete source;
  // Deleting the source takes it out of the image's frame list, leaving only the copy.
  ASSERT_EQ(image.Frames->ItemCount(), 1);
  TMemoryStream c;
  copy->WriteTo(&c);
  // The copy still writes out at the same length as before.
  EXPECT_EQ(Bytes(c).size(), Bytes(b).size());
}

TEST(GifFrameCopy, KeepsTheExtensionsOfAFrameWithoutPixels) {
  TGIFImage image;
  auto* source = new TGIFSubImage(&image);
  auto* comment = new TGIFCommentExtension(source);
  comment->CommentLines = {"trailing note"};
  source->ExtensionBlocks->Append(comment);
  image.AddFrame(source);

  TGIFSubImage copy(&image);
  copy.Assign(source);
  // A frame without pixels still has its extension copied.
  EXPECT_TRUE(copy.IsEmptyFrame());
  ASSERT_EQ(copy.ExtensionBlocks->ItemCount(), 1);
  EXPECT_EQ(dynamic_cast<TGIFCommentExtension*>(copy.ExtensionBlocks->Extension(0))->CommentLines,
            std::vector<std::string>{"trailing note"});

  copy.Assign(nullptr);
  EXPECT_EQ(copy.ExtensionBlocks->ItemCount(), 0);
}

}  // namespace
