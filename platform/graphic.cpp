/*
 * Implements the shared parts of TGraphic: loading and saving files through TFileStream, a
 * clipboard exchange that refuses, byte-wise equality, and the modified flag with its change and
 * progress notifications, which subclasses raise through Changed and Progress.
 */
#include "platform/graphic.h"

#include "platform/exceptions.h"
#include "platform/stream.h"

void TGraphic::SetTransparent(bool Value) {
  // Only a real change marks the graphic modified and fires OnChange.
  if (Value != transparent_) {
    transparent_ = Value;
    Changed(this);
  }
}

void TGraphic::LoadFromFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const std::string& FileName) {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(&stream);
}

void TGraphic::LoadFromClipboardFormat(TClipboardFormat, THandle, HPALETTE) {
  throw EInvalidGraphic(platform_messages::kUnsupportedClipboard);
}

void TGraphic::SaveToClipboardFormat(TClipboardFormat&, THandle&, HPALETTE&) {
  throw EInvalidGraphic(platform_messages::kUnsupportedClipboard);
}

bool TGraphic::Equals(TGraphic* Graphic) {
  if (Graphic == nullptr || typeid(*Graphic) != typeid(*this)) return false;
  // Two empty graphics are equal; an empty one never equals a non-empty one.
  if (GetEmpty() || Graphic->GetEmpty()) return GetEmpty() && Graphic->GetEmpty();
  TMemoryStream mine, theirs;
  SaveToStream(&mine);
  Graphic->SaveToStream(&theirs);
  return mine.Size() == theirs.Size() &&
         std::equal(mine.Memory(), mine.Memory() + mine.Size(), theirs.Memory());
}

void TGraphic::SetModified(bool Value) {
  // Setting goes through Changed, so OnChange fires; clearing is silent.
  if (Value) {
    Changed(this);
  } else {
    modified_ = false;
  }
}

void TGraphic::Changed(TObject* /*Sender*/) {
  modified_ = true;
  if (OnChange) OnChange(this);
}

void TGraphic::Progress(TObject* Sender, TProgressStage Stage, uint8_t PercentDone,
                        bool RedrawNow, const TRect& R, const std::string& Msg) {
  if (OnProgress) OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}
