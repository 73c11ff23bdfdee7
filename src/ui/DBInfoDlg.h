#pragma once
//! "Database Information": the kind and server version of each connected
//! side, with "Copy" (the whole text to the clipboard) and "Close".

#include <QDialog>

class QPlainTextEdit;

namespace velmora {

class TDBInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDBInfoDlg(QWidget* parent = nullptr);
  //! Fills the memo from the two sides' info texts ("DB Type: ...\r\nVersion:
  //! ...", empty for a side that is not connected).
  void SetInfo(const QString& sourceInfo, const QString& targetInfo);
  QString Text() const;
  //! The memo's text as the sections are built (pure).
  static QString BuildText(const QString& sourceInfo, const QString& targetInfo);

 private:
  QPlainTextEdit* Memo_;
};

}  // namespace velmora
