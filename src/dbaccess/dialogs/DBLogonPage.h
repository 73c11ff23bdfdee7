#pragma once
//! One side's page of the logon dialog: the "Database type" choice (DB2,
//! SQL Server, SQLite, PostgreSQL) above the logon form of that kind.
//! Choosing another type switches the side's kind in the application object
//! (its factory and the stores that point at it are made again, which
//! disconnects the side) and remembers the choice per side in the settings
//! store ("SourceDBType" / "TargetDBType" under Software\Quillbay\Velmora).
//! GUI thread only.

#include <QString>
#include <QWidget>
#include <string>

class QComboBox;
class QVBoxLayout;

namespace velmora {

class TDBLogonForm;
class TDBObjectFactory;
class TDBWorker;

class TDBLogonPage : public QWidget {
  Q_OBJECT
 public:
  //! source: the source side (else the target). worker (not owned) runs the
  //! side's connects.
  TDBLogonPage(bool source, TDBWorker* worker, QWidget* parent = nullptr);

  TDBLogonForm* Form() const { return Form_; }
  QComboBox& TypeCombo() const { return *CbbType_; }
  bool IsSource() const { return Source_; }
  //! The side's factory (the process-wide one).
  TDBObjectFactory* Factory() const;
  //! Switches the side to a kind (word or provider name); false (and a
  //! message) when that kind cannot be made.
  bool SetKind(const QString& kind);
  //! The side's provider name ("DB2", "SQL Server", ...).
  QString ProviderName() const;
  bool Connected() const;

 signals:
  //! The side's kind changed (the form was made again).
  void KindChanged();
  void ConnectFinished(bool connected);

 private:
  bool Source_;
  TDBWorker* Worker_;
  QComboBox* CbbType_;
  QVBoxLayout* Box_;
  TDBLogonForm* Form_ = nullptr;
  void RebuildForm();
};

//! The four provider names, in the order of the "Database type" list.
QStringList DBTypeChoices();
//! The settings value of a side ("SourceDBType" / "TargetDBType").
std::string RememberedDBTypeValue(bool source);
//! Switches both sides to the kinds remembered in the settings store (when
//! set and different); a kind that cannot be made is logged and left.
void ApplyRememberedDBTypes();

}  // namespace velmora
