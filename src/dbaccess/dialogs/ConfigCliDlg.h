#pragma once
//! "Configure DB2 CLI Driver": where IBM's CLI driver (clidriver) is. "OK"
//! records the folder (settings "CLIDriverFolder" under
//! Software\Quillbay\DB2List) and the driver library <folder>/lib/libdb2o.so
//! in the program's own ODBC driver list under the DB2 driver name; the
//! user's PATH is never changed.

#include <QDialog>

class QLineEdit;

namespace velmora {

class TConfigCliDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TConfigCliDlg(QWidget* parent = nullptr);
  //! Shows the dialog; true when the user confirmed and the folder was recorded.
  static bool Execute(QWidget* parent);
  //! "OK": checks and records; false (dialog stays) on a failure.
  bool Apply();
  QLineEdit& FolderEdit() const { return *EdtFolder_; }
  //! The library recorded for a folder.
  static QString DriverLibrary(const QString& folder);

 private:
  QLineEdit* EdtFolder_;
};

}  // namespace velmora
