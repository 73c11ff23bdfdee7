#pragma once
//! "Text": a read-only window for a long value (a memo cell of a grid, a
//! table's structure). GUI thread only.

#include <QDialog>

class QPlainTextEdit;

namespace velmora {

class TTextViewerForm : public QDialog {
  Q_OBJECT
 public:
  explicit TTextViewerForm(QWidget* parent = nullptr);
  void SetText(const QString& text);
  QString Text() const;
  //! Opens a viewer that frees itself when closed; returns it.
  static TTextViewerForm* Show(QWidget* parent, const QString& title, const QString& text);

 private:
  QPlainTextEdit* Memo_;
};

}  // namespace velmora
