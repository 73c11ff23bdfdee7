#pragma once
//! The bundled HTML help pages and how they are opened: with the desktop's
//! opener (xdg-open). Pages are looked for in $VELMORA_HELP_DIR, then in
//! share/velmora/help beside the installed program (<prefix>/bin/..), then in
//! the source tree's share/help (a build run where it was built).

#include <QString>

class QWidget;

namespace velmora {

//! The full path of a page ("index.html", "logon/db2_logon.html"), or empty
//! when it is not found.
QString HelpPagePath(const QString& page);
//! The logon page of a provider: "logon/" + the lower-case provider name
//! ("sql server" written "mssql") + "_logon.html".
QString LogonHelpTopic(const QString& providerName);
//! Opens the page with the desktop's opener; a page that is not installed
//! is reported through the prompter.
void OpenHelpTopic(QWidget* parent, const QString& page);

}  // namespace velmora
