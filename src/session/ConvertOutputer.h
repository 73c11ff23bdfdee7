#pragma once
//! What a run says, and to whom: outputers receive the run's lines and follow
//! the convert status through its events. TLogConvertOutputer writes lines
//! into the run's log file (command-line runs); the window adapts
//! TConvertOutputer to its progress bar and memo.

#include <string>

#include "session/ConvertStatus.h"

namespace velmora {

class TOutputer {
 public:
  virtual ~TOutputer() = default;
  //! The log file of the run; empty: lines go nowhere but the debug log.
  std::string OutputFileName;
  virtual void AttachStatus(TConvertStatus& status) = 0;
  virtual void Clear() {}
  //! Appends "[time] text" to OutputFileName (when set). Never throws; a log
  //! file that cannot be written is reported once on standard error.
  virtual void OutputLine(const std::string& text);

 private:
  bool ReportedWriteError_ = false;
};

class TConvertOutputer : public TOutputer {
 public:
  //! Wires the five events of the status to the Handle* operations.
  void AttachStatus(TConvertStatus& status) override;
  TConvertStatus* Status = nullptr;
  virtual void HandleError(TConvertStatus& s) {}
  virtual void HandleStop(TConvertStatus& s) {}
  virtual void HandleStart(TConvertStatus& s) {}
  virtual void HandleEnd(TConvertStatus& s) {}
  virtual void HandleProgress(TConvertStatus& s) {}
};

//! The command line's outputer: errors, stops and each item's end result go
//! to the log file. With a terminal progress display attached, it also draws
//! a progress line per item on standard error.
class TLogConvertOutputer : public TConvertOutputer {
 public:
  //! Draw a live progress line on standard error (only when it is a terminal).
  bool TerminalProgress = false;
  void HandleError(TConvertStatus& s) override;
  void HandleStop(TConvertStatus& s) override;
  void HandleStart(TConvertStatus& s) override;
  void HandleEnd(TConvertStatus& s) override;
  void HandleProgress(TConvertStatus& s) override;
  //! The progress line: rows done, rows/s, failed rows, time left when the
  //! total is known.
  static std::string ProgressLine(const TConvertStatus& s);
};

}  // namespace velmora
