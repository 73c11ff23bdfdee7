#pragma once
//! "Rename Tab Name": shows the current tab name and asks for a new one.

#include <QDialog>

class QLabel;
class QLineEdit;

namespace velmora {

class TTabRenameDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TTabRenameDlg(const QString& current, QWidget* parent = nullptr);
  QString NewName() const;

 private:
  QLineEdit* Edit_;
};

}  // namespace velmora
