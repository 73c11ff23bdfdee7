/*
 * Builds a modal "Log" dialog that shows the debug log's text in a read-only, unwrapped,
 * fixed-width view. The view is filled once when the dialog is built. Reload refreshes it from the
 * log, and Text returns what is on screen.
 */
#include "ui/LogViewerForm.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "base/Log.h"

namespace velmora {

TLogViewerForm::TLogViewerForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LogViewerForm"));
  setWindowTitle(QStringLiteral("Log"));
  Memo_ = new QPlainTextEdit(this);
  Memo_->setObjectName(QStringLiteral("memLog"));
  Memo_->setReadOnly(true);
  Memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* box = new QVBoxLayout(this);
  box->addWidget(Memo_);
  box->addWidget(buttons);
  resize(760, 480);
  Reload();
}

void TLogViewerForm::Reload() {
  // Windows line ends "\r\n" become "\n", so each log line shows as a single line in the
  // plain-text view.
  Memo_->setPlainText(QString::fromStdString(TDebugHelper::GetLogText()).replace("\r\n", "\n"));
  // Scrolling to the maximum after the text is set puts the newest entries in view.
  Memo_->verticalScrollBar()->setValue(Memo_->verticalScrollBar()->maximum());
}

QString TLogViewerForm::Text() const { return Memo_->toPlainText(); }

}  // namespace velmora
