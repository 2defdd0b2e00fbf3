// Answers the program's dialogs from a script and records its messages.
#pragma once

#include <QStringList>
#include <algorithm>
#include <deque>
#include <ostream>

#include "app/dialogs.h"

class TScriptedDialogs : public TDialogs {
 public:
  TScriptedDialogs() { SetDialogs(this); }
  ~TScriptedDialogs() override { SetDialogs(nullptr); }

  // Answers of the next file dialogs; an empty optional cancels.
  std::deque<std::optional<QString>> answers;
  QStringList messages;
  QStringList errors;

  std::optional<QString> OpenFile(QWidget*, const QList<TFileFilter>& filters) override {
    lastFilters = filters;
    return Next();
  }
  std::optional<QString> SaveFile(QWidget*, const QList<TFileFilter>& filters, const QString&) override {
    lastFilters = filters;
    return Next();
  }
  // Answers of the next questions (index into the answers offered); with
  // none left, the last answer (what Esc gives).
  std::deque<int> choices;
  QStringList questions;
  int Ask(QWidget*, const QString& text, const QStringList& answers) override {
    questions << text;
    if (choices.empty()) return static_cast<int>(answers.size()) - 1;
    const int choice = choices.front();
    choices.pop_front();
    return choice;
  }
  // Answers of the next colour dialogs; with none left, a cancel.
  std::deque<QColor> colours;
  std::optional<QColor> ChooseColour(QWidget*, const QColor&) override {
    if (colours.empty()) return std::nullopt;
    const QColor colour = colours.front();
    colours.pop_front();
    return colour;
  }
  // Answers of the next number questions; with none left, a cancel.
  std::deque<int> numbers;
  std::optional<int> AskNumber(QWidget*, const QString& text, int, int min, int max) override {
    questions << text;
    if (numbers.empty()) return std::nullopt;
    const int number = std::clamp(numbers.front(), min, max);
    numbers.pop_front();
    return number;
  }
  // Answers of the next picture and folder dialogs.
  std::deque<QStringList> fileLists;
  QStringList OpenFiles(QWidget*, const QList<TFileFilter>& filters) override {
    lastFilters = filters;
    if (fileLists.empty()) return {};
    const QStringList files = fileLists.front();
    fileLists.pop_front();
    return files;
  }
  std::optional<QString> OpenFolder(QWidget*) override { return Next(); }
  void ShowMessage(QWidget*, const QString& text) override { messages << text; }
  void ShowError(QWidget*, const QString& text) override { errors << text; }

  QList<TFileFilter> lastFilters;

 private:
  std::optional<QString> Next() {
    if (answers.empty()) return std::nullopt;
    std::optional<QString> answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
