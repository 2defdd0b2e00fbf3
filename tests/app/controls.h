// The window's controls as a user finds them: by their object name.
#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>

// The control `name` of type W inside `window`; throws when there is none, so
// a renamed or missing control fails the test at once.
template <class W>
W* Control(QObject& window, const char* name) {
  W* control = window.findChild<W*>(QString::fromLatin1(name));
  if (control == nullptr) throw std::logic_error(std::string("no control named ") + name);
  return control;
}
