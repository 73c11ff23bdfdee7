#pragma once
// A prompter for the window side's tests: records every message, question and
// file dialog, and answers from queues the test fills (Yes, empty text and
// "cancelled" when a queue is empty). Installed for its lifetime.

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "dbaccess/dialogs/Prompter.h"

namespace velmora::test {

class TRecordingPrompter final : public TPrompter {
 public:
  TRecordingPrompter() { Before_ = SetPrompter(this); }
  ~TRecordingPrompter() override { SetPrompter(Before_); }

  // What was shown, one entry per call: "<kind>: <title>: <text>".
  QStringList Shown;
  // The answers given, in order.
  std::deque<TAnswer> Answers;
  std::deque<std::optional<QString>> Texts;
  std::deque<QString> Files;

  void Information(QWidget*, const QString& title, const QString& text) override { Record("info", title, text); }
  void Warning(QWidget*, const QString& title, const QString& text) override { Record("warning", title, text); }
  void Error(QWidget*, const QString& title, const QString& text) override { Record("error", title, text); }
  bool Question(QWidget*, const QString& title, const QString& text) override {
    Record("question", title, text);
    return Next() == TAnswer::Yes;
  }
  TAnswer QuestionWithCancel(QWidget*, const QString& title, const QString& text) override {
    Record("question", title, text);
    return Next();
  }
  std::optional<QString> GetText(QWidget*, const QString& title, const QString& label, const QString&) override {
    Record("input", title, label);
    if (Texts.empty()) return std::nullopt;
    auto t = Texts.front();
    Texts.pop_front();
    return t;
  }
  QString OpenFileName(QWidget*, const QString& caption, const QString&, const QString&) override {
    return NextFile("open", caption);
  }
  QString SaveFileName(QWidget*, const QString& caption, const QString&, const QString&) override {
    return NextFile("save", caption);
  }
  QString ExistingDirectory(QWidget*, const QString& caption, const QString&) override {
    return NextFile("folder", caption);
  }
  // The last text shown, or empty.
  QString Last() const { return Shown.isEmpty() ? QString() : Shown.last(); }

 private:
  void Record(const char* kind, const QString& title, const QString& text) {
    Shown << QString::fromLatin1(kind) + ": " + title + ": " + text;
  }
  TAnswer Next() {
    if (Answers.empty()) return TAnswer::Yes;
    TAnswer a = Answers.front();
    Answers.pop_front();
    return a;
  }
  QString NextFile(const char* kind, const QString& caption) {
    Record(kind, caption, QString());
    if (Files.empty()) return QString();
    QString f = Files.front();
    Files.pop_front();
    return f;
  }
  TPrompter* Before_ = nullptr;
};

}  // namespace velmora::test
