/*
 * Connects the core's questions to Qt dialogs. InstallQtDialogUIs hands the SSH host key hook and
 * the logon hook two function-local statics, and hands the error report hook a lambda. Each of
 * them sends its dialog through OnGuiThread, so a calling worker thread blocks until the GUI
 * thread has the answer.
 */
#include "dbaccess/dialogs/QtUserInterfaces.h"

#include <QApplication>
#include <QThread>
#include <functional>

#include "base/ErrorReport.h"
#include "dbaccess/DBLogon.h"
#include "dbaccess/DBLogonUI.h"
#include "dbaccess/dialogs/DBLogonForm.h"
#include "dbaccess/dialogs/Prompter.h"
#include "dbaccess/ssh/SSHHostKeyUI.h"

namespace velmora {
namespace {

// Runs f on the GUI thread and waits for it when called from another one.
void OnGuiThread(const std::function<void()>& f) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    f();
    return;
  }
  // BlockingQueuedConnection runs f on the application's thread and waits until it has finished,
  // so the lambdas may capture locals by reference; the check above keeps the GUI thread from
  // waiting on itself.
  QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
}

QWidget* ActiveWindow() { return QApplication::activeWindow(); }

class TQtSSHHostKeyUI final : public TSSHHostKeyUI {
 public:
  bool Interactive() const override { return true; }
  bool ConfirmHostKey(const std::string& question) override {
    bool yes = false;
    OnGuiThread([&]() {
      yes = Prompter().Question(ActiveWindow(), QStringLiteral("SSH"),
                                QString::fromStdString(HostKeyQuestionText(question)));
    });
    return yes;
  }
};

class TQtDBLogonUI final : public TDBLogonUI {
 public:
  bool ShowLogonDialog(TDBLogon& logon, const std::string& role) override {
    bool ok = false;
    OnGuiThread([&]() { ok = TDBLogonForm::ExecuteSingle(logon, role, ActiveWindow()); });
    return ok;
  }
  void ShowError(const std::string& text) override {
    OnGuiThread([&]() { Prompter().Error(ActiveWindow(), AppTitle(), QString::fromStdString(text)); });
  }
};

}  // namespace

std::string HostKeyQuestionText(const std::string& question) {
  std::string text = question;
  // Erasing the CR leaves at on the LF, so the next search resumes there; for example, "a\r\nb"
  // becomes "a\nb".
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

void InstallQtDialogUIs() {
  // Statics live until the program exits, so the pointers handed to the setters stay valid across
  // repeated installs.
  static TQtSSHHostKeyUI hostKeys;
  static TQtDBLogonUI logons;
  SetSSHHostKeyUI(&hostKeys);
  SetDBLogonUI(&logons);
  SetErrorReportHandler([](const std::string& message) {
    OnGuiThread([&]() { Prompter().Error(ActiveWindow(), AppTitle(), QString::fromStdString(message)); });
  });
}

}  // namespace velmora
