#pragma once
//! Every modal dialog of the save/run-script/schedule windows is shown
//! through RunModal, so that a test drives it (fills its edits, presses its
//! buttons) instead of an event loop that waits for a person. The default
//! calls QDialog::exec. GUI thread only.

#include <functional>

class QDialog;

namespace velmora {

//! What shows a dialog modally and returns its result (QDialog::Accepted or
//! QDialog::Rejected).
using TModalRunner = std::function<int(QDialog&)>;

//! Shows the dialog through the installed runner (exec() when none is).
int RunModal(QDialog& dialog);
//! Installs a runner (an empty one restores exec()); returns the one before.
TModalRunner SetModalRunner(TModalRunner runner);

}  // namespace velmora
