// Sound on the machine's audio device through Qt Multimedia.
//
// Threads: the media graph makes, feeds and destroys its sinks on its
// streaming thread. The Qt audio objects live on a thread of their own with
// an event loop (owned by TSoundSystem), so sound keeps flowing while the
// user-interface thread is busy. The two sides share only a locked buffer of
// samples and a few counters; the streaming thread reaches the audio thread
// through queued calls, and waits for it only while opening the device.
#pragma once

#include <QThread>

#include "platform/media/audio_sink.h"

class TSoundSystem {
 public:
  // On the user-interface thread, once, with a QApplication.
  TSoundSystem();
  // Ends the audio thread; every sink made by Factory() must be gone.
  ~TSoundSystem();
  TSoundSystem(const TSoundSystem&) = delete;
  TSoundSystem& operator=(const TSoundSystem&) = delete;

  // Makes sinks on the default output device; empty when the machine has no
  // output device (the graph then plays silently).
  TAudioSinkFactory Factory();

 private:
  QThread thread_;
  QObject* root_;  // parent of the audio objects, on the audio thread
  bool hasDevice_;
};
