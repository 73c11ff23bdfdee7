/*
 * Keeps the program's scheduled tasks as marker-and-entry line pairs in the user's crontab, which
 * is read and installed through an external crontab command. Each change reads the whole crontab
 * with ReadCrontab and splits it into lines that remember their line ends. It then finds the task
 * with FindTask, edits or appends the two lines, and joins and installs the whole text with
 * InstallCrontab, so foreign lines pass through unchanged. EntryLine validates a task with
 * CheckTask and turns it into a cron entry; ParseEntry reads an entry back and leaves it as a
 * tkOther task with only a raw command when it does not match a form EntryLine writes. The default
 * crontab command is process-wide state guarded by a mutex.
 */
#include "batch/CronTaskScheduler.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "batch/Process.h"
#include "batch/ShellText.h"

namespace velmora {

namespace {

// A marker is this prefix followed by the name with nothing trimmed, and IsMarker only accepts it
// at the very start of a line, so an indented marker counts as a foreign comment.
const std::string kMarkerPrefix = "# velmora-task: ";
// SetDefaultCrontabCommand's command; empty: "crontab".
std::mutex gDefaultCrontabMutex;
std::string gDefaultCrontab;
// Indexed by cron's day number 0-6, which is also tm_wday and the bit index of WeekDayBit.
const char* const kWeekDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// One crontab line with its line end kept apart, so that JoinLines rebuilds the text byte for
// byte, including a last line that had no "\n".
struct TCronLine {
  std::string Text;
  std::string Eol;  // "\n", or "" for a last line without one
};

// Splits on "\n" only, so a "\r" stays in Text. "a\nb\n" gives {"a","\n"},{"b","\n"} with no empty
// third line, "a\nb" gives {"a","\n"},{"b",""}, and empty text gives no lines at all.
std::vector<TCronLine> SplitLines(const std::string& text) {
  std::vector<TCronLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back({text.substr(start), ""});
      break;
    }
    lines.push_back({text.substr(start, nl - start), "\n"});
    start = nl + 1;
  }
  return lines;
}

std::string JoinLines(const std::vector<TCronLine>& lines) {
  std::string out;
  for (const auto& l : lines) out += l.Text + l.Eol;
  return out;
}

// Pads to at least two digits: 7 becomes "07"; larger values print in full, which the buffer has
// room for.
std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string Quoted(const std::string& text) { return "\"" + OneLine(text) + "\""; }

// A word for a cron entry: single-quoted for sh, and every "%" moved out of
// the quotes as "\%". Cron turns an unescaped "%" into a line break, and a
// "\" just before "\%" inside the quotes would swallow cron's escape; outside
// the quotes the backslash always follows a quote character.
std::string CronWord(const std::string& word) { return ReplaceAll(ShellQuote(word), "%", "'\\%'"); }

// What cron does to an entry's command before handing it to sh: "\%"
// becomes "%", and the first other "%" ends the command (the rest becomes
// standard input). hasInput reports such a "%".
std::string CronUnescape(const std::string& command, bool& hasInput) {
  std::string out;
  bool escaped = false;
  hasInput = false;
  for (char c : command) {
    // A backslash is kept as it stands unless a "%" follows it, so only "\%" loses its backslash:
    // "a\%b%c" gives "a%b" with hasInput true.
    if (escaped) {
      if (c == '%') out.pop_back();
      out += c;
      escaped = false;
      continue;
    }
    if (c == '%') {
      hasInput = true;
      break;
    }
    if (c == '\\') escaped = true;
    out += c;
  }
  return out;
}

// At most four digits and no sign or blank, so atoi cannot overflow: "07" gives 7, while "+7" and
// "" fail. value is written even when it lies outside low..high.
bool IsNumberIn(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 4) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  value = std::atoi(text.c_str());
  return value >= low && value <= high;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// tm_isdst -1 lets mktime work out daylight saving itself; mktime normalises out-of-range fields
// (day 32 of January becomes 1 February) and returns -1 for a time it cannot represent.
std::time_t LocalTime(int y, int mo, int d, int h, int mi) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// The command of a one-time entry, as sh sees it after cron's unescaping:
//   [ "$(date +%Y)" = 2027 ] && { 'prog' 'arg' ; <removal> ; }
// The removal copies the crontab without the task's marker and the line
// below it, and installs the copy; it only installs when reading succeeded,
// so a failing "crontab -l" can never empty the crontab.
std::string OnceCommand(const std::string& name, int year, const std::string& command, const std::string& crontab) {
  // The crontab command is passed through CronWord too, and "+%Y" is written as "+\%Y", because
  // this whole text goes into the entry and cron unescapes it before sh runs it.
  std::string c = CronWord(crontab);
  // The awk program reads the marker to drop from the environment variable M, so the name never
  // needs awk quoting. It skips the line equal to M and the one after it, and prints every other
  // line. The chain of "&&" installs only after mktemp, the read and awk have all succeeded.
  // ParseEntry relies on this exact prefix and on the first unquoted ";" to find the program words
  // again.
  return "[ \"$(date +\\%Y)\" = " + std::to_string(year) + " ] && { " + command + " ; f=$(mktemp) && " + c +
         " -l >\"$f\" && M=" + CronWord(kMarkerPrefix + name) +
         " awk 'k{k=0;next} $0==ENVIRON[\"M\"]{k=1;next} 1' \"$f\" >\"$f.new\" && " + c +
         " - <\"$f.new\" ; rm -f \"$f\" \"$f.new\" ; }";
}

// Reads the words of a command we wrote: every word quoted, or plain.
std::optional<std::vector<std::string>> CommandWords(const std::vector<TShellWord>& words, std::size_t from,
                                                     std::size_t to) {
  // An empty range is no command. An unquoted word that IsPlainShellWord refuses makes the whole
  // entry unreadable, so the caller keeps it as a raw command.
  if (from >= to) return std::nullopt;
  std::vector<std::string> out;
  for (std::size_t i = from; i < to; ++i) {
    if (!words[i].Quoted && !IsPlainShellWord(words[i].Text)) return std::nullopt;
    out.push_back(words[i].Text);
  }
  return out;
}

// Reads one cron entry of ours back into a task (Name is set by the caller).
TScheduledTask ParseEntry(const std::string& line) {
  TScheduledTask task;
  task.Line = line;
  std::size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  };
  auto nextField = [&] {
    skipBlanks();
    std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    return line.substr(start, pos - start);
  };
  std::vector<std::string> fields;
  // A field starting with "@" is the entire schedule; otherwise four more fields are taken, which
  // come out empty when the line is short.
  std::string first = nextField();
  fields.push_back(first);
  if (first.empty() || first[0] != '@')
    for (int i = 0; i < 4; ++i) fields.push_back(nextField());
  skipBlanks();
  // Whatever follows the time fields and their blanks is kept verbatim as the raw command.
  task.RawCommand = line.substr(pos);
  // Until every check below passes, the task stays tkOther with Schedule holding the fields joined
  // by single blanks and Command empty; each early return keeps that state.
  task.Trigger.Kind = TTriggerKind::tkOther;
  task.Trigger.Schedule = Join(fields, " ");

  bool hasInput = false;
  std::string shellCommand = CronUnescape(task.RawCommand, hasInput);
  // A command that feeds cron input through "%", or one ShellSplit cannot split, is left raw.
  auto words = hasInput ? std::nullopt : ShellSplit(shellCommand);
  if (!words) return task;

  TTaskTrigger t;
  // Of the "@" keywords only "@reboot" is read back; others such as "@daily" stay tkOther.
  if (fields.size() == 1) {
    if (first != "@reboot") return task;
    t.Kind = TTriggerKind::tkStartup;
    auto command = CommandWords(*words, 0, words->size());
    if (!command) return task;
    task.Trigger = t;
    task.Command = *command;
    return task;
  }
  if (!IsNumberIn(fields[0], 0, 59, t.Minute) || !IsNumberIn(fields[1], 0, 23, t.Hour)) return task;
  std::size_t commandEnd = words->size();
  std::size_t commandStart = 0;
  // The pattern of "*" fields chooses the kind in the shape EntryLine writes: "30 2 * * *" is
  // daily, "30 2 * * 1,5" weekly, "30 2 15 * *" monthly, and "30 2 15 6 *" once.
  if (fields[2] == "*" && fields[3] == "*" && fields[4] == "*") {
    t.Kind = TTriggerKind::tkDaily;
  } else if (fields[2] == "*" && fields[3] == "*") {
    t.Kind = TTriggerKind::tkWeekly;
    for (const auto& d : Split(fields[4], ",")) {
      int day = 0;
      if (!IsNumberIn(d, 0, 7, day)) return task;
      // day % 7 maps cron's 7 for Sunday onto bit 0; a day listed twice just sets the same bit
      // again.
      t.WeekDays |= WeekDayBit(day % 7);
    }
  } else if (fields[3] == "*" && fields[4] == "*") {
    t.Kind = TTriggerKind::tkMonthly;
    if (!IsNumberIn(fields[2], 1, 31, t.Day)) return task;
  } else if (fields[4] == "*") {
    // Day and month are both set only in a one-time entry, so the command must begin with
    // OnceCommand's year test: the seven words before the program, followed by the year's number.
    t.Kind = TTriggerKind::tkOnce;
    if (!IsNumberIn(fields[2], 1, 31, t.Day) || !IsNumberIn(fields[3], 1, 12, t.Month)) return task;
    const auto& w = *words;
    if (w.size() < 8 || w[0].Text != "[" || w[1].Text != "$(date +%Y)" || w[2].Text != "=" ||
        !IsNumberIn(w[3].Text, 1970, 9999, t.Year) || w[4].Text != "]" || w[5].Text != "&&" || w[6].Text != "{")
      return task;
    commandStart = 7;
    commandEnd = commandStart;
    while (commandEnd < w.size() && !(w[commandEnd].Text == ";" && !w[commandEnd].Quoted)) ++commandEnd;
    if (commandEnd == w.size()) return task;
  } else {
    return task;
  }
  auto command = CommandWords(*words, commandStart, commandEnd);
  if (!command) return task;
  task.Trigger = t;
  task.Command = *command;
  return task;
}

// rfind with start position 0 can only match at position 0, which makes this a starts-with test.
bool IsMarker(const TCronLine& line) { return line.Text.rfind(kMarkerPrefix, 0) == 0; }

// A line that can be the entry below a marker: not blank, not a comment.
bool IsEntry(const TCronLine& line) {
  std::string t = Trim(line.Text);
  // Leading blanks are trimmed first, so an indented comment is no entry either.
  return !t.empty() && t[0] != '#';
}

// The index of the marker line of the task called name, or -1.
int FindTask(const std::vector<TCronLine>& lines, const std::string& name) {
  // A marker only counts with an entry right below it, as in List, so a marker whose entry was
  // removed by hand is never found and stays untouched. With a name used twice, the first pair
  // wins.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (IsMarker(lines[i]) && lines[i].Text.substr(kMarkerPrefix.size()) == name && IsEntry(lines[i + 1]))
      return static_cast<int>(i);
  return -1;
}

// The crontab command as cron's shell will find it: a bare name is resolved
// through our PATH, since cron runs jobs with a short PATH of its own.
std::string ResolveProgram(const std::string& program) {
  // A name with a slash is used as given. An empty PATH element stands for the current folder, and
  // when no executable candidate exists the bare name is returned.
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  for (const auto& dir : Split(path ? path : "/usr/bin:/bin", ":")) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return program;
}

}  // namespace

TTaskTrigger TTaskTrigger::Once(int year, int month, int day, int hour, int minute) {
  TTaskTrigger t;
  t.Kind = TTriggerKind::tkOnce;
  t.Year = year, t.Month = month, t.Day = day, t.Hour = hour, t.Minute = minute;
  return t;
}
TTaskTrigger TTaskTrigger::Daily(int hour, int minute) {
  TTaskTrigger t;
  t.Kind = TTriggerKind::tkDaily;
  t.Hour = hour, t.Minute = minute;
  return t;
}
TTaskTrigger TTaskTrigger::Weekly(unsigned weekDays, int hour, int minute) {
  TTaskTrigger t;
  t.Kind = TTriggerKind::tkWeekly;
  t.WeekDays = weekDays, t.Hour = hour, t.Minute = minute;
  return t;
}
TTaskTrigger TTaskTrigger::Monthly(int day, int hour, int minute) {
  TTaskTrigger t;
  t.Kind = TTriggerKind::tkMonthly;
  t.Day = day, t.Hour = hour, t.Minute = minute;
  return t;
}
TTaskTrigger TTaskTrigger::AtStartup() {
  TTaskTrigger t;
  t.Kind = TTriggerKind::tkStartup;
  return t;
}

std::string TTaskTrigger::Describe() const {
  std::string at = " at " + TwoDigits(Hour) + ":" + TwoDigits(Minute);
  switch (Kind) {
    case TTriggerKind::tkOnce:
      return "Once on " + std::to_string(Year) + "-" + TwoDigits(Month) + "-" + TwoDigits(Day) + at;
    case TTriggerKind::tkDaily:
      return "Every day" + at;
    case TTriggerKind::tkWeekly: {
      std::vector<std::string> days;
      // Counting 1 to 7 and taking d % 7 puts Sunday (bit 0) last: bits 1 and 5 give "Mon, Fri".
      for (int d = 1; d <= 7; ++d)  // Monday first, Sunday last
        if (WeekDays & WeekDayBit(d % 7)) days.push_back(kWeekDayNames[d % 7]);
      return "Every week on " + Join(days, ", ") + at;
    }
    case TTriggerKind::tkMonthly:
      return "Every month on day " + std::to_string(Day) + at;
    case TTriggerKind::tkStartup:
      return "At start-up";
    case TTriggerKind::tkOther:
      break;
  }
  // tkOther shows the time fields exactly as they were read from the entry.
  return "Cron schedule " + Schedule;
}

// Now_ starts as the system clock; SetClock replaces it for CheckTask's past-time check only,
// since NextRunTime takes its time as an argument.
TCronTaskScheduler::TCronTaskScheduler(std::string crontabCommand)
    : Crontab_(std::move(crontabCommand)), Now_([] { return std::time(nullptr); }) {}

std::string TCronTaskScheduler::DefaultCrontabCommand() {
  std::lock_guard lock(gDefaultCrontabMutex);
  return gDefaultCrontab.empty() ? "crontab" : gDefaultCrontab;
}

void TCronTaskScheduler::SetDefaultCrontabCommand(std::string command) {
  std::lock_guard lock(gDefaultCrontabMutex);
  gDefaultCrontab = std::move(command);
}

std::string TCronTaskScheduler::MarkerLine(const std::string& name) { return kMarkerPrefix + name; }

// Refuses a name that is blank, holds any control character (line breaks, tabs and DEL included)
// or starts or ends with a space, so the name fits on the marker line and reads back unchanged.
void TCronTaskScheduler::CheckName(const std::string& name) {
  if (Trim(name).empty()) throw EInputError("Please enter a task name.");
  for (char c : name) {
    if (c == '\n' || c == '\r')
      throw EInputError("The task name " + Quoted(name) + " contains a line break; a task name must be one line.");
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7f')
      throw EInputError("The task name " + Quoted(name) + " contains a control character.");
  }
  if (name.front() == ' ' || name.back() == ' ')
    throw EInputError("The task name " + Quoted(name) + " begins or ends with a blank.");
}

void TCronTaskScheduler::CheckTask(const TScheduledTask& task) const {
  CheckName(task.Name);
  const std::string who = "task " + Quoted(task.Name);
  const TTaskTrigger& t = task.Trigger;
  // A task with parsed words needs a non-empty program; a raw task needs a non-blank command.
  if (task.Command.empty() ? Trim(task.RawCommand).empty() : task.Command[0].empty())
    throw EInputError("The " + who + " has no program to start.");
  // The string is built with length 3 so that the NUL character is among the characters searched
  // for.
  auto hasBadChar = [](const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; };
  // cron starts jobs in the home folder with a short PATH of its own.
  if (!task.Command.empty() && task.Command[0][0] != '/')
    throw EInputError("The program of " + who + " must be given with its full path: " + Quoted(task.Command[0]));
  for (const auto& word : task.Command)
    if (hasBadChar(word))
      throw EInputError("The program or an argument of " + who + " contains a line break: " + Quoted(word));
  if (task.Command.empty() && hasBadChar(task.RawCommand))
    throw EInputError("The command of " + who + " contains a line break.");
  // A start-up task has no time fields to check.
  if (t.Kind == TTriggerKind::tkStartup) return;
  // A hand-edited schedule is only checked to be one non-blank line; its fields go into the entry
  // unchecked.
  if (t.Kind == TTriggerKind::tkOther) {
    if (Trim(t.Schedule).empty() || hasBadChar(t.Schedule))
      throw EInputError("The schedule of " + who + " must be one line of cron time fields.");
    return;
  }
  if (t.Hour < 0 || t.Hour > 23 || t.Minute < 0 || t.Minute > 59)
    throw EInputError("The time of " + who + " must lie between 00:00 and 23:59.");
  // Only bits 0-6 count: a WeekDays of 0x80 alone is refused like 0.
  if (t.Kind == TTriggerKind::tkWeekly && (t.WeekDays & 0x7f) == 0)
    throw EInputError("Choose at least one week day for " + who + ".");
  if (t.Kind == TTriggerKind::tkMonthly && (t.Day < 1 || t.Day > 31))
    throw EInputError("The day of the month of " + who + " must lie between 1 and 31.");
  if (t.Kind == TTriggerKind::tkOnce) {
    std::string date = std::to_string(t.Year) + "-" + TwoDigits(t.Month) + "-" + TwoDigits(t.Day);
    // DaysInMonth refuses 2027-02-29, since 2027 is no leap year, but lets 2028-02-29 pass.
    if (t.Year < 1970 || t.Year > 9999 || t.Month < 1 || t.Month > 12 || t.Day < 1 ||
        t.Day > DaysInMonth(t.Year, t.Month))
      throw EInputError("The date " + date + " of " + who + " is not a valid date.");
    // Compared in local time against Now_, so a time equal to now is refused as well.
    if (LocalTime(t.Year, t.Month, t.Day, t.Hour, t.Minute) <= Now_())
      throw EInputError("The time " + date + " " + TwoDigits(t.Hour) + ":" + TwoDigits(t.Minute) + " of " + who +
                        " has already passed.");
  }
}

std::string TCronTaskScheduler::EntryLine(const TScheduledTask& task) const {
  CheckTask(task);
  const TTaskTrigger& t = task.Trigger;
  std::string command;
  // A raw command is written back as it stands; parsed words each go through CronWord and are
  // joined by single blanks.
  if (task.Command.empty()) {
    command = task.RawCommand;
  } else {
    std::vector<std::string> words;
    for (const auto& w : task.Command) words.push_back(CronWord(w));
    command = Join(words, " ");
  }
  // Cron puts the minute before the hour: Daily(2, 30) gives "30 2 * * * ...".
  std::string hm = std::to_string(t.Minute) + " " + std::to_string(t.Hour) + " ";
  switch (t.Kind) {
    case TTriggerKind::tkStartup:
      return "@reboot " + command;
    case TTriggerKind::tkDaily:
      return hm + "* * * " + command;
    case TTriggerKind::tkWeekly: {
      std::vector<std::string> days;
      // Days are written as numbers in order from Sunday: bits for Monday and Friday give "1,5".
      for (int d = 0; d < 7; ++d)
        if (t.WeekDays & WeekDayBit(d)) days.push_back(std::to_string(d));
      return hm + "* * " + Join(days, ",") + " " + command;
    }
    case TTriggerKind::tkMonthly:
      return hm + std::to_string(t.Day) + " * * " + command;
    case TTriggerKind::tkOnce:
      // A raw one-time command gets neither the year test nor the self-removal.
      if (task.Command.empty()) return hm + std::to_string(t.Day) + " " + std::to_string(t.Month) + " * " + command;
      return hm + std::to_string(t.Day) + " " + std::to_string(t.Month) + " * " +
             OnceCommand(task.Name, t.Year, command, ResolveProgram(Crontab_));
    case TTriggerKind::tkOther:
      break;
  }
  // The blanks around a hand-edited schedule are trimmed.
  return Trim(t.Schedule) + " " + command;
}

std::string TCronTaskScheduler::ReadCrontab() const {
  TProcessResult r = RunProcess({Crontab_, "-l"});
  if (r.ExitStatus == 0) return r.Output;
  // Debian's and cronie's crontab say "no crontab for <user>" (exit status 1)
  // when the user has none yet: that is an empty crontab, not a failure.
  if (ContainsText(r.Errors, "no crontab for")) return {};
  // Any other failure throws, and the error text is added when there is any.
  throw Exception("Cannot read the crontab: \"" + Crontab_ + " -l\" ended with exit status " +
                  std::to_string(r.ExitStatus) + (Trim(r.Errors).empty() ? "" : ": " + Trim(r.Errors)));
}

void TCronTaskScheduler::InstallCrontab(const std::string& text) const {
  TProcessResult r = RunProcess({Crontab_, "-"}, text);
  if (r.ExitStatus != 0)
    throw Exception("Cannot install the crontab: \"" + Crontab_ + " -\" ended with exit status " +
                    std::to_string(r.ExitStatus) + (Trim(r.Errors).empty() ? "" : ": " + Trim(r.Errors)));
}

std::vector<TScheduledTask> TCronTaskScheduler::List() const {
  std::vector<TCronLine> lines = SplitLines(ReadCrontab());
  std::vector<TScheduledTask> tasks;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (!IsMarker(lines[i]) || !IsEntry(lines[i + 1])) continue;
    TScheduledTask task = ParseEntry(lines[i + 1].Text);
    task.Name = lines[i].Text.substr(kMarkerPrefix.size());
    tasks.push_back(std::move(task));
    ++i;
  }
  return tasks;
}

std::optional<TScheduledTask> TCronTaskScheduler::Find(const std::string& name) const {
  for (auto& task : List())
    if (task.Name == name) return task;
  return std::nullopt;
}

void TCronTaskScheduler::Create(const TScheduledTask& task) {
  std::string entry = EntryLine(task);
  std::vector<TCronLine> lines = SplitLines(ReadCrontab());
  // The name is checked against the crontab as read now, after EntryLine has validated the task;
  // every throw comes before InstallCrontab, so nothing is installed then.
  if (FindTask(lines, task.Name) >= 0)
    throw EInputError("A scheduled task named " + Quoted(task.Name) + " already exists.");
  // crontab refuses a last line without a line end.
  if (!lines.empty() && lines.back().Eol.empty()) lines.back().Eol = "\n";
  // A new task always goes to the end of the crontab.
  lines.push_back({MarkerLine(task.Name), "\n"});
  lines.push_back({entry, "\n"});
  InstallCrontab(JoinLines(lines));
}

void TCronTaskScheduler::Edit(const std::string& name, const TScheduledTask& task) {
  std::string entry = EntryLine(task);
  std::vector<TCronLine> lines = SplitLines(ReadCrontab());
  int at = FindTask(lines, name);
  if (at < 0) throw EInputError("There is no scheduled task named " + Quoted(name) + ".");
  // A rename to a name already in use is refused; keeping the same name passes.
  if (task.Name != name && FindTask(lines, task.Name) >= 0)
    throw EInputError("A scheduled task named " + Quoted(task.Name) + " already exists.");
  // Both lines are replaced in place and keep their position; the marker keeps its own line end.
  lines[at].Text = MarkerLine(task.Name);
  lines[at + 1].Text = entry;
  // The entry may have been the last line without a line end, which crontab would refuse.
  if (lines[at + 1].Eol.empty()) lines[at + 1].Eol = "\n";
  InstallCrontab(JoinLines(lines));
}

void TCronTaskScheduler::Delete(const std::string& name) {
  std::vector<TCronLine> lines = SplitLines(ReadCrontab());
  int at = FindTask(lines, name);
  if (at < 0) throw EInputError("There is no scheduled task named " + Quoted(name) + ".");
  // FindTask only returns a marker that has a line below it, so both lines exist to erase.
  lines.erase(lines.begin() + at, lines.begin() + at + 2);
  InstallCrontab(JoinLines(lines));
}

void TCronTaskScheduler::RunNow(const std::string& name) const {
  auto task = Find(name);
  if (!task) throw EInputError("There is no scheduled task named " + Quoted(name) + ".");
  // Parsed words are started directly, with no shell. For a one-time task Command holds only the
  // program's words, so neither the year test nor the removal runs and the task stays scheduled.
  if (!task->Command.empty()) {
    StartDetached(task->Command);
    return;
  }
  bool hasInput = false;
  // A raw command is unescaped as cron would and then run by /bin/sh -c; a command that feeds
  // input through "%" cannot be reproduced that way and is refused.
  std::string command = CronUnescape(task->RawCommand, hasInput);
  if (hasInput)
    throw EInputError("The scheduled task " + Quoted(name) +
                      " cannot be run from here: its command feeds input through cron's \"%\".");
  StartDetached({"/bin/sh", "-c", command});
}

std::optional<std::time_t> TCronTaskScheduler::NextRunTime(const TTaskTrigger& t, std::time_t now) {
  switch (t.Kind) {
    case TTriggerKind::tkStartup:
    case TTriggerKind::tkOther:
      return std::nullopt;
    case TTriggerKind::tkOnce: {
      std::time_t at = LocalTime(t.Year, t.Month, t.Day, t.Hour, t.Minute);
      // -1 from mktime means the time cannot be represented.
      if (at == static_cast<std::time_t>(-1) || at <= now) return std::nullopt;
      return at;
    }
    default:
      break;
  }
  std::tm today{};
  localtime_r(&now, &today);
  // Day 31 is at most two months away; a few years of days bounds every case.
  for (int offset = 0; offset < 4 * 366; ++offset) {
    std::tm d{};
    d.tm_year = today.tm_year;
    d.tm_mon = today.tm_mon;
    // mktime normalises a day past the month's end: 30 January plus 3 days becomes 2 February,
    // with tm_wday set to match.
    d.tm_mday = today.tm_mday + offset;
    d.tm_hour = 12;  // noon: normalising never lands on another day around a DST change
    d.tm_isdst = -1;
    std::mktime(&d);
    // A monthly day 31 never fits a month whose normalised days stop at 30, so such months are
    // skipped.
    bool fits = t.Kind == TTriggerKind::tkDaily ||
                (t.Kind == TTriggerKind::tkWeekly && (t.WeekDays & WeekDayBit(d.tm_wday))) ||
                (t.Kind == TTriggerKind::tkMonthly && d.tm_mday == t.Day);
    if (!fits) continue;
    std::time_t at = LocalTime(d.tm_year + 1900, d.tm_mon + 1, d.tm_mday, t.Hour, t.Minute);
    // On the first fitting day the time may already have passed (02:30 today when now is 09:00),
    // so the loop goes on to the next fitting day.
    if (at > now) return at;
  }
  return std::nullopt;
}

}  // namespace velmora
