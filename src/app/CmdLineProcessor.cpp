#include "app/CmdLineProcessor.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "app/ExitStatus.h"
#include "base/Exception.h"
#include "base/MyIniFile.h"
#include "base/TextUtils.h"
#include "dbaccess/DBLogon.h"
#include "dbaccess/DBLogonOption.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/SqlExecutor.h"
#include "dbaccess/kinds/SqliteDBLogonOption.h"
#include "session/ConvertOutputer.h"
#include "session/ConvertSession.h"
#include "session/ConvertSessionExecutor.h"
#include "session/SessionObjectFactory.h"
#include "session/models/ItemMapOptions.h"

namespace velmora {

namespace {

// The signal that asked the conversion to stop (SIGINT, SIGTERM), or 0.
std::atomic<int> StopSignal{0};

extern "C" void OnStopSignal(int sig) { StopSignal = sig; }

std::string NameOf(const std::string& arg) { return CmdArgumentName(arg); }
std::string ValueOf(const std::string& arg) { return CmdArgumentValue(arg); }

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The workspace's lines: a byte-order mark and CR line ends (files written on
// another system) are dropped.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  std::string line;
  std::istringstream is(text);
  while (std::getline(is, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool HasSection(const std::string& file, const std::string& section) {
  if (file.empty() || !FileExists(file)) return false;
  for (const auto& s : ReadSections(file))
    if (LowerCase(s) == LowerCase(section)) return true;
  return false;
}

}  // namespace

// ---- TCmdArguments

std::string TCmdArguments::Value(const std::string& name) const {
  std::string n = LowerCase(name);
  for (const auto& a : Args)
    if (NameOf(a) == n) return ValueOf(a);
  return {};
}

bool TCmdArguments::Has(const std::string& name) const {
  std::string n = LowerCase(name);
  return std::any_of(Args.begin(), Args.end(), [&](const std::string& a) { return NameOf(a) == n; });
}

bool TCmdArguments::CarriesLogonSettings() const {
  return std::any_of(Args.begin(), Args.end(), [](const std::string& a) {
    std::string n = NameOf(a);
    return n.find("database") != std::string::npos || n.find("server") != std::string::npos;
  });
}

std::vector<std::string> TCmdArguments::NotUnderstood() const {
  // The names the run itself reads; the logon names come from the kinds.
  static const std::set<std::string> runNames = {
      "session",        "workspace",    "logfile",       "resume",           "parallel",
      "source_kind",    "dest_kind",    "source_sql",    "dest_sql",         "sql",
      "parallel_items", "parallel_dir", "parallel_part", "parallel_session", "parallel_state"};
  static const std::set<std::string> logonNames = TDBObjectFactory::LogonArgumentNames();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    const std::size_t eq = a.find('=');
    if (eq == std::string::npos) {
      lines.push_back("argument " + std::to_string(i + 1) + " has no \"=\", ignored");
      continue;
    }
    const std::string name = NameOf(a);
    if (!runNames.count(name) && !logonNames.count(name))
      lines.push_back("argument \"" + Trim(a.substr(0, eq)) + "\" not understood, ignored");
  }
  return lines;
}

// ---- TCmdLineProcessor

TCmdLineProcessor::TCmdLineProcessor(std::vector<std::string> args)
    : Args_(std::move(args)), Log_(TLog::GetLogger("cmdline")) {}

TCmdLineProcessor::~TCmdLineProcessor() = default;

void TCmdLineProcessor::LogInfo(const std::string& text) { Log_.Info(text); }

void TCmdLineProcessor::LogError(const std::string& text) {
  Log_.Error(text);
  std::cerr << "velmora: " << text << std::endl;
}

int TCmdLineProcessor::Process() {
  if (Args_.Args.empty()) return kExitUsage;
  LogFile = Args_.Value("logfile");
  TFileLogAppender appender(LogFile);
  appender.Level = llInfo;
  if (std::string why = appender.CheckWritable(); !why.empty()) std::cerr << "velmora: " << why << std::endl;
  Log_.AddAppender(&appender);
  struct Detach {
    TLogger& log;
    TFileLogAppender* a;
    ~Detach() { log.RemoveAppender(a); }
  } detach{Log_, &appender};
  try {
    return Execute();
  } catch (const std::exception& e) {
    LogError(e.what());
    return kExitFailed;
  }
}

// ---- TDBConvertCmdLineProcessor

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(std::vector<std::string> args,
                                                       TSessionObjectFactory* sessionFactory,
                                                       TDBObjectFactory* sourceFactory, TDBObjectFactory* destFactory)
    : TCmdLineProcessor(std::move(args)), SessionFactory_(sessionFactory), Source_(sourceFactory), Dest_(destFactory) {}

int TDBConvertCmdLineProcessor::SetUpRunState() {
  const std::string value = LowerCase(Args_.Value("resume"));
  if (value == "1" || value == "yes" || value == "true") {
    Resume_ = true;
  } else if (!(value.empty() || value == "0" || value == "no" || value == "false")) {
    LogError("Invalid value \"" + Args_.Value("resume") + "\" of resume=: 1 or 0 expected.");
    return kExitUsage;
  }
  if (Part_) {
    // A process of a parallel run appends to its parent's record, which the
    // parent has started or loaded.
    const std::string file = Args_.Value("parallel_state");
    if (file.empty()) return -1;
    try {
      if (!State_.Load(file)) {
        LogError("The run state file " + file + " of the parallel run is missing.");
        return kExitFailed;
      }
    } catch (const std::exception& e) {
      LogError(e.what());
      return kExitFailed;
    }
    Recording_ = true;
    return -1;
  }
  if (LogFile.empty()) {
    if (Resume_) {
      LogError("resume=1 needs logfile=: the state of a run is kept beside its log.");
      return kExitUsage;
    }
    return -1;
  }
  const std::string file = TRunState::FileOf(LogFile);
  if (Resume_) {
    try {
      if (State_.Load(file))
        LogInfo("Resuming the run recorded in " + file);
      else
        LogInfo("No run state file " + file + ": every item runs.");
    } catch (const std::exception& e) {
      LogError(e.what());
      return kExitFailed;
    }
  } else {
    try {
      State_.Start(file);
    } catch (const std::exception& e) {
      // Without a record the run still goes on; an older record must not
      // stay behind for a later resume to trust.
      LogError(std::string(e.what()) + "; the run goes on but cannot be resumed.");
      std::error_code ec;
      if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
      return -1;
    }
  }
  Recording_ = true;
  return -1;
}

void TDBConvertCmdLineProcessor::FinishRunState() {
  if (!Recording_) return;
  // A run that completed needs no resume; one that failed before anything
  // was recorded (a missing or invalid session file, a failed logon) has
  // nothing a resumed run could skip.
  bool recorded = State_.HasRecords();
  if (AnyFailed_ && !recorded) {
    // The processes of a parallel run append to the file, not to this copy.
    try {
      TRunState onDisk;
      recorded = onDisk.Load(State_.FileName()) && onDisk.HasRecords();
    } catch (const std::exception&) {
      recorded = true;  // unreadable: left for the user to look at
    }
  }
  if (!AnyFailed_ || !recorded) {
    State_.Remove();
    return;
  }
  LogInfo("The state of this run is kept in " + State_.FileName() +
          ": run it again with resume=1 to skip what was copied completely.");
}

// While sessions run, SIGINT and SIGTERM stop the running session after its
// current row, as the window's Stop does: what was written is committed, the
// summary and the run state are written, and no later session starts. The
// handlers reset themselves, so a second signal ends the process at once.
// A watcher thread turns the flag the handler sets into the executor's Stop.
class TDBConvertCmdLineProcessor::TStopOnSignal {
 public:
  explicit TStopOnSignal(TDBConvertCmdLineProcessor& owner) : Owner_(owner) {
    StopSignal = 0;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &sa, &OldInt_);
    sigaction(SIGTERM, &sa, &OldTerm_);
    Watcher_ = std::thread([this] {
      bool told = false;
      while (!Done_) {
        if (StopSignal && !told) {
          std::lock_guard<std::mutex> g(Owner_.RunningLock_);
          if (Owner_.Running_) {
            Owner_.Running_->Stop();
            told = true;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~TStopOnSignal() {
    Done_ = true;
    Watcher_.join();
    sigaction(SIGINT, &OldInt_, nullptr);
    sigaction(SIGTERM, &OldTerm_, nullptr);
  }

 private:
  TDBConvertCmdLineProcessor& Owner_;
  struct sigaction OldInt_ {
  }, OldTerm_{};
  std::atomic<bool> Done_{false};
  std::thread Watcher_;
};

bool TDBConvertCmdLineProcessor::StopAsked() const { return StopSignal != 0; }

int TDBConvertCmdLineProcessor::SetUpParallel() {
  try {
    auto part = std::make_unique<TParallelPart>();
    if (part->FromArguments(Args_)) {
      Part_ = std::move(part);
      return -1;
    }
  } catch (const std::exception& e) {
    LogError(e.what());
    return kExitUsage;
  }
  const std::string value = Args_.Value("parallel");
  if (value.empty()) return -1;
  long long n = 0;
  if (!TryParseInteger(value, n) || n < 1 || n > 64) {
    LogError("Invalid value \"" + value + "\" of parallel=: a number of processes from 1 to 64 expected.");
    return kExitUsage;
  }
  Parallel_ = static_cast<int>(n);
  return -1;
}

int TDBConvertCmdLineProcessor::Execute() {
  // A misspelt name (verfy=1, sesion=a.uld) changes nothing, but the user
  // is told; a process of a parallel run leaves that to its parent.
  if (!Args_.Has("parallel_items")) {
    for (const std::string& line : Args_.NotUnderstood()) {
      Log_.Info(line);
      std::cerr << "velmora: " << line << std::endl;
    }
  }
  SessionFile = Args_.Value("session");
  WorkspaceFile = Args_.Value("workspace");
  const bool converts = !WorkspaceFile.empty() || !SessionFile.empty() || Args_.Has("parallel_items");
  if (converts) {
    if (int status = SetUpParallel(); status >= 0) return status;
    if (int status = SetUpRunState(); status >= 0) return status;
  }
  if (!Logon()) {
    AnyFailed_ = true;
    if (!Part_) FinishRunState();  // a process of a parallel run leaves its parent's record alone
    return kExitFailed;
  }
  if (Part_) {
    // The logon came from the run's session= file; the session to copy part
    // of may be a workspace's.
    SessionFile = Args_.Value("parallel_session");
    TStopOnSignal stop(*this);
    RunSession();
  } else if (!WorkspaceFile.empty()) {
    TStopOnSignal stop(*this);
    RunWorkspace();
    FinishRunState();
  } else if (!SessionFile.empty()) {
    TStopOnSignal stop(*this);
    RunSession();
    FinishRunState();
  } else if (!Args_.Value("source_sql").empty()) {
    RunSqlFile(Args_.Value("source_sql"), "source");
  } else if (!Args_.Value("dest_sql").empty()) {
    RunSqlFile(Args_.Value("dest_sql"), "dest");
  } else if (!Args_.Value("sql").empty()) {
    RunSqlFile(Args_.Value("sql"), "check");
  } else {
    LogError("Nothing to run: give session=, workspace=, source_sql=, dest_sql= or sql=.");
    return kExitUsage;
  }
  if (AnyFailed_) return kExitFailed;
  if (AnyRejected_) return kExitRowsRejected;
  return kExitOk;
}

bool TDBConvertCmdLineProcessor::LogonSide(TDBObjectFactory& factory, const std::string& side,
                                           const std::string& section, const std::string& fallbackSection) {
  TDBLogon& logon = factory.GetLogon();
  logon.Option().SetCmdSide(side + "_");
  // The target of a run may be a new SQLite file; a source must exist.
  if (auto* sqlite = dynamic_cast<TSqliteDBLogonOption*>(&logon.Option())) sqlite->CreateIfMissing = side == "dest";
  // A password may come from the environment instead of the command line,
  // where every user of the machine can read it in the process list.
  const char* envName = side == "source" ? "VELMORA_SOURCE_PASSWORD" : "VELMORA_DEST_PASSWORD";
  const char* envPassword = std::getenv(envName);
  if (Args_.CarriesLogonSettings()) {
    TCmdParams pairs = Args_.Args;
    bool hasPassword = false;
    for (const auto& a : Args_.Args) {
      std::string n = NameOf(a);
      // An SSH password ("ssh_password", "dest_ssh_password") is not the database's.
      if (n.find("ssh_") != std::string::npos) continue;
      bool forThisSide = n == "password" || n == side + "_password" ||
                         (n.size() > 9 && n.compare(n.size() - 9, 9, "_password") == 0 && n.rfind("source_", 0) != 0 &&
                          n.rfind("dest_", 0) != 0);
      if (forThisSide && !ValueOf(a).empty()) hasPassword = true;
    }
    if (!hasPassword && envPassword && *envPassword) pairs.insert(pairs.begin(), side + "_password=" + envPassword);
    return logon.LogonFromCmdParams(pairs);
  }
  std::string use;
  if (HasSection(SessionFile, section))
    use = section;
  else if (!fallbackSection.empty() && HasSection(SessionFile, fallbackSection))
    use = fallbackSection;
  if (use.empty()) return false;
  bool result = logon.LogonFromIni(SessionFile, use);
  return result;
}

bool TDBConvertCmdLineProcessor::Logon() {
  if (!Source_ && !Dest_) return true;
  try {
    if (Source_) {
      std::string fallback = (Dest_ == Source_) ? "TargetDB" : "";
      if (!Args_.CarriesLogonSettings() && !HasSection(SessionFile, "SourceDB") &&
          (fallback.empty() || !HasSection(SessionFile, fallback))) {
        LogError("Can not logon Source DB, no cmd params, no ini values.");
        return false;
      }
      if (!LogonSide(*Source_, "source", "SourceDB", fallback)) {
        LogError("Can not logon Source DB.");
        return false;
      }
    }
    if (Dest_ && Dest_ != Source_) {
      if (!Args_.CarriesLogonSettings() && !HasSection(SessionFile, "TargetDB")) {
        LogError("Can not logon Target DB, no cmd params, no ini values.");
        return false;
      }
      if (!LogonSide(*Dest_, "dest", "TargetDB", "")) {
        LogError("Can not logon Target DB.");
        return false;
      }
    }
  } catch (const std::exception& e) {
    LogError(e.what());
    return false;
  }
  return true;
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
  if (!FileExists(WorkspaceFile)) {
    LogError("workspace file: " + WorkspaceFile + " not exists.");
    AnyFailed_ = true;
    return;
  }
  LogInfo(WorkspaceFile);
  for (const std::string& line : ReadLines(WorkspaceFile)) {
    if (StopAsked()) {
      LogError("Stopped: " + line + " and the sessions after it do not run.");
      AnyFailed_ = true;
      break;
    }
    SessionFile = line;
    RunSession();
  }
}

void TDBConvertCmdLineProcessor::RunSession() {
  if (!FileExists(SessionFile)) {
    LogError("session file: " + SessionFile + " not exists.");
    AnyFailed_ = true;
    return;
  }
  LogInfo(SessionFile);
  if (!SessionFactory_ || !SessionFactory_->IsSessionFile(SessionFile)) {
    LogError("invalid session file: " + SessionFile);
    AnyFailed_ = true;
    return;
  }
  std::unique_ptr<TConvertSession> session;
  try {
    session = SessionFactory_->LoadSession(SessionFile);
  } catch (const std::exception& e) {
    LogError("Can not load session file " + SessionFile + ": " + e.what());
    AnyFailed_ = true;
    return;
  }
  if (Part_) {
    try {
      Part_->Apply(*session);
    } catch (const std::exception& e) {
      LogError(SessionFile + ": " + e.what());
      AnyFailed_ = true;
      return;
    }
  } else if (Parallel_ > 1) {
    auto* nton = dynamic_cast<TNToNItemMapOptions*>(&session->ItemMapOptions());
    // A SQLite file takes one writer at a time: processes loading it at once
    // would only wait for each other, or fail on its lock.
    const bool sqliteTarget = Dest_ && Dest_->GetKind() == "Sqlite";
    const bool tableSet = nton && nton->GetItemCount() > 1;
    if (tableSet && !sqliteTarget) {
      ReportSession(RunSessionInParallel(*session));
      return;
    }
    if (!tableSet)
      LogInfo("parallel=" + std::to_string(Parallel_) + ": " + SessionFile +
              " is not a set of several tables copied table by table; it runs in this process.");
    else
      LogInfo("parallel=" + std::to_string(Parallel_) + ": the target of " + SessionFile +
              " is a SQLite file, which takes one writer at a time; it runs in this process.");
  }
  std::unique_ptr<TLogConvertOutputer> outputer =
      Part_ ? std::make_unique<TPartOutputer>() : std::make_unique<TLogConvertOutputer>();
  outputer->OutputFileName = LogFile;
  outputer->TerminalProgress = !Part_ && isatty(STDERR_FILENO) != 0;
  TConvertSessionExecutor executor;
  executor.SetSession(session.get());
  executor.SetOutputer(outputer.get());
  if (Recording_) executor.SetRunState(&State_, Resume_, TRunState::SessionKey(SessionFile));
  if (Part_) Part_->Attach(executor, static_cast<TPartOutputer&>(*outputer));
  {
    std::lock_guard<std::mutex> g(RunningLock_);
    Running_ = &executor;
  }
  bool ok = executor.Execute();
  {
    std::lock_guard<std::mutex> g(RunningLock_);
    Running_ = nullptr;
  }
  if (Part_) Part_->Finish(executor, ok);
  TSessionOutcome outcome;
  outcome.Ok = ok;
  outcome.ItemsFailedOutright = executor.ItemsFailedOutright;
  outcome.ErrorLimitReached = executor.ErrorLimitReached;
  // A signal that came while the run was being set up stopped nothing yet.
  outcome.Stopped = executor.WasStopped || StopAsked();
  outcome.BadFileFailures = executor.BadFileFailures;
  outcome.IndexFailures = executor.IndexFailures;
  outcome.TotalRecords = executor.TotalRecords;
  outcome.CommittedRecords = executor.CommittedRecords;
  outcome.TotalErrors = executor.TotalErrors;
  outcome.FailedItems = executor.FailedItems;
  ReportSession(outcome);
}

TSessionOutcome TDBConvertCmdLineProcessor::RunSessionInParallel(TConvertSession& session) {
  TLogConvertOutputer outputer;
  outputer.OutputFileName = LogFile;
  TParallelTableRun::TSettings settings;
  settings.Processes = Parallel_;
  settings.SessionFile = SessionFile;
  settings.Args = Args_.Args;
  settings.LogFile = LogFile;
  settings.StateFile = Recording_ ? State_.FileName() : std::string();
  settings.Resume = Resume_;
  settings.Environment = PasswordEnvironment();
  TParallelTableRun run(
      std::move(settings), session, outputer, [this] { return StopAsked(); },
      [this](const std::string& text) { LogError(text); });
  TSessionOutcome outcome = run.Run();
  // The processes never record the session complete: only all of them together are.
  if (Recording_ && run.Completed()) {
    try {
      State_.RecordComplete(TRunState::SessionKey(SessionFile));
    } catch (const std::exception& e) {
      outputer.OutputLine(e.what());
      TLog::Logger().Error(e.what());
    }
  }
  return outcome;
}

std::vector<std::string> TDBConvertCmdLineProcessor::PasswordEnvironment() const {
  // Logons from a session file's sections are read again by the processes
  // (and their passwords from the environment they inherit); passwords given
  // as arguments go into the processes' environment, which other users
  // cannot read, instead of their arguments, which they can.
  std::vector<std::string> env;
  if (!Args_.CarriesLogonSettings()) return env;
  auto add = [&](TDBObjectFactory* factory, const std::string& side) {
    if (!factory) return;
    const TDBLogonOption& o = factory->GetLogon().Option();
    if (!o.Password.empty()) env.push_back("VELMORA_" + side + "_PASSWORD=" + o.Password);
    if (o.UseSSH && !o.SSHOption.SSHPassword.empty())
      env.push_back("VELMORA_" + side + "_SSH_PASSWORD=" + o.SSHOption.SSHPassword);
  };
  add(Source_, "SOURCE");
  if (Dest_ != Source_) add(Dest_, "DEST");
  return env;
}

void TDBConvertCmdLineProcessor::ReportSession(const TSessionOutcome& o) {
  if (o.Failed()) {
    AnyFailed_ = true;
    std::cerr << "velmora: " << SessionFile << ": the run failed";
    if (o.Stopped) std::cerr << " (stopped)";
    if (o.ErrorLimitReached) std::cerr << " (error limit reached)";
    if (o.BadFileFailures > 0) std::cerr << " (rejected rows could not be kept in the bad-record file)";
    if (o.IndexFailures > 0) std::cerr << " (indexes of created tables failed)";
    if (!o.FailedItems.empty()) {
      std::cerr << "; failed or partly converted:";
      for (const auto& n : o.FailedItems) std::cerr << " " << n;
    }
    std::cerr << std::endl;
  } else if (o.TotalErrors > 0) {
    AnyRejected_ = true;
    std::cerr << "velmora: " << SessionFile << ": " << o.TotalErrors << " rows rejected (see the bad-record file)"
              << std::endl;
  }
  // The summary on standard output: rows converted (those left in the
  // targets, also by items that failed) and rejected.
  std::cout << SessionFile << ": " << o.CommittedRecords << " rows converted";
  if (o.TotalErrors > 0) std::cout << ", " << o.TotalErrors << " rejected";
  std::cout << std::endl;
}

void TDBConvertCmdLineProcessor::RunSqlFile(const std::string& file, const std::string& target) {
  TDBObjectFactory* factory = nullptr;
  if (target == "source")
    factory = Source_;
  else if (target == "dest")
    factory = Dest_;
  else
    factory = Source_ ? Source_ : Dest_;
  if (!factory) {
    LogError("can not execute sql file, check your parameter sql/source_sql/dest_sql.");
    AnyFailed_ = true;
    return;
  }
  LogInfo("start execute sql.");
  try {
    if (!FileExists(file)) throw Exception("sql file: " + file + " not exists.");
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string script = s.str();
    if (script.rfind("\xEF\xBB\xBF", 0) == 0) script.erase(0, 3);
    LogInfo(script);
    TDBSqlExecutor executor(factory->GetConnection());
    executor.Execute(script);
  } catch (const std::exception& e) {
    LogError(std::string("exception: ") + e.what());
    AnyFailed_ = true;
  }
  LogInfo("end execute sql.");
}

}  // namespace velmora
