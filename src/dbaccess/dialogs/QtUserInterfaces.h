#pragma once
//! The Qt answers to what the core asks a person: the logon dialog of a
//! kind (TDBLogonUI), the unknown SSH host key (TSSHHostKeyUI) and the error
//! report. Each may be called from a worker thread: it then runs on the GUI
//! thread and the worker waits for the answer. Messages go through the
//! prompter, so tests answer them.

#include <string>

namespace velmora {

//! Installs the three (idempotent). Needs a QApplication.
void InstallQtDialogUIs();
//! The host key question as the dialog shows it: the core's text with its
//! line breaks, the fingerprint included. Pure.
std::string HostKeyQuestionText(const std::string& question);

}  // namespace velmora
