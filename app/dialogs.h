// Every dialog and message box of the program goes through TDialogs, so tests
// (and other front ends) can answer them without a person. The program uses
// the Qt implementation unless SetDialogs installs another.
#pragma once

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
  // A plain message with an OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // The standard error box of an error that ended a handler.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

// The dialogs in use; never null.
TDialogs& Dialogs();
// Installs `dialogs` (not owned); null restores the Qt dialogs.
void SetDialogs(TDialogs* dialogs);
