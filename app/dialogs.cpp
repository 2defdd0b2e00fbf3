/*
 * Implements the dialogs interface with Qt's standard dialogs and keeps the instance in use behind
 * Dialogs(). Each file dialog opens in a folder remembered under a key and stores the chosen
 * file's folder back under that key: "video" for opened videos, "pictures" for picture files and
 * folders, and the default suffix for saved files. A cancelled dialog returns nothing, or an empty
 * list, and leaves the remembered folder as it was.
 */
#include "app/dialogs.h"

#include "app/settings.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Builds Qt's filter string. Each entry becomes "description (patterns joined by spaces)" and the
// entries are joined by ";;". For example, {"*.gif", {"*.gif"}} and {"All Files", {"*"}} give
// "*.gif (*.gif);;All Files (*)". An empty list gives an empty string.
QString FilterText(const QList<TFileFilter>& filters) {
  QStringList entries;
  for (const TFileFilter& filter : filters)
    entries << filter.description + " (" + filter.patterns.join(' ') + ")";
  return entries.join(";;");
}

class TQtDialogs final : public TDialogs {
 public:
  std::optional<QString> OpenFile(QWidget* parent, const QList<TFileFilter>& filters) override {
    const QString path = QFileDialog::getOpenFileName(parent, {}, DialogFolder("video"), FilterText(filters));
    if (path.isEmpty()) return std::nullopt;
    SetDialogFolder("video", QFileInfo(path).absolutePath());
    return path;
  }

  std::optional<QString> SaveFile(QWidget* parent, const QList<TFileFilter>& filters,
                                  const QString& defaultSuffix) override {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(FilterText(filters));
    dialog.setDefaultSuffix(defaultSuffix);
    // The starting folder is set only when one is remembered for this suffix; otherwise the dialog
    // keeps its own default.
    if (const QString folder = DialogFolder(defaultSuffix); !folder.isEmpty()) dialog.setDirectory(folder);
    // A dialog that is accepted with no file selected counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().first();
    SetDialogFolder(defaultSuffix, QFileInfo(path).absolutePath());
    return path;
  }

  std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial) override {
    const QColor colour = QColorDialog::getColor(initial, parent);
    if (!colour.isValid()) return std::nullopt;
    return colour;
  }

  QStringList OpenFiles(QWidget* parent, const QList<TFileFilter>& filters) override {
    const QStringList paths = QFileDialog::getOpenFileNames(parent, {}, DialogFolder("pictures"), FilterText(filters));
    if (!paths.isEmpty()) SetDialogFolder("pictures", QFileInfo(paths.first()).absolutePath());
    return paths;
  }

  std::optional<QString> OpenFolder(QWidget* parent) override {
    const QString folder = QFileDialog::getExistingDirectory(parent, {}, DialogFolder("pictures"));
    if (folder.isEmpty()) return std::nullopt;
    SetDialogFolder("pictures", folder);
    return folder;
  }

  std::optional<int> AskNumber(QWidget* parent, const QString& text, int value, int min, int max) override {
    bool ok = false;
    // The step is 1. `ok` stays false when the user cancels, and then nothing is returned.
    const int number = QInputDialog::getInt(parent, QApplication::applicationName(), text, value, min, max, 1, &ok);
    if (!ok) return std::nullopt;
    return number;
  }

  int Ask(QWidget* parent, const QString& text, const QStringList& answers) override {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    // The answers are added in order, each as an accept-role button, so the index of a button in
    // `buttons` is the index of its answer.
    for (const QString& answer : answers) buttons << box.addButton(answer, QMessageBox::AcceptRole);
    if (!buttons.isEmpty()) {
      box.setDefaultButton(static_cast<QPushButton*>(buttons.first()));
      box.setEscapeButton(buttons.last());
    }
    box.exec();
    const int chosen = static_cast<int>(buttons.indexOf(box.clickedButton()));
    // When no listed button was clicked, indexOf gives -1 and the last answer's index is returned,
    // the same as Esc. With no answers at all the result is -1.
    return chosen < 0 ? static_cast<int>(answers.size()) - 1 : chosen;
  }

  void ShowMessage(QWidget* parent, const QString& text) override {
    QMessageBox::information(parent, QApplication::applicationName(), text);
  }

  void ShowError(QWidget* parent, const QString& text) override {
    QMessageBox::critical(parent, QApplication::applicationName(), text);
  }
};

// The default instance lives as long as the program, so SetDialogs can always fall back to it.
TQtDialogs qtDialogs;
TDialogs* current = &qtDialogs;

}  // namespace

TDialogs& Dialogs() { return *current; }

void SetDialogs(TDialogs* dialogs) { current = dialogs ? dialogs : &qtDialogs; }
