#pragma once
//! What the wizard's controllers share: the two sides' dictionaries, the
//! main window's SQL windows (through a host the main window installs), and
//! small helpers for combo boxes.
//!
//! GUI thread only.

#include <QComboBox>
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

class TDBDictionary;
class TDBObjectFactory;

//! The source or target factory of the global store when its connection is
//! open, else null.
TDBObjectFactory* ConnectedSourceFactory();
TDBObjectFactory* ConnectedTargetFactory();
//! Their dictionaries, or null.
TDBDictionary* SourceDictionary();
TDBDictionary* TargetDictionary();

//! What the wizard asks of the main window: SQL windows on either side.
class TWizardHost {
 public:
  virtual ~TWizardHost() = default;
  //! A source SQL window that runs sql.
  virtual void RunSourceQuery(const std::string& sql) = 0;
  //! A target SQL window that runs sql.
  virtual void RunTargetQuery(const std::string& sql) = 0;
  //! A modal target SQL window that runs sql (the run page's "View").
  virtual void RunTargetModal(const std::string& sql) = 0;
};
//! The installed host, or null (the buttons that need one then do nothing).
TWizardHost* WizardHost();
//! Installs a host (not owned); returns the one before.
TWizardHost* SetWizardHost(TWizardHost* host);

//! Runs a modal dialog: exec(), or the runner a test installed (which
//! answers the dialog and returns its result code).
int RunModal(QDialog& dialog);
using TModalRunner = std::function<int(QDialog&)>;
//! Installs a runner (empty: exec() again); returns the one before.
TModalRunner SetModalRunner(TModalRunner runner);

//! Replaces the combo's items, keeping its text when it is editable.
void FillCombo(QComboBox* combo, const std::vector<std::string>& items);
//! Selects the first entry equal to name (exact, or without regard to case
//! when ignoreCase); false, with nothing changed, when none is.
bool SelectComboText(QComboBox* combo, const std::string& name, bool ignoreCase = false);
//! The combo's current text, as std::string.
std::string ComboText(const QComboBox* combo);
//! The items of a combo.
std::vector<std::string> ComboItems(const QComboBox* combo);

}  // namespace velmora
