/*
 * Gives the wizard process-wide access to the two connected database sides, to a replaceable host
 * for SQL windows, and to a replaceable modal runner. It also holds combo-box helpers. The host
 * and the runner are plain globals swapped by the Set functions, which return the previous value
 * so a caller can restore it.
 */
#include "wizard/WizardSupport.h"

#include "base/DBGlobalStore.h"
#include "dbaccess/DBObjectFactory.h"

namespace velmora {

namespace {
// The host is not owned, and it stays null until SetWizardHost is called.
TWizardHost* Host = nullptr;

TDBObjectFactory* IfConnected(TDBObjectFactory* f) {
  // A factory whose connection is closed counts as absent, the same as a null one.
  return f && f->GetConnection().Connected() ? f : nullptr;
}
}  // namespace

TDBObjectFactory* ConnectedSourceFactory() { return IfConnected(SourceDBObjectFactory); }
TDBObjectFactory* ConnectedTargetFactory() { return IfConnected(DestDBObjectFactory); }

TDBDictionary* SourceDictionary() {
  TDBObjectFactory* f = ConnectedSourceFactory();
  return f ? &f->GetDictionary() : nullptr;
}

TDBDictionary* TargetDictionary() {
  TDBObjectFactory* f = ConnectedTargetFactory();
  return f ? &f->GetDictionary() : nullptr;
}

TModalRunner& Runner() {
  // A function-local static that starts empty, so RunModal uses exec() until a runner is
  // installed.
  static TModalRunner runner;
  return runner;
}

int RunModal(QDialog& dialog) { return Runner() ? Runner()(dialog) : dialog.exec(); }

TModalRunner SetModalRunner(TModalRunner runner) {
  // The current runner is moved out before the new one is stored, so the caller gets back the
  // exact previous runner.
  TModalRunner before = std::move(Runner());
  Runner() = std::move(runner);
  return before;
}

TWizardHost* WizardHost() { return Host; }

TWizardHost* SetWizardHost(TWizardHost* host) {
  TWizardHost* before = Host;
  Host = host;
  return before;
}

void FillCombo(QComboBox* combo, const std::vector<std::string>& items) {
  // The text is read before clear(), which would otherwise lose it.
  QString text = combo->currentText();
  combo->clear();
  for (const auto& s : items) combo->addItem(QString::fromStdString(s));
  if (combo->isEditable())
    combo->setEditText(text);
  else
    combo->setCurrentIndex(combo->findText(text));
}

bool SelectComboText(QComboBox* combo, const std::string& name, bool ignoreCase) {
  const QString wanted = QString::fromStdString(name);
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemText(i).compare(wanted, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0) {
      combo->setCurrentIndex(i);
      // An editable combo also gets the item's own spelling in its edit text, even when the match
      // ignored case.
      if (combo->isEditable()) combo->setEditText(combo->itemText(i));
      return true;
    }
  }
  return false;
}

std::string ComboText(const QComboBox* combo) { return combo->currentText().toStdString(); }

std::vector<std::string> ComboItems(const QComboBox* combo) {
  std::vector<std::string> out;
  for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
  return out;
}

}  // namespace velmora
