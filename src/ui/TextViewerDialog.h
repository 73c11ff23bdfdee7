#pragma once
//! The program's own read-only viewer for a text file (a run script just
//! written). A script is never handed to the desktop's opener, which could
//! run it instead of showing it. GUI thread only.

#include <QDialog>

class QPlainTextEdit;

namespace velmora {

class TTextViewerDialog : public QDialog {
  Q_OBJECT
 public:
  //! Reads the file now; a file that cannot be read shows why instead.
  explicit TTextViewerDialog(const QString& path, QWidget* parent = nullptr);
  QPlainTextEdit* Viewer() const { return Text_; }

 private:
  QPlainTextEdit* Text_;
};

}  // namespace velmora
