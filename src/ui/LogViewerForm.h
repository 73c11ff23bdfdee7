#pragma once
//! "Log": the text kept by the program's in-memory debug log.

#include <QDialog>

class QPlainTextEdit;

namespace velmora {

class TLogViewerForm : public QDialog {
  Q_OBJECT
 public:
  explicit TLogViewerForm(QWidget* parent = nullptr);
  //! Fills the memo with the in-memory log's text (scrolled to its end).
  void Reload();
  QString Text() const;

 private:
  QPlainTextEdit* Memo_;
};

}  // namespace velmora
