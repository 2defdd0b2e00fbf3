// Helpers shared by the GIF tests: frames built from index arrays, stream bytes, warning
// capture.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gif/gif_image.h"
#include "platform/stream.h"

inline std::vector<uint8_t> Bytes(TMemoryStream& stream) {
  return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.Size());
}

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

inline void Append(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

inline void Append(std::vector<uint8_t>& out, std::initializer_list<int> values) {
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
}

inline void Load(TMemoryStream& stream, const std::vector<uint8_t>& bytes) {
  stream.SetSize(0);
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
}

// A frame of width x height indices with a local table of colorCount grey entries, appended
// to image.
inline TGIFSubImage* AddIndexedFrame(TGIFImage& image, int width, int height, int colorCount,
                                     const std::vector<uint8_t>& pixels) {
  auto* frame = new TGIFSubImage(&image);
  frame->SetFrameBounds(0, 0, width, height);
  if (!pixels.empty()) std::memcpy(frame->Pixels.get(), pixels.data(), pixels.size());
  for (int i = 0; i < colorCount; ++i) {
    const uint8_t v = static_cast<uint8_t>(colorCount > 1 ? i * 255 / (colorCount - 1) : 0);
    frame->LocalColorMap->AppendColor(RGB(v, v, v));
  }
  image.AddFrame(frame);
  return frame;
}

inline std::vector<uint8_t> Save(TGIFImage& image) {
  TMemoryStream stream;
  image.SaveToStream(&stream);
  return Bytes(stream);
}

// Records every warning an image reports.
struct WarningLog {
  std::vector<std::string> messages;
  void Attach(TGIFImage& image) {
    image.WarningHandler = [this](TObject*, int severity, const std::string& message) {
      if (severity == 1) messages.push_back(message);
    };
  }
};
