/*
 * Builds the About dialog: a rich-text label with the program version and the libraries' licences,
 * and an OK button that accepts and closes it.
 */
#include "ui/AboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>
#include <Qsci/qsciglobal.h>

#include "base/Version.h"

namespace velmora {

// %1 takes the program version, %2 the Qt version the running library reports, and %3 the
// QScintilla version compiled in.
QString TAboutDlg::AboutText() {
  const QString version = QString::fromStdString(VersionText());
  return QStringLiteral("<h3>Velmora %1</h3>"
                        "<p>Copies data between DB2, SQL Server, SQLite and PostgreSQL databases.</p>"
                        "<p>Built with these libraries, under their licences:</p><ul>"
                        "<li>Qt %2 &mdash; GNU LGPL version 3</li>"
                        "<li>QScintilla %3 &mdash; GNU GPL version 3</li>"
                        "<li>unixODBC &mdash; GNU LGPL version 2.1</li>"
                        "<li>PCRE2 &mdash; BSD licence</li>"
                        "<li>libssh &mdash; GNU LGPL version 2.1</li>"
                        "<li>Nettle &mdash; GNU LGPL version 3 or GNU GPL version 2</li>"
                        "<li>libpq &mdash; PostgreSQL licence</li>"
                        "<li>SQLite &mdash; public domain</li></ul>")
      .arg(version, QString::fromLatin1(qVersion()), QString::fromLatin1(QSCINTILLA_VERSION_STR));
}

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutDlg"));
  setWindowTitle(QStringLiteral("About Velmora"));
  // The format is set to rich text so the HTML is rendered, and word wrap lets the list fit the
  // 420-pixel minimum width.
  auto* text = new QLabel(AboutText(), this);
  text->setObjectName(QStringLiteral("lblAbout"));
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* box = new QVBoxLayout(this);
  box->addWidget(text);
  box->addWidget(buttons);
  setMinimumWidth(420);
}

}  // namespace velmora
