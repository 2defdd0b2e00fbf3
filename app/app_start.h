// Program start-up: the application's name and look, the main window Form1
// and the hidden progress window MessageForm. Tests start the program the
// same way, on an offscreen display.
#pragma once

#include <memory>


#include "app/app_graph.h"
#include "app/qt_audio_sink.h"

class TForm1;
class TMessageForm;

class TSoundSystem;

// The media graph the program plays videos with, sounding through `sound`.
std::unique_ptr<TAppGraph> MakeFilterGraph(TSoundSystem& sound);

struct TVaglo {
  // Needs a QApplication. `graph` defaults to MakeFilterGraph().
  explicit TVaglo(std::unique_ptr<TAppGraph> graph = nullptr);
  ~TVaglo();
  TVaglo(const TVaglo&) = delete;
  TVaglo& operator=(const TVaglo&) = delete;

  std::unique_ptr<TSoundSystem> sound;  // outlives the graph's sound sinks
  TMessageForm* MessageForm;
  TForm1* Form1;
};
