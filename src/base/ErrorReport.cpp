/*
 * Keeps one replaceable handler in a function-local static. ShowErrorReport tries that handler and
 * falls back on standard error when none is set or it throws.
 */
#include "base/ErrorReport.h"

#include <cstdio>
#include <exception>

#include "base/Log.h"

namespace velmora {

namespace {

TErrorReportHandler& Handler() {
  static TErrorReportHandler handler;
  return handler;
}

void ToStandardError(const std::string& message) { std::fprintf(stderr, "velmora: %s\n", message.c_str()); }

}  // namespace

TErrorReportHandler SetErrorReportHandler(TErrorReportHandler handler) {
  // The old handler is moved out before the new one is stored, so the caller can restore it later.
  TErrorReportHandler old = std::move(Handler());
  Handler() = std::move(handler);
  return old;
}

void ShowErrorReport(const std::string& message) {
  try {
    if (Handler()) {
      Handler()(message);
      return;
    }
  } catch (const std::exception& e) {
    TLog::Logger().Error(std::string("The error report could not be shown: ") + e.what());
  } catch (...) {
    TLog::Logger().Error("The error report could not be shown");
  }
  ToStandardError(message);
}

}  // namespace velmora
