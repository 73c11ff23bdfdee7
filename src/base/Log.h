#pragma once
//! Named loggers and their appenders. "Global" takes almost every line;
//! "cmdline" is the only logger that reaches the command-line log file.
//!
//! Threads: loggers and memory appenders are meant for one thread at a time
//! (a logger's appender list is guarded so that lines logged from a worker
//! thread while the main thread attaches an appender stay safe). File appends
//! are serialised by one process-wide lock shared with AppendLogLine.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace velmora {

enum TLogLevel : std::uint8_t { llDebug = 0, llInfo = 1, llWarn = 2, llError = 3, llFatal = 4 };

//! "[debug]\t" .. "[fatal]\t"; a value outside 1..4 gives the debug prefix.
const char* LogLevelPrefix(int level);

//! The local time as "yyyy-mm-dd hh:mm:ss:zzz".
std::string LogTimeStamp();

//! A sink of log lines; keeps lines at or above Level.
class TLogAppender {
 public:
  virtual ~TLogAppender() = default;
  std::uint8_t Level = llDebug;
  //! Takes one formatted line. Never throws.
  virtual void Append(const std::string& line) = 0;
};

//! Appends "[time] line\r\n" to a file, opening and closing it per line.
//! An empty file name discards every line. A file that cannot be written is
//! reported once (to standard error and through LastError) and the line is
//! dropped: logging never throws, so an error handler that logs cannot abort
//! a conversion.
class TFileLogAppender : public TLogAppender {
 public:
  explicit TFileLogAppender(std::string fileName = {});
  void Append(const std::string& line) override;
  const std::string& FileName() const { return FileName_; }
  //! Tries to open the file for appending; empty on success, else the reason.
  //! Used at start so that an unusable log file is reported before any work.
  std::string CheckWritable() const;
  //! The first write failure seen, or empty.
  std::string LastError() const;

 private:
  std::string FileName_;
  mutable std::mutex ErrorLock_;
  std::string LastError_;
  bool Reported_ = false;
};

//! Keeps lines ("time\tline") in memory, cut to about MaxLength characters.
class TMemoryLogAppender : public TLogAppender {
 public:
  explicit TMemoryLogAppender(std::uint8_t level = llDebug, std::size_t maxLength = 0);
  void Append(const std::string& line) override;
  //! All lines, each ended by "\r\n".
  std::string GetText() const;
  void Clear();
  std::size_t MaxLength = 0;
  const std::vector<std::string>& Lines() const { return Lines_; }

 private:
  mutable std::mutex Lock_;
  std::vector<std::string> Lines_;
  int AppendCounter_ = 0;
};

//! A named logger; passes lines to its appenders (which it does not own).
class TLogger {
 public:
  explicit TLogger(std::string name) : Name_(std::move(name)) {}
  const std::string& Name() const { return Name_; }
  void AddAppender(TLogAppender* appender);
  //! Detaches every occurrence of the appender; lines no longer reach it.
  void RemoveAppender(TLogAppender* appender);
  void Debug(const std::string& text) { Log(llDebug, text); }
  void Info(const std::string& text) { Log(llInfo, text); }
  void Warn(const std::string& text) { Log(llWarn, text); }
  void Error(const std::string& text) { Log(llError, text); }
  void Fatal(const std::string& text) { Log(llFatal, text); }
  //! Passes the line to every appender whose level it reaches, in the order
  //! they were added. Never throws: a failing appender loses the line.
  void Log(int level, const std::string& text);
  static std::string FormatLine(int level, const std::string& text);

 private:
  std::string Name_;
  std::mutex Lock_;
  std::vector<TLogAppender*> Appenders_;
};

//! The table of named loggers (names compared without regard to case).
class TLog {
 public:
  static TLogger& GetLogger(const std::string& name);
  //! The "Global" logger.
  static TLogger& Logger();
};

//! Appends "[time] text\r\n" to a file under the process-wide append lock.
//! Returns false (and does not throw) when the file cannot be written.
bool AppendLogLine(const std::string& path, const std::string& text);

//! The whole-process debug memory log (512 K characters) on "Global".
class TDebugHelper {
 public:
  static std::string GetLogText();
  static void Clear();
  //! Attaches the debug memory log; called once at start-up.
  static void Init();
};

//! The error-only memory log that window mode keeps while it runs (none in
//! command-line mode, where errors go to standard error and the log file).
class TExceptionStat {
 public:
  static void Start();
  static void Stop();
  static bool HasErrors();
  static void Clear();
  static std::string GetText();
  //! When HasErrors: shows the error report (ErrorReport.h) with the text,
  //! then clears the error log. The wizard's run page clears the log when a
  //! run starts and calls this with "Convert Has Exception." on the GUI
  //! thread when the run has ended, so that a run that logged errors
  //! (rejected rows, a failed table) is reported even though the page only
  //! says "Finished". Main thread only.
  static void ReportErrors(const std::string& text);
};

}  // namespace velmora
