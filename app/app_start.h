// Program start-up: the application's name and look, the main window Form1
// and the hidden progress window MessageForm. Tests start the program the
// same way, on an offscreen display.
#pragma once

#include <memory>

#include "app/app_graph.h"

class TForm1;
class TMessageForm;

// The media graph the program plays videos with.
std::unique_ptr<TAppGraph> MakeFilterGraph();

struct TVaglo {
  // Needs a QApplication. `graph` defaults to MakeFilterGraph().
  explicit TVaglo(std::unique_ptr<TAppGraph> graph = nullptr);
  ~TVaglo();
  TVaglo(const TVaglo&) = delete;
  TVaglo& operator=(const TVaglo&) = delete;

  TMessageForm* MessageForm;
  TForm1* Form1;
};
