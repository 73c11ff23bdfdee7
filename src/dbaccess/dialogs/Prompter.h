#pragma once
//! Every message box, question, input box and file dialog of the window side
//! goes through the installed prompter, so that a test answers it with a
//! recorder instead of a modal dialog that waits for a person. The default
//! shows Qt's standard dialogs. GUI thread only.

#include <QString>
#include <optional>

class QWidget;

namespace velmora {

class TPrompter {
 public:
  //! The answer to a question with a Cancel button.
  enum class TAnswer { Yes, No, Cancel };

  virtual ~TPrompter() = default;
  //! A message with an OK button.
  virtual void Information(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void Warning(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void Error(QWidget* parent, const QString& title, const QString& text) = 0;
  //! A Yes/No question; true for Yes.
  virtual bool Question(QWidget* parent, const QString& title, const QString& text) = 0;
  //! A Yes/No/Cancel question.
  virtual TAnswer QuestionWithCancel(QWidget* parent, const QString& title, const QString& text) = 0;
  //! A one-line input box; nullopt when cancelled.
  virtual std::optional<QString> GetText(QWidget* parent, const QString& title, const QString& label,
                                         const QString& initial) = 0;
  //! File dialogs; an empty text when cancelled. filter is Qt's form
  //! ("Session files (*.uld);;All files (*)").
  virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) = 0;
  virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) = 0;
  virtual QString ExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
};

//! The installed prompter (Qt's standard dialogs when none is).
TPrompter& Prompter();
//! Installs a prompter (not owned; null restores the default). Returns the
//! one installed before.
TPrompter* SetPrompter(TPrompter* prompter);

//! The caption of the program's message boxes.
inline QString AppTitle() { return QStringLiteral("Velmora"); }

}  // namespace velmora
