#pragma once
//! "About Velmora": the program's name and version and the licences of the
//! libraries it uses.

#include <QDialog>

namespace velmora {

class TAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutDlg(QWidget* parent = nullptr);
  //! The text shown (HTML).
  static QString AboutText();
};

}  // namespace velmora
