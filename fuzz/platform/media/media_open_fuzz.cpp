// Arbitrary bytes opened as a media file through the in-memory reader, then
// a few frames decoded, two seeks and a second of sound: the work the graph
// does on open, bounded by the size of the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/media_error.h"
#include "platform/media/media_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto source = media_detail::MediaSource::OpenMemory(std::vector<uint8_t>(data, data + size), "fuzz input");
    source->Describe();
    source->Duration();
    source->SetAudioEnabled(true);
    for (int i = 0; i < 8 && source->NextVideoFrame(); ++i) {
    }
    source->SeekVideo(0);
    source->SeekVideo(source->Duration() / 2);
    source->SeekAudio(0);
    source->FillAudio(10000000);
  } catch (const EMediaError&) {
  }
  return 0;
}
