/*
 * Splits a loaded table set among child processes of this same program and merges what they report
 * into one outcome, one log and one summary. On the parent side, Run makes a private folder,
 * groups the tables with SplitTableSet, and starts one process per group with parallel_*
 * arguments. It then polls the processes, reads each one's result file and per-table logs, and
 * merges them in table order. On the child side, TParallelPart reads those arguments and hooks the
 * executor's item-begin callback to pass over other processes' tables and to write begin and item
 * lines per table and a final end line. The tab-separated lines and the file names from
 * ItemLogFile and ResultFile are the only contract between the two sides.
 */
#include "app/ParallelTableRun.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>
#include <thread>

#include "app/CmdLineProcessor.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "batch/Process.h"
#include "session/ConvertSession.h"
#include "session/ConvertSessionExecutor.h"
#include "session/RunSummary.h"
#include "session/models/ItemMapOptions.h"

namespace velmora {

namespace {

// Result lines are tab-separated; a name keeps its tabs, line ends and
// backslashes escaped.
std::string Escape(const std::string& s) {
  // A tab becomes backslash-t and a backslash becomes two backslashes, so a name never splits a
  // result line into extra fields and Unescape gives it back unchanged.
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// A backslash takes the next character, read as tab, line end or carriage return for t, n and r,
// and as itself otherwise (so two backslashes give one); a backslash at the very end is kept as it
// is.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

// Always yields at least one field: an empty line gives one empty field and two tabs in a row give
// an empty field between them, so a line has one field more than it has tabs.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// Leaves out untouched when TryParseInteger rejects the text.
bool ToInt64(const std::string& text, std::int64_t& out) {
  long long v = 0;
  if (!TryParseInteger(text, v)) return false;
  out = v;
  return true;
}

std::string NameOfArgument(const std::string& arg) { return CmdArgumentName(arg); }

// A file that cannot be opened yields empty text, so a process that left no result or error file
// reads as having reported nothing.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A private folder for the processes' logs and results, removed with
// everything in it when the run ends.
class TRunFolder {
 public:
  // TMPDIR is used only when set and not empty; mkdtemp fills in the six X's and creates the
  // folder, readable only by its owner.
  TRunFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    std::string pattern = base + "/velmora-parallel-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
      throw Exception("Cannot make a folder for the processes of the run in " + base + ": " + std::strerror(errno));
    Path = buf.data();
  }
  // Errors land in ec and are dropped, so a folder that cannot be fully removed never throws from
  // the destructor.
  ~TRunFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  std::string Path;
};

// For a killed process the signal number is taken as ExitStatus minus 128; e.g. a status of 137
// reads as signal 9.
std::string EndedHow(const TChildProcess& p) {
  if (p.Killed()) return "was ended by signal " + std::to_string(p.ExitStatus() - 128);
  return "ended with status " + std::to_string(p.ExitStatus());
}

// The processes are started from the file behind /proc/self/exe; where that link cannot be read
// this throws, and Run reports the error.
std::string ExePath() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw Exception("Cannot find this program's file to start its processes: " + ec.message());
  return p.string();
}

}  // namespace

// ---- TPartItemResult

std::string TPartItemResult::Format() const {
  // Thirteen tab-separated fields in a fixed order, flags written as 0 or 1 and only the listed
  // name escaped; Parse checks the same order and count, so a change to one needs the same change
  // to the other.
  return "item\t" + std::to_string(Index) + "\t" + (Skipped ? "1" : "0") + "\t" + std::to_string(Records) + "\t" +
         std::to_string(Errors) + "\t" + (FailedOutright ? "1" : "0") + "\t" + std::to_string(Committed) + "\t" +
         std::to_string(BadFileFailures) + "\t" + (ErrorLimitReached ? "1" : "0") + "\t" + (Complete ? "1" : "0") +
         "\t" + (Listed ? "1" : "0") + "\t" + Escape(ListedName) + "\t" + (IndexesFailed ? "1" : "0");
}

// Accepts only exactly thirteen fields headed by item, a non-negative index and flags that are
// exactly 0 or 1; anything else returns false with out unchanged, and ReadResults then tries the
// line as begin or end. Committed is not range-checked because -1 stands for an unknown count.
bool TPartItemResult::Parse(const std::string& line, TPartItemResult& out) {
  std::vector<std::string> f = SplitTabs(line);
  if (f.size() != 13 || f[0] != "item") return false;
  TPartItemResult r;
  std::int64_t index = 0, bad = 0;
  auto flag = [](const std::string& s, bool& b) {
    if (s != "0" && s != "1") return false;
    b = s == "1";
    return true;
  };
  if (!ToInt64(f[1], index) || index < 0 || !flag(f[2], r.Skipped) || !ToInt64(f[3], r.Records) ||
      !ToInt64(f[4], r.Errors) || !flag(f[5], r.FailedOutright) || !ToInt64(f[6], r.Committed) || !ToInt64(f[7], bad) ||
      !flag(f[8], r.ErrorLimitReached) || !flag(f[9], r.Complete) || !flag(f[10], r.Listed) ||
      !flag(f[12], r.IndexesFailed))
    return false;
  r.Index = static_cast<int>(index);
  r.BadFileFailures = static_cast<int>(bad);
  r.ListedName = Unescape(f[11]);
  out = r;
  return true;
}

// ---- SplitTableSet

std::vector<std::vector<int>> SplitTableSet(const TNToNItemMapOptions& map, int processes) {
  // Example: with tables a to x, b to x and c to y and two processes, a and b share the target key
  // and form one unit, giving the groups {0,1} and {2}.
  const int count = map.GetItemCount();
  // Tables joined by a shared target or bad-record file form one unit
  // (union-find over the names, compared without case as the bad-record
  // file's name is).
  std::vector<int> parent(count);
  std::iota(parent.begin(), parent.end(), 0);
  // Halves the path while climbing, so repeated lookups stay short.
  auto root = [&](int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  std::map<std::string, int> firstWith;
  // firstWith maps each key to the first table that had it; a later table with the same key joins
  // that table's unit.
  auto join = [&](const std::string& key, int i) {
    auto [it, added] = firstWith.emplace(key, i);
    if (!added) parent[root(i)] = root(it->second);
  };
  for (int i = 0; i < count; ++i) {
    // The item is looked up through GetOriginIndex, but the groups hold the position i itself.
    const TItemMapItem& item = map.Items[map.GetOriginIndex(i)];
    const std::string source = LowerCase(item.SourceName);
    std::string dest = Trim(item.DestName);
    // A table with an empty target or kToBeCreated is keyed by its source name, so it joins any
    // table whose target bears that name.
    if (dest.empty() || SameText(dest, kToBeCreated)) dest = item.SourceName;
    // Source and target keys carry different prefixes, so a source name is never matched against a
    // target name.
    join("s\t" + source, i);
    join("d\t" + LowerCase(dest), i);
  }
  // Units in the order of their first table, each to the group with the
  // fewest tables so far (the first of those): round-robin when every unit
  // is one table. Row counts would balance better but cost a count on every
  // source table.
  std::vector<std::vector<int>> units;
  std::map<int, int> unitOfRoot;
  // Units are numbered in order of their first table because i ascends.
  for (int i = 0; i < count; ++i) {
    auto [it, added] = unitOfRoot.emplace(root(i), static_cast<int>(units.size()));
    if (added) units.emplace_back();
    units[it->second].push_back(i);
  }
  // At least one group and never more groups than units; e.g. 8 processes over 3 units make 3
  // groups.
  const int n = std::max(1, std::min(processes, static_cast<int>(units.size())));
  std::vector<std::vector<int>> groups(n);
  // Example: units of sizes 3, 1 and 1 over two groups go to group 0, then to group 1, then to
  // group 1 again, since size 1 is smaller than 3.
  for (const auto& unit : units) {
    auto& g = *std::min_element(groups.begin(), groups.end(),
                                [](const auto& a, const auto& b) { return a.size() < b.size(); });
    g.insert(g.end(), unit.begin(), unit.end());
  }
  // Each group must ascend, as FromArguments requires of parallel_items.
  for (auto& g : groups) std::sort(g.begin(), g.end());
  // A group can only be empty when the set has no tables; the result is then empty.
  groups.erase(std::remove_if(groups.begin(), groups.end(), [](const auto& g) { return g.empty(); }), groups.end());
  return groups;
}

// ---- TPartOutputer

void TPartOutputer::OutputLine(const std::string& text) {
  // Writing a line and switching the file in SetFile take the same lock, so a line is never
  // written while the file name changes.
  std::lock_guard<std::mutex> g(Lock_);
  TLogConvertOutputer::OutputLine(text);
}

void TPartOutputer::SetFile(const std::string& file) {
  std::lock_guard<std::mutex> g(Lock_);
  OutputFileName = file;
}

// ---- TParallelTableRun

TParallelTableRun::TParallelTableRun(TSettings settings, TConvertSession& session, TOutputer& outputer,
                                     std::function<bool()> stopAsked,
                                     std::function<void(const std::string&)> reportError)
    : S_(std::move(settings)),
      Session_(session),
      Out_(outputer),
      StopAsked_(std::move(stopAsked)),
      ReportError_(std::move(reportError)) {}

// Keeps the arguments each process can reuse. It drops the names set per process (logfile, resume,
// parallel and parallel_*), the file-choosing names workspace, sql, source_sql and dest_sql, and
// any name ending in password; StartProcesses adds parallel_session in their place.
std::vector<std::string> TParallelTableRun::ProcessArguments(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const std::string& a : args) {
    const std::string n = NameOfArgument(a);
    if (n == "workspace" || n == "source_sql" || n == "dest_sql" || n == "sql" || n == "logfile" || n == "resume" ||
        n == "parallel" || n.rfind("parallel_", 0) == 0)
      continue;
    // Passwords reach the processes through their environment.
    if (n.size() >= 8 && n.compare(n.size() - 8, 8, "password") == 0) continue;
    out.push_back(a);
  }
  return out;
}

// What one run keeps between its steps.
struct TParallelTableRun::TRun {
  TNToNItemMapOptions* Map = nullptr;
  int Count = 0;     // the selected tables
  std::string Word;  // what the items are called
  std::unique_ptr<TRunFolder> Folder;
  std::string Dir, Exe;
  std::vector<std::vector<int>> Groups;  // the tables of each process
  std::vector<int> GroupOf;              // the process of each table
  std::vector<std::unique_ptr<TChildProcess>> Procs;
  std::vector<std::string> StartError;  // why a process could not start ("" it did)
  bool PassedOn = false;                // a stop was passed on to the processes
  // What the processes reported: each table's result, the tables begun, and
  // whether each process wrote its last line, and with what.
  std::map<int, TPartItemResult> Results;
  std::set<int> Begun;
  std::vector<bool> Ended, Stopped, Ok;
  std::vector<std::string> WhyNot;  // how a process that ended early ended
};

// The steps must keep this order: ReadResults fills GroupOf and sizes Ended, Stopped and Ok, which
// ReportEndedProcesses, MergeTables and the loop below read.
TSessionOutcome TParallelTableRun::Run() {
  TSessionOutcome outcome;
  Completed_ = false;
  TRun run;
  // A dynamic_cast to a reference throws std::bad_cast when the session's item map is not a
  // TNToNItemMapOptions.
  run.Map = &dynamic_cast<TNToNItemMapOptions&>(Session_.ItemMapOptions());
  run.Count = run.Map->GetItemCount();
  run.Word = RunUnitWord(Session_.ConvertTypeOptions());
  // If the folder or the program path cannot be found, the run ends as not Ok before any process
  // starts.
  try {
    run.Folder = std::make_unique<TRunFolder>();
    run.Exe = ExePath();
  } catch (const std::exception& e) {
    ReportError_(e.what());
    outcome.Ok = false;
    return outcome;
  }
  // run owns the folder, so the folder and every log and result file in it are removed when Run
  // returns, after MergeTables has copied the logs.
  run.Dir = run.Folder->Path;
  run.Groups = SplitTableSet(*run.Map, S_.Processes);
  TLog::Logger().Debug("Copying " + std::to_string(run.Count) + " " + run.Word + " in " +
                       std::to_string(run.Groups.size()) + " processes");
  Out_.OutputLine("Start Convert");
  StartProcesses(run);
  WaitForProcesses(run);
  ReadResults(run);
  ReportEndedProcesses(run);
  TRunSummary summary = MergeTables(run, outcome);
  // Any process that reported a failure makes the run fail, and any that reported a stop makes it
  // stopped. A process with no end line keeps Ok true here; its unreported tables are counted as
  // failed in MergeTables instead.
  for (std::size_t g = 0; g < run.Groups.size(); ++g) {
    outcome.Ok = outcome.Ok && run.Ok[g];
    outcome.Stopped = outcome.Stopped || run.Stopped[g];
  }
  // A stop passed on by WaitForProcesses counts even when no process got to report it.
  outcome.Stopped = outcome.Stopped || run.PassedOn;
  // MergeTables sets Completed_ only when every table reported itself complete; this also needs
  // every table run and no failure.
  Completed_ = Completed_ && summary.ItemsRun == run.Count && !outcome.Failed();
  // The totals, as one process writes them.
  outcome.CommittedRecords = summary.CommittedRecords();
  WriteRunSummary(summary, [this](const std::string& line) { Out_.OutputLine(line); });
  return outcome;
}

// Each process gets this program's path as argv[0], the reused arguments, and its tables as
// ascending positions joined by commas (e.g. parallel_items=0,2,4). It also gets its part number
// and a log file in the run folder. The state file and the resume flag are passed only when a
// state file is set.
void TParallelTableRun::StartProcesses(TRun& run) {
  const int n = static_cast<int>(run.Groups.size());
  run.Procs.resize(n);
  run.StartError.assign(n, {});
  const std::vector<std::string> base = ProcessArguments(S_.Args);
  for (int g = 0; g < n; ++g) {
    std::string items;
    for (int i : run.Groups[g]) items += (items.empty() ? "" : ",") + std::to_string(i);
    std::vector<std::string> argv = {run.Exe};
    argv.insert(argv.end(), base.begin(), base.end());
    argv.push_back("parallel_session=" + S_.SessionFile);
    argv.push_back("parallel_items=" + items);
    argv.push_back("parallel_dir=" + run.Dir);
    argv.push_back("parallel_part=" + std::to_string(g));
    argv.push_back("logfile=" + run.Dir + "/part" + std::to_string(g) + ".log");
    if (!S_.StateFile.empty()) {
      argv.push_back("parallel_state=" + S_.StateFile);
      argv.push_back(std::string("resume=") + (S_.Resume ? "1" : "0"));
    }
    // The process object exists even when Start throws, so WaitForProcesses still has one to poll;
    // the reason is kept in StartError.
    run.Procs[g] = std::make_unique<TChildProcess>();
    try {
      const std::string stem = run.Dir + "/part" + std::to_string(g);
      // Standard output and error go to partN.out and partN.err; ReportEndedProcesses reads the
      // latter.
      run.Procs[g]->Start(run.Exe, argv, S_.Environment, stem + ".out", stem + ".err");
    } catch (const std::exception& e) {
      run.StartError[g] = e.what();
    }
  }
}

void TParallelTableRun::WaitForProcesses(TRun& run) {
  // A stop asked of this process is passed on once.
  for (;;) {
    bool running = false;
    // !p->Poll() is evaluated first, so every process is polled on each pass, not only until a
    // running one is found.
    for (auto& p : run.Procs) running = !p->Poll() || running;  // one that never started has ended
    if (!running) break;
    // SIGTERM goes to every process once; the loop keeps waiting until all have ended.
    if (!run.PassedOn && StopAsked_()) {
      for (auto& p : run.Procs) p->Signal(SIGTERM);
      run.PassedOn = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Every table's group is noted first, so an item line is kept only for a table in the reporting
// process's own group. Other lines are passed over, as are lines that are malformed.
void TParallelTableRun::ReadResults(TRun& run) {
  const int n = static_cast<int>(run.Groups.size());
  run.Ended.assign(n, false);
  run.Stopped.assign(n, false);
  run.Ok.assign(n, true);
  run.GroupOf.assign(run.Count, -1);
  for (int g = 0; g < n; ++g) {
    for (int i : run.Groups[g]) run.GroupOf[i] = g;
    // A missing result file reads as empty, leaving that process with no results and Ended false.
    std::istringstream in(ReadAll(TParallelPart::ResultFile(run.Dir, g)));
    std::string line;
    while (std::getline(in, line)) {
      TPartItemResult r;
      if (TPartItemResult::Parse(line, r)) {
        // When a table has two item lines, the later one wins.
        if (r.Index < run.Count && run.GroupOf[r.Index] == g) run.Results[r.Index] = r;
        continue;
      }
      std::vector<std::string> f = SplitTabs(line);
      std::int64_t index = 0;
      if (f.size() == 2 && f[0] == "begin" && ToInt64(f[1], index) && index >= 0 && index < run.Count) {
        run.Begun.insert(static_cast<int>(index));
      } else if (f.size() == 3 && f[0] == "end") {
        // ok and stopped are true only for the exact text 1.
        run.Ended[g] = true;
        run.Ok[g] = f[1] == "1";
        run.Stopped[g] = f[2] == "1";
      }
    }
  }
}

void TParallelTableRun::ReportEndedProcesses(TRun& run) {
  // A process that ended early (killed, crashed, could not log on) is said
  // so once, with what it wrote on its standard error.
  const int n = static_cast<int>(run.Groups.size());
  run.WhyNot.assign(n, {});
  for (int g = 0; g < n; ++g) {
    // Only a process that started and wrote its end line is passed over; one that never started,
    // or ended without an end line, is reported.
    if (run.Ended[g] && run.StartError[g].empty()) continue;
    std::string names;
    for (int i : run.Groups[g]) names += (names.empty() ? "" : ", ") + run.Map->ItemSourceName(i);
    std::string how =
        !run.StartError[g].empty() ? "could not start (" + run.StartError[g] + ")" : EndedHow(*run.Procs[g]);
    // WhyNot keeps the phrase for MergeTables; e.g. "process ended with status 1" gives "the
    // process ended with status 1 before it began".
    run.WhyNot[g] = "process " + how;
    std::string text = "The process copying " + names + " " + how;
    // Whatever the process wrote to standard error is added, trimmed.
    std::string errors = Trim(ReadAll(run.Dir + "/part" + std::to_string(g) + ".err"));
    if (!errors.empty()) text += ": " + errors;
    ReportError_(text);
  }
}

TRunSummary TParallelTableRun::MergeTables(TRun& run, TSessionOutcome& outcome) {
  // One log: each table's lines in table order; the counts of every table
  // as one process counts them.
  TRunSummary summary;
  summary.Word = run.Word;
  summary.ItemCount = run.Count;
  // allComplete becomes Completed_; logFailed keeps a log write error to a single report.
  bool allComplete = true;
  bool logFailed = false;
  for (int i = 0; i < run.Count; ++i) {
    const int g = run.GroupOf[i];
    const std::string itemLog = TParallelPart::ItemLogFile(run.Dir, i);
    std::error_code ec;
    // The main log is reopened in append mode for each table, so the item logs land in table order
    // whatever order the processes ran in. With no log file set, the item logs are not copied.
    if (std::filesystem::exists(itemLog, ec) && !S_.LogFile.empty()) {
      std::ofstream log(S_.LogFile, std::ios::binary | std::ios::app);
      log << ReadAll(itemLog);
      if (!log && !logFailed) ReportError_("cannot write log file \"" + S_.LogFile + "\"");
      logFailed = logFailed || !log;
    }
    auto it = run.Results.find(i);
    if (it != run.Results.end()) {
      const TPartItemResult& r = it->second;
      ++summary.ItemsRun;
      // A skipped table counts as run but adds no records or errors.
      if (r.Skipped) {
        ++summary.ItemsSkipped;
        continue;
      }
      outcome.TotalRecords += r.Records;
      outcome.TotalErrors += r.Errors;
      if (r.FailedOutright) {
        ++outcome.ItemsFailedOutright;
        // Once any failed table's committed rows are unknown, the total stays -1; e.g. 10, then
        // -1, then 5 gives -1, not 14.
        if (r.Committed < 0 || summary.FailedItemsCommitted < 0)
          summary.FailedItemsCommitted = -1;
        else
          summary.FailedItemsCommitted += r.Committed;
      }
      outcome.BadFileFailures += r.BadFileFailures;
      if (r.IndexesFailed) ++outcome.IndexFailures;
      outcome.ErrorLimitReached = outcome.ErrorLimitReached || r.ErrorLimitReached;
      if (r.Listed) outcome.FailedItems.push_back(r.ListedName);
      // A single table that reported itself incomplete makes the run incomplete.
      allComplete = allComplete && r.Complete;
      continue;
    }
    // A table without a result always makes the run incomplete.
    allComplete = false;
    // A process that started and wrote its end line never reached this table (e.g. it was stopped
    // first), so the table is not counted as run.
    if (run.Ended[g] && run.StartError[g].empty()) continue;  // stopped before this table: not attempted
    // The process ended before it reported this table.
    const std::string name = run.Map->ItemSourceName(i);
    // Otherwise the process ended before reporting, so the table counts as run and as failed
    // outright.
    ++summary.ItemsRun;
    ++outcome.ItemsFailedOutright;
    outcome.FailedItems.push_back(name);
    std::string text;
    // A begin line without an item line means rows may already be committed, so the failed tables'
    // committed total becomes unknown.
    if (run.Begun.count(i)) {
      text = name + ": failed: the " + run.WhyNot[g] +
             " before the table was finished; the rows committed in it are not known";
      summary.FailedItemsCommitted = -1;
    } else {
      text = name + ": not copied: the " + run.WhyNot[g] + " before it began";
    }
    Out_.OutputLine(text);
    TLog::Logger().Error(text);
  }
  Completed_ = allComplete;
  summary.TotalRecords = outcome.TotalRecords;
  summary.ItemsFailedOutright = outcome.ItemsFailedOutright;
  summary.FailedItems = outcome.FailedItems;
  return summary;
}

// ---- TParallelPart

std::string TParallelPart::ItemLogFile(const std::string& dir, int index) {
  // The child writes these names under parallel_dir and the parent reads them from its run folder;
  // e.g. item4.log and part1.result.
  return dir + "/item" + std::to_string(index) + ".log";
}

std::string TParallelPart::ResultFile(const std::string& dir, int part) {
  return dir + "/part" + std::to_string(part) + ".result";
}

// Returns false, leaving the object unchanged, when parallel_items is absent; otherwise any bad
// value throws EInputError.
bool TParallelPart::FromArguments(const TCmdArguments& args) {
  if (!args.Has("parallel_items")) return false;
  Dir_ = args.Value("parallel_dir");
  if (Dir_.empty()) throw EInputError("parallel_items= needs parallel_dir=");
  long long part = 0;
  if (!TryParseInteger(args.Value("parallel_part"), part) || part < 0)
    throw EInputError("Invalid value \"" + args.Value("parallel_part") + "\" of parallel_part=");
  Part_ = static_cast<int>(part);
  Items_.clear();
  std::istringstream in(args.Value("parallel_items"));
  std::string field;
  while (std::getline(in, field, ',')) {
    long long v = 0;
    // Positions must strictly ascend: 0,2,4 is accepted, while 2,2 or 4,2 is rejected. Attach's
    // binary_search and Apply's check of Items_.back() rely on this order.
    if (!TryParseInteger(Trim(field), v) || v < 0 || (!Items_.empty() && v <= Items_.back()))
      throw EInputError("Invalid value \"" + args.Value("parallel_items") +
                        "\" of parallel_items=: ascending table positions expected");
    Items_.push_back(static_cast<int>(v));
  }
  if (Items_.empty()) throw EInputError("parallel_items= names no table");
  return true;
}

// Only checks the session: its item map must copy table by table, and the highest position asked
// for must exist. E.g. with 5 tables, position 5 fails as table 6.
void TParallelPart::Apply(TConvertSession& session) {
  auto* map = dynamic_cast<TNToNItemMapOptions*>(&session.ItemMapOptions());
  if (!map) throw Exception("The session is not a set of tables copied table by table; it cannot be split");
  const int count = map->GetItemCount();
  if (Items_.back() >= count)
    throw Exception("The session has " + std::to_string(count) + " tables; table " + std::to_string(Items_.back() + 1) +
                    " was asked for");
}

// Opened, appended to and flushed for each line, so lines written before a process dies stay in
// the file for the parent to read.
void TParallelPart::Append(const std::string& line) {
  std::ofstream out(ResultFile(Dir_, Part_), std::ios::binary | std::ios::app);
  out << line << '\n';
  out.flush();
}

// The table in Current_ gets the difference between the executor's totals now and the Before_
// snapshot taken when it began; e.g. 250 records now and 100 before give Records 150.
void TParallelPart::Report(const TConvertSessionExecutor& e) {
  // Nothing to report before the first table or after the last one.
  if (Current_ < 0) return;
  // A stop that came while the table was being prepared ended the run
  // before it: like the tables after it, it was not run and has no result.
  if (e.WasStopped && e.ItemsAttempted <= Current_) return;
  TPartItemResult r;
  r.Index = Current_;
  r.Skipped = e.ItemsSkipped > Before_.Skipped;
  r.Records = e.TotalRecords - Before_.Records;
  r.Errors = e.TotalErrors - Before_.Errors;
  r.FailedOutright = e.ItemsFailedOutright > Before_.Failed;
  // A count that was unknown before or is unknown now stays unknown.
  r.Committed = (e.FailedItemsCommitted < 0 || Before_.Committed < 0) ? -1 : e.FailedItemsCommitted - Before_.Committed;
  r.BadFileFailures = e.BadFileFailures - Before_.BadFile;
  r.IndexesFailed = e.IndexFailures > Before_.Index;
  // Only the table during which the error limit was first reached is flagged.
  r.ErrorLimitReached = e.ErrorLimitReached && !Before_.ErrorLimit;
  // A name added to FailedItems during this table is the one listed.
  r.Listed = e.FailedItems.size() > Before_.Listed;
  if (r.Listed) r.ListedName = e.FailedItems.back();
  // A table listed as failed during a stopped run is taken as cut short, so it is not complete.
  r.Complete =
      r.Skipped || (!r.FailedOutright && !r.ErrorLimitReached && r.BadFileFailures == 0 && !r.IndexesFailed &&
                    !(r.Listed && e.WasStopped));
  Append(r.Format());
}

// Attach must come before the run: the hook reports the table that just ended, snapshots the
// executor's totals for the next one, and switches the outputer's file.
void TParallelPart::Attach(TConvertSessionExecutor& executor, TPartOutputer& outputer) {
  // The outputer's current file is kept so it can be switched back to once the tables end.
  MainLog_ = outputer.OutputFileName;
  executor.RecordsCompletion = false;
  // Every table keeps its position in the set (the log's item numbers are
  // those of a run in one process); the other processes' tables are passed over.
  executor.OnItemBegin = [this, &executor, &outputer](int i) {
    // binary_search needs Items_ ascending, as FromArguments ensures.
    const bool mine = std::binary_search(Items_.begin(), Items_.end(), i);
    // Returning false passes the table over; a negative i, which comes after the last table,
    // always goes on.
    if (i >= 0 && !mine) return false;
    // The ended table is reported before Current_ moves on. After a negative i, Current_ is
    // negative, so Finish does not report the last table twice.
    Report(executor);
    Current_ = i;
    // Before_ holds the totals as this table begins, for Report's differences.
    Before_.Records = executor.TotalRecords;
    Before_.Errors = executor.TotalErrors;
    Before_.Committed = executor.FailedItemsCommitted;
    Before_.Failed = executor.ItemsFailedOutright;
    Before_.Skipped = executor.ItemsSkipped;
    Before_.BadFile = executor.BadFileFailures;
    Before_.Index = executor.IndexFailures;
    Before_.Listed = executor.FailedItems.size();
    Before_.ErrorLimit = executor.ErrorLimitReached;
    // After the last table the totals go to the process's own log.
    outputer.SetFile(i >= 0 ? ItemLogFile(Dir_, i) : MainLog_);
    // If the process dies, the begin line lets the parent tell a table that was under way from one
    // that was never reached.
    if (i >= 0) Append("begin\t" + std::to_string(i));
    return true;
  };
}

void TParallelPart::Finish(const TConvertSessionExecutor& executor, bool ok) {
  // A run that ended by an error outside the tables' own handling still
  // reports the table it was on.
  Report(executor);
  // Reset so that a second Finish writes no duplicate item line.
  Current_ = -1;
  // The parent reads this line as the process having ended normally, with its ok and stopped
  // flags.
  Append(std::string("end\t") + (ok ? "1" : "0") + "\t" + (executor.WasStopped ? "1" : "0"));
}

}  // namespace velmora
