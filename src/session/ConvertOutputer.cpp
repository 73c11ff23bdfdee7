/*
 * Sends conversion status events to an optional log file and, when TerminalProgress is set, to a
 * one-line progress display on stderr. AttachStatus binds the status's five callbacks to this
 * object's handlers through this, so the outputer has to stay alive while the status can still
 * call them.
 */
#include "session/ConvertOutputer.h"

#include <cstdio>
#include <iostream>

#include "base/Log.h"

namespace velmora {

void TOutputer::OutputLine(const std::string& text) {
  if (OutputFileName.empty()) return;
  // A failed append is reported on stderr once per outputer; later failures stay silent and the
  // run goes on.
  if (!AppendLogLine(OutputFileName, text) && !ReportedWriteError_) {
    ReportedWriteError_ = true;
    std::cerr << "velmora: cannot write log file \"" << OutputFileName << "\"" << std::endl;
  }
}

void TConvertOutputer::AttachStatus(TConvertStatus& status) {
  Status = &status;
  status.OnError = [this](TConvertStatus& s) { HandleError(s); };
  status.OnStop = [this](TConvertStatus& s) { HandleStop(s); };
  status.OnStart = [this](TConvertStatus& s) { HandleStart(s); };
  status.OnEnd = [this](TConvertStatus& s) { HandleEnd(s); };
  status.OnProgress = [this](TConvertStatus& s) { HandleProgress(s); };
}

void TLogConvertOutputer::HandleError(TConvertStatus& s) { OutputLine(s.ErrorText); }

void TLogConvertOutputer::HandleStop(TConvertStatus& s) { OutputLine(s.StopMessage); }

void TLogConvertOutputer::HandleStart(TConvertStatus& s) {
  if (TerminalProgress) std::cerr << ProgressLine(s) << '\r' << std::flush;
}

void TLogConvertOutputer::HandleProgress(TConvertStatus& s) {
  // The escape clears what remains of a longer earlier line, and the carriage return puts the
  // cursor back at line start. HandleEnd ends with a newline instead, so the last line stays
  // visible.
  if (TerminalProgress) std::cerr << ProgressLine(s) << "\x1b[K\r" << std::flush;
}

void TLogConvertOutputer::HandleEnd(TConvertStatus& s) {
  if (TerminalProgress) std::cerr << ProgressLine(s) << "\x1b[K\n" << std::flush;
  std::string text = std::to_string(s.SucceededRows) + " records" + "    Elapsed: " + FormatElapsed(s.ElapsedMs());
  if (s.ErrorCount > 0) text += ".  " + std::to_string(s.ErrorCount) + " rows can not convert.";
  if (!s.SourceDesc.empty() && !s.DestDesc.empty()) {
    OutputLine(s.SourceDesc);
    OutputLine(s.DestDesc);
  }
  OutputLine(text);
}

std::string TLogConvertOutputer::ProgressLine(const TConvertStatus& s) {
  double ms = s.ElapsedMs();
  double rate = ms > 0 ? s.SucceededRows * 1000.0 / ms : 0;
  char buf[256];
  std::string total = s.TotalRows >= 0 ? std::to_string(s.TotalRows) : std::string("?");
  std::snprintf(buf, sizeof buf, "%lld / %s rows, %.0f rows/s, %lld failed", static_cast<long long>(s.SucceededRows),
                total.c_str(), rate, static_cast<long long>(s.ErrorCount));
  std::string line = buf;
  std::int64_t done = s.SucceededRows + s.ErrorCount;
  // Time left extrapolates from rows done, failed ones included: 1000 of 4000 rows in 2000 ms is
  // 500 rows per second, so 3000 / 500 × 1000 = 6000 ms. A count past TotalRows is clipped to 0.
  if (s.TotalRows > 0 && done > 0 && rate > 0) {
    double left = (s.TotalRows - done) / (done * 1000.0 / ms) * 1000.0;
    if (left < 0) left = 0;
    line += ", " + FormatElapsed(left) + " left";
  }
  line += ", elapsed " + FormatElapsed(ms);
  return line;
}

}  // namespace velmora
