#include "app/app_start.h"

#include <QApplication>

#include "app/form1.h"
#include "app/glyphs.h"
#include "app/gui_thread.h"
#include "app/message_form.h"
#include "app/filter_graph.h"
#include "app/style.h"

std::unique_ptr<TAppGraph> MakeFilterGraph(TSoundSystem& sound) {
  return std::make_unique<TFilterGraph>(sound.Factory());
}

TVaglo::TVaglo(std::unique_ptr<TAppGraph> graph) : sound(std::make_unique<TSoundSystem>()) {
  InstallGuiThreadHooks();
  QApplication::setApplicationName("Vaglo");
  QApplication::setOrganizationName("Vaglo");
  QApplication::setWindowIcon(ProgramIcon());
  qApp->setStyle("Fusion");
  FollowPaletteStyle();
  if (!graph) graph = MakeFilterGraph(*sound);
  // The progress window is created hidden before the main window needs it;
  // it belongs to the main window so it stays on top of it and goes with it.
  MessageForm = new TMessageForm;
  Form1 = new TForm1(std::move(graph), MessageForm);
  MessageForm->setParent(Form1, MessageForm->windowFlags());
  Form1->setAttribute(Qt::WA_DeleteOnClose, false);
}

TVaglo::~TVaglo() { delete Form1; }
