/*
 * Looks for help pages in a list of candidate directories and opens the first match with the
 * desktop's opener. LogonHelpTopic maps a provider name to its logon page path.
 */
#include "dbaccess/dialogs/HelpTopics.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "dbaccess/dialogs/Prompter.h"

namespace velmora {

QString HelpPagePath(const QString& page) {
  QStringList dirs;
  const QString env = qEnvironmentVariable("VELMORA_HELP_DIR");
  if (!env.isEmpty()) dirs << env;
  // applicationDirPath needs a QCoreApplication, so this candidate is skipped when none exists.
  if (QCoreApplication::instance())
    dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velmora/help");
#ifdef VELMORA_SOURCE_HELP_DIR
  dirs << QStringLiteral(VELMORA_SOURCE_HELP_DIR);
#endif
  for (const QString& dir : dirs) {
    QFileInfo file(QDir(dir).filePath(page));
    // The first directory holding a regular file wins. The canonical path resolves the ".." of the
    // installed-program candidate.
    if (file.isFile()) return file.canonicalFilePath();
  }
  return {};
}

QString LogonHelpTopic(const QString& providerName) {
  QString name = providerName.toLower();
  // For example, "SQL Server" gives "logon/mssql_logon.html", and "PostgreSQL" gives
  // "logon/postgresql_logon.html".
  if (name == QStringLiteral("sql server")) name = QStringLiteral("mssql");
  return QStringLiteral("logon/") + name + QStringLiteral("_logon.html");
}

void OpenHelpTopic(QWidget* parent, const QString& page) {
  const QString path = HelpPagePath(page);
  if (path.isEmpty()) {
    Prompter().Error(parent, AppTitle(), QStringLiteral("The help page \"") + page + QStringLiteral("\" is not installed."));
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace velmora
