/*
 * Routes message boxes, questions and text and file prompts through a TPrompter. Prompter returns
 * the prompter installed with SetPrompter, or, when none is installed, a built-in one backed by
 * QMessageBox, QInputDialog and QFileDialog. SetPrompter returns the previous prompter so a caller
 * can put it back.
 */
#include "dbaccess/dialogs/Prompter.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace velmora {
namespace {

class TQtPrompter final : public TPrompter {
 public:
  void Information(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::information(parent, title, text);
  }
  void Warning(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::warning(parent, title, text);
  }
  void Error(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::critical(parent, title, text);
  }
  bool Question(QWidget* parent, const QString& title, const QString& text) override {
    // Only an explicit Yes gives true; closing the box counts as No.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  TAnswer QuestionWithCancel(QWidget* parent, const QString& title, const QString& text) override {
    switch (QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
      case QMessageBox::Yes:
        return TAnswer::Yes;
      case QMessageBox::No:
        return TAnswer::No;
      // Any answer other than Yes or No, including Cancel, is reported as Cancel.
      default:
        return TAnswer::Cancel;
    }
  }
  std::optional<QString> GetText(QWidget* parent, const QString& title, const QString& label,
                                 const QString& initial) override {
    bool ok = false;
    QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    // A cancelled dialog gives nullopt, which differs from an accepted empty text.
    if (!ok) return std::nullopt;
    return text;
  }
  QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override {
    // The file and directory prompts return an empty string when cancelled.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
  }
  QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override {
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
  }
  QString ExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) override {
    return QFileDialog::getExistingDirectory(parent, caption, dir);
  }
};

TPrompter*& Installed() {
  // A function-local static holds the installed prompter; it starts as null, which means the
  // built-in prompter is used.
  static TPrompter* prompter = nullptr;
  return prompter;
}

}  // namespace

TPrompter& Prompter() {
  static TQtPrompter standard;
  TPrompter* p = Installed();
  // The built-in prompter is created on first use and lives until the program exits.
  return p ? *p : standard;
}

TPrompter* SetPrompter(TPrompter* prompter) {
  TPrompter* before = Installed();
  // Passing nullptr removes the installed prompter, so the built-in one is used again.
  Installed() = prompter;
  return before;
}

}  // namespace velmora
