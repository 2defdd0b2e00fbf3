#include "app/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QString FilterText(const QList<TFileFilter>& filters) {
  QStringList entries;
  for (const TFileFilter& filter : filters)
    entries << filter.description + " (" + filter.patterns.join(' ') + ")";
  return entries.join(";;");
}

class TQtDialogs final : public TDialogs {
 public:
  std::optional<QString> OpenFile(QWidget* parent, const QList<TFileFilter>& filters) override {
    const QString path = QFileDialog::getOpenFileName(parent, {}, {}, FilterText(filters));
    if (path.isEmpty()) return std::nullopt;
    return path;
  }

  std::optional<QString> SaveFile(QWidget* parent, const QList<TFileFilter>& filters,
                                  const QString& defaultSuffix) override {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(FilterText(filters));
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
  }

  void ShowMessage(QWidget* parent, const QString& text) override {
    QMessageBox::information(parent, QApplication::applicationName(), text);
  }

  void ShowError(QWidget* parent, const QString& text) override {
    QMessageBox::critical(parent, QApplication::applicationName(), text);
  }
};

TQtDialogs qtDialogs;
TDialogs* current = &qtDialogs;

}  // namespace

TDialogs& Dialogs() { return *current; }

void SetDialogs(TDialogs* dialogs) { current = dialogs ? dialogs : &qtDialogs; }
