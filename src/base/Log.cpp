/*
 * Routes each logged line from a named TLogger to every attached appender whose Level the line
 * reaches, prefixed by its level tag. File appenders reopen their file for each line and share one
 * process-wide lock with AppendLogLine, so appends from different writers do not interleave.
 * Memory appenders keep lines in a vector and trim it toward MaxLength. TLog creates loggers on
 * first request. TDebugHelper and TExceptionStat each attach one memory appender to "Global".
 */
#include "base/Log.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>

#include "base/ErrorReport.h"
#include "base/FileUtils.h"

namespace velmora {

namespace {

std::mutex& AppendLock() {
  static std::mutex lock;
  return lock;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

const char* LogLevelPrefix(int level) {
  switch (level) {
    case llInfo:
      return "[info]\t";
    case llWarn:
      return "[warn]\t";
    case llError:
      return "[error]\t";
    case llFatal:
      return "[fatal]\t";
    default:
      return "[debug]\t";
  }
}

std::string LogTimeStamp() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  localtime_r(&tv.tv_sec, &tm);
  char buf[40];
  // Milliseconds come from tv_usec, so 123456 microseconds prints as "123".
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d:%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(tv.tv_usec / 1000));
  return buf;
}

bool AppendLogLine(const std::string& path, const std::string& text) {
  // An empty path discards the line and still counts as success.
  if (path.empty()) return true;
  std::string line = "[" + LogTimeStamp() + "] " + text + "\r\n";
  std::lock_guard<std::mutex> guard(AppendLock());
  return WriteBytesToFile(path, O_CREAT | O_APPEND, line) == 0;
}

// ---- TFileLogAppender

TFileLogAppender::TFileLogAppender(std::string fileName) : FileName_(std::move(fileName)) {}

std::string TFileLogAppender::CheckWritable() const {
  if (FileName_.empty()) return {};
  int fd = ::open(FileName_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return "Cannot write log file \"" + FileName_ + "\": " + std::strerror(errno);
  ::close(fd);
  return {};
}

std::string TFileLogAppender::LastError() const {
  std::lock_guard<std::mutex> g(ErrorLock_);
  return LastError_;
}

void TFileLogAppender::Append(const std::string& line) {
  if (FileName_.empty()) return;
  // The line is formatted before the lock is taken, so the lock covers only the file write.
  std::string text = "[" + LogTimeStamp() + "] " + line + "\r\n";
  int err;
  {
    std::lock_guard<std::mutex> guard(AppendLock());
    err = WriteBytesToFile(FileName_, O_CREAT | O_APPEND, text);
  }
  if (err == 0) return;
  std::lock_guard<std::mutex> g(ErrorLock_);
  // Only the first failure is printed and stored; lines that fail later are dropped without a
  // message.
  if (Reported_) return;
  Reported_ = true;
  LastError_ = "Cannot write log file \"" + FileName_ + "\": " + std::strerror(err);
  std::cerr << LastError_ << std::endl;
}

// ---- TMemoryLogAppender

TMemoryLogAppender::TMemoryLogAppender(std::uint8_t level, std::size_t maxLength) : MaxLength(maxLength) {
  Level = level;
}

void TMemoryLogAppender::Append(const std::string& line) {
  std::lock_guard<std::mutex> g(Lock_);
  Lines_.push_back(LogTimeStamp() + "\t" + line);
  if (MaxLength == 0) return;
  // The length check builds the whole text, so it runs once per 1001 appends: the counter climbs
  // to 1000, and the next append checks and resets it. Between checks the text can grow past
  // MaxLength.
  if (AppendCounter_ > 999) {
    AppendCounter_ = 0;
    std::string text;
    for (const auto& l : Lines_) text += l + "\r\n";
    if (text.size() > MaxLength) {
      Lines_.clear();
      // The cut keeps exactly MaxLength characters: "......" and the tail.
      std::size_t keep = MaxLength > 6 ? MaxLength - 6 : 0;
      // With MaxLength 1024 and 1500 characters of text, keep is 1018 and the cut is "......" plus
      // the last 1018 characters. The cut can start in the middle of a line.
      std::string cut = "......" + text.substr(text.size() - keep);
      // Re-split so that GetText gives back exactly the cut text.
      std::size_t start = 0;
      while (start < cut.size()) {
        std::size_t eol = cut.find("\r\n", start);
        if (eol == std::string::npos) {
          Lines_.push_back(cut.substr(start));
          break;
        }
        Lines_.push_back(cut.substr(start, eol - start));
        start = eol + 2;
      }
    }
  } else {
    ++AppendCounter_;
  }
}

std::string TMemoryLogAppender::GetText() const {
  std::lock_guard<std::mutex> g(Lock_);
  std::string text;
  for (const auto& l : Lines_) text += l + "\r\n";
  return text;
}

void TMemoryLogAppender::Clear() {
  std::lock_guard<std::mutex> g(Lock_);
  Lines_.clear();
  AppendCounter_ = 0;
}

// ---- TLogger

void TLogger::AddAppender(TLogAppender* appender) {
  std::lock_guard<std::mutex> g(Lock_);
  Appenders_.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
  std::lock_guard<std::mutex> g(Lock_);
  Appenders_.erase(std::remove(Appenders_.begin(), Appenders_.end(), appender), Appenders_.end());
}

std::string TLogger::FormatLine(int level, const std::string& text) { return LogLevelPrefix(level) + text; }

void TLogger::Log(int level, const std::string& text) {
  // Logging runs inside error handlers: an error raised here (out of memory
  // in a memory log, an appender of another module) would replace the error
  // being reported, so it is dropped.
  try {
    std::lock_guard<std::mutex> g(Lock_);
    for (TLogAppender* a : Appenders_) {
      // Levels compare as numbers, so an appender at llError takes only llError and llFatal lines.
      if (level < a->Level) continue;
      try {
        a->Append(FormatLine(level, text));
      } catch (...) {
      }
    }
  } catch (...) {
  }
}

// ---- TLog

TLogger& TLog::GetLogger(const std::string& name) {
  // Never destroyed: loggers may be used from static destructors at exit.
  static auto* table = new std::map<std::string, std::unique_ptr<TLogger>>();
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  // The key is lowercased, so "Global" and "global" return the same logger, whose Name keeps the
  // first caller's spelling.
  auto& slot = (*table)[Lower(name)];
  if (!slot) slot = std::make_unique<TLogger>(name);
  return *slot;
}

TLogger& TLog::Logger() { return GetLogger("Global"); }

// ---- TDebugHelper / TExceptionStat

namespace {
TMemoryLogAppender*& DebugLog() {
  static TMemoryLogAppender* log = nullptr;
  return log;
}
std::unique_ptr<TMemoryLogAppender>& ErrorLog() {
  static std::unique_ptr<TMemoryLogAppender> log;
  return log;
}
}  // namespace

void TDebugHelper::Init() {
  // A second Init keeps the appender already attached rather than attaching another.
  if (DebugLog()) return;
  DebugLog() = new TMemoryLogAppender(llDebug, 524288);
  TLog::Logger().AddAppender(DebugLog());
}

std::string TDebugHelper::GetLogText() { return DebugLog() ? DebugLog()->GetText() : std::string(); }

void TDebugHelper::Clear() {
  if (DebugLog()) DebugLog()->Clear();
}

void TExceptionStat::Start() {
  if (ErrorLog()) return;
  ErrorLog() = std::make_unique<TMemoryLogAppender>(llError, 1024);
  TLog::Logger().AddAppender(ErrorLog().get());
}

void TExceptionStat::Stop() {
  if (!ErrorLog()) return;
  // The appender is detached before it is freed, so a line logged in between cannot reach a
  // deleted appender.
  TLog::Logger().RemoveAppender(ErrorLog().get());
  ErrorLog().reset();
}

// True when an llError or llFatal line has been kept since the last Clear; false when Start has
// not run.
bool TExceptionStat::HasErrors() { return ErrorLog() && !ErrorLog()->GetText().empty(); }

void TExceptionStat::Clear() {
  if (ErrorLog()) ErrorLog()->Clear();
}

void TExceptionStat::ReportErrors(const std::string& text) {
  if (!HasErrors()) return;
  ShowErrorReport(text);
  Clear();
}

std::string TExceptionStat::GetText() { return ErrorLog() ? ErrorLog()->GetText() : std::string(); }

}  // namespace velmora
