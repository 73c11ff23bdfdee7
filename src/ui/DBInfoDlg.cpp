/*
 * Builds the database information dialog: a toolbar with Close and Copy above a read-only memo.
 * SetInfo fills the memo through BuildText, and Copy puts the memo's current text on the
 * clipboard.
 */
#include "ui/DBInfoDlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmora {

TDBInfoDlg::TDBInfoDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DBInfoDlg"));
  setWindowTitle(QStringLiteral("Database Information"));
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QAction* close = bar->addAction(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("actClose"));
  QAction* copy = bar->addAction(QStringLiteral("Copy"));
  copy->setObjectName(QStringLiteral("actCopy"));
  Memo_ = new QPlainTextEdit(this);
  Memo_->setObjectName(QStringLiteral("memInfo"));
  Memo_->setReadOnly(true);
  auto* box = new QVBoxLayout(this);
  box->addWidget(bar);
  box->addWidget(Memo_);
  // Close accepts the dialog, so exec() returns Accepted.
  connect(close, &QAction::triggered, this, &QDialog::accept);
  connect(copy, &QAction::triggered, this, [this]() { QApplication::clipboard()->setText(Text()); });
  resize(460, 260);
}

QString TDBInfoDlg::BuildText(const QString& sourceInfo, const QString& targetInfo) {
  QString text;
  // The copy is needed because replace changes the string in place. For example, "DB Type:
  // SQLite\r\nVersion: 3" gives "[Source DB]\nDB Type: SQLite\nVersion: 3\n\n". An empty side adds
  // no section, so two empty sides give "".
  if (!sourceInfo.isEmpty()) text += "[Source DB]\n" + QString(sourceInfo).replace("\r\n", "\n") + "\n\n";
  if (!targetInfo.isEmpty()) text += "[Target DB]\n" + QString(targetInfo).replace("\r\n", "\n") + "\n\n";
  return text;
}

void TDBInfoDlg::SetInfo(const QString& sourceInfo, const QString& targetInfo) {
  Memo_->setPlainText(BuildText(sourceInfo, targetInfo));
}

QString TDBInfoDlg::Text() const { return Memo_->toPlainText(); }

}  // namespace velmora
