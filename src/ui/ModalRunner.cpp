#include "ui/ModalRunner.h"

#include <QDialog>

namespace velmora {
namespace {

TModalRunner& Installed() {
  static TModalRunner runner;
  return runner;
}

}  // namespace

int RunModal(QDialog& dialog) {
  // A copy: the runner may install another one while it runs.
  TModalRunner runner = Installed();
  return runner ? runner(dialog) : dialog.exec();
}

TModalRunner SetModalRunner(TModalRunner runner) {
  TModalRunner before = std::move(Installed());
  Installed() = std::move(runner);
  return before;
}

}  // namespace velmora
