#pragma once
//! The error report: what the program shows when an error reaches the top
//! (an unhandled error in window mode, a failed start, errors logged during a
//! conversion). The window toolkit installs a handler that shows the error
//! report dialog; without one (command-line mode, tests) the message goes to
//! standard error. Main thread only.

#include <functional>
#include <string>

namespace velmora {

using TErrorReportHandler = std::function<void(const std::string& message)>;

//! Installs the handler (an empty one restores the standard-error default).
//! Returns the handler that was installed before.
TErrorReportHandler SetErrorReportHandler(TErrorReportHandler handler);
//! Shows the error report with the message. Never throws: a handler that
//! throws is logged and the message goes to standard error.
void ShowErrorReport(const std::string& message);

}  // namespace velmora
