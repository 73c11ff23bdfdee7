/*
 * Provides a read-only, fixed-font text window whose content is set after it is built. Show
 * creates one, titles it, fills it and opens it without blocking, and the window frees itself when
 * closed.
 */
#include "ui/TextViewerForm.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velmora {

TTextViewerForm::TTextViewerForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TextViewerForm"));
  setWindowTitle(QStringLiteral("Text"));
  Memo_ = new QPlainTextEdit(this);
  Memo_->setObjectName(QStringLiteral("memText"));
  Memo_->setReadOnly(true);
  Memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* box = new QVBoxLayout(this);
  box->addWidget(Memo_);
  box->addWidget(buttons);
  resize(560, 400);
}

void TTextViewerForm::SetText(const QString& text) { Memo_->setPlainText(text); }

QString TTextViewerForm::Text() const { return Memo_->toPlainText(); }

TTextViewerForm* TTextViewerForm::Show(QWidget* parent, const QString& title, const QString& text) {
  auto* form = new TTextViewerForm(parent);
  // Qt deletes the form when it closes, so the pointer Show returns must not be used after the
  // user closes the window.
  form->setAttribute(Qt::WA_DeleteOnClose);
  // An empty title keeps the plain "Text" caption set by the constructor.
  if (!title.isEmpty()) form->setWindowTitle(QStringLiteral("Text - ") + title);
  form->SetText(text);
  form->show();
  return form;
}

}  // namespace velmora
