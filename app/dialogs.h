// Every dialog and message box of the program goes through TDialogs, so tests
// (and other front ends) can answer them without a person. The program uses
// the Qt implementation unless SetDialogs installs another.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// One entry of a file dialog's filter list: a description and its patterns
// ("*.gif"), shown together as "description (patterns)".
struct TFileFilter {
  QString description;
  QStringList patterns;
};

class TDialogs {
 public:
  virtual ~TDialogs() = default;

  // The chosen file's full path, or nothing when the user cancels.
  virtual std::optional<QString> OpenFile(QWidget* parent, const QList<TFileFilter>& filters) = 0;
  virtual std::optional<QString> SaveFile(QWidget* parent, const QList<TFileFilter>& filters,
                                          const QString& defaultSuffix) = 0;
  // A colour picked starting from `initial`, or nothing when the user cancels.
  virtual std::optional<QColor> ChooseColour(QWidget*, const QColor&) { return std::nullopt; }
  // Several files chosen at once (pictures), in the order the dialog gives
  // them; empty when the user cancels.
  virtual QStringList OpenFiles(QWidget*, const QList<TFileFilter>&) { return {}; }
  // A folder, or nothing when the user cancels.
  virtual std::optional<QString> OpenFolder(QWidget*) { return std::nullopt; }
  // A whole number from `min` to `max` asked with `text`, starting at
  // `value`, or nothing when the user cancels.
  virtual std::optional<int> AskNumber(QWidget*, const QString&, int, int, int) { return std::nullopt; }
  // A question with the given answers (the first is the default, the last is
  // what Esc gives): the index of the answer chosen.
  virtual int Ask(QWidget* parent, const QString& text, const QStringList& answers) = 0;
  // A plain message with an OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // The standard error box of an error that ended a handler.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

// The Qt dialogs open in the folder they showed last, one folder for videos
// and one for each kind of saved file (by its default suffix).
// The dialogs in use; never null.
TDialogs& Dialogs();
// Installs `dialogs` (not owned); null restores the Qt dialogs.
void SetDialogs(TDialogs* dialogs);
