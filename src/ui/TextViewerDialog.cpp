/*
 * Shows one file's text in a read-only, unwrapped, fixed-font view. The file is read once in the
 * constructor and decoded as UTF-8. When the file cannot be opened, the view shows the path and
 * the open error instead.
 */
#include "ui/TextViewerDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velmora {

TTextViewerDialog::TTextViewerDialog(const QString& path, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TextViewerDlg"));
  setWindowTitle(path);
  Text_ = new QPlainTextEdit(this);
  Text_->setObjectName(QStringLiteral("memText"));
  Text_->setReadOnly(true);
  Text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  Text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The whole file is read at once, so a large file is held entirely in memory.
  QFile file(path);
  if (file.open(QIODevice::ReadOnly))
    Text_->setPlainText(QString::fromUtf8(file.readAll()));
  else
    Text_->setPlainText(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Text_);
  layout->addWidget(buttons);
  resize(760, 260);
}

}  // namespace velmora
