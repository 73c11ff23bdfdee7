/*
 * Builds and runs the process's one registered application object. TApp keeps the command line and
 * a process-wide instance pointer, picks a command-line or window run, and logs failures.
 * TConvertApp::Build registers the instance, then makes the session factory, the database
 * factories, the logon batch-file creator and the session manager; on any failure it tears them
 * down through Destroy. TDBConvertApp takes each side's database kind from the arguments or the
 * session file, owns the factories and publishes raw pointers to them in global stores, swapping
 * one side in place when its kind changes. TVelmora::Instance builds the object lazily, once.
 */
#include "app/App.h"

#include "app/CmdLineProcessor.h"

#include <filesystem>

#include "base/MyIniFile.h"

#include <iostream>
#include <typeinfo>

#include "app/ExitStatus.h"
#include "app/NoWindowBatchUI.h"
#include "app/Velmora.h"
#include "base/ConvertGlobalStore.h"
#include "base/DBConvertGlobalStore.h"
#include "base/DBGlobalStore.h"
#include "base/DBKinds.h"
#include "base/ErrorReport.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Folders.h"
#include "base/RttiUtil.h"
#include "base/SystemInfo.h"
#include "base/TextUtils.h"
#include "batch/BatchFileCreator.h"
#include "batch/SessionManager.h"
#include "dbaccess/DBObjectFactory.h"
#include "engine/readers/DBConvertObjectFactory.h"
#include "session/DBTransferSessionObjectFactory.h"

namespace velmora {

namespace {

// Function-local static, created on first call, so it is ready whenever a constructor or
// destructor reaches it; only RegisterInstance and UnregisterInstance change it.
TApp*& TheInstance() {
  static TApp* instance = nullptr;
  return instance;
}

// Holds what SetCommandLine stored until a TApp is constructed and takes CommandLine_ from it, so
// SetCommandLine must come before construction to have any effect.
TCommandLine& PendingCommandLine() {
  static TCommandLine commandLine;
  return commandLine;
}

// Empty until TDBTransfer::SetGuiRunner installs one; RunGUI tests it as a bool before calling it.
TGuiRunner& GuiRunner() {
  static TGuiRunner runner;
  return runner;
}

std::string ClassNameOfInstance(const TApp& app) { return ClassNameOf(typeid(app)); }

// Null until SetBatchUI; while it stays null, BatchUI hands out the no-window UI.
TBatchUI*& InstalledBatchUI() {
  static TBatchUI* ui = nullptr;
  return ui;
}

// The deleter handed to each TOwned built in this file.
template <class T>
void DeleteObject(T* p) {
  delete p;
}

}  // namespace

// ---- TApp

TApp::TApp() : CommandLine_(PendingCommandLine()) {
  // With no executable path, "velmora" stands in, so the start log line and the app-data folder
  // still get a name.
  std::string exe = CommandLine_.ExePath;
  if (exe.empty()) exe = "velmora";
  ExeBaseName_ = ExeBaseNameOf(exe);
}

TApp::~TApp() { UnregisterInstance(); }

void TApp::SetCommandLine(TCommandLine commandLine) { PendingCommandLine() = std::move(commandLine); }

std::string TApp::ExeBaseNameOf(const std::string& exePath) {
  std::string name = ExtractFileName(exePath);
  // Only a final ".exe" goes: the name keeps any ".exe" inside it.
  const std::string ext = ".exe";
  // For example "velmora.exe" (11 chars) loses its last 4 and gives "velmora"; a name that is
  // exactly ".exe" is kept, because the size test is strict.
  if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
    name.resize(name.size() - ext.size());
  }
  return name;
}

TApp& TApp::Instance() {
  // Reachable only between RegisterInstance and UnregisterInstance; outside that span this throws.
  if (!TheInstance()) throw Exception("TApp not create.");
  return *TheInstance();
}

bool TApp::HasInstance() { return TheInstance() != nullptr; }

void TApp::RegisterInstance() {
  // Registering the same object twice is allowed; a second object trying while another is
  // registered gets EAbort.
  if (TheInstance() && TheInstance() != this) throw EAbort();
  TheInstance() = this;
}

void TApp::UnregisterInstance() {
  // Only the registered object clears the pointer, so destroying a second, never-registered object
  // leaves the first one reachable.
  if (TheInstance() == this) TheInstance() = nullptr;
}

// Any argument at all selects the command-line run; with none, Run goes to the window.
bool TApp::IsCmdLineMode() const { return !CommandLine_.Args.empty(); }

std::optional<std::string> TApp::ArgumentValue(const std::string& name) const {
  return FindArgument(CommandLine_.Args, name);
}

std::optional<std::string> TApp::FindArgument(const std::vector<std::string>& args, const std::string& name) {
  // Read as the command-line processor reads them (a quoted value unquoted):
  // the kinds found here must come from the file the run then loads.
  for (const std::string& arg : args) {
    // A bare flag without "=" can never match a name.
    if (arg.find('=') == std::string::npos) continue;
    // The wanted name is trimmed and lowercased before comparing; the first matching argument
    // wins, so a later duplicate is ignored.
    if (CmdArgumentName(arg) == LowerCase(Trim(name))) return CmdArgumentValue(arg);
  }
  return std::nullopt;
}

int TApp::Run() {
  TLog::Logger().Debug("Start " + ExeBaseName_);
  if (IsCmdLineMode()) {
    try {
      // EAbort ends the run with the failed status and no further message; other std::exceptions
      // are logged and printed first.
      return RunCmdLine();
    } catch (const EAbort&) {
      return kExitFailed;
    } catch (const std::exception& e) {
      // The run failed: say so where the user looks, and in the exit status.
      TLog::Logger().Error(e.what());
      std::cerr << "velmora: " << e.what() << std::endl;
      return kExitFailed;
    }
  }

  IsGUIMode_ = true;
  // Window mode only: errors go to exception.log in the app-data folder named after the
  // executable.
  FileLogAppender_ = std::make_unique<TFileLogAppender>(AppDataFolder(ExeBaseName_) + "exception.log");
  FileLogAppender_->Level = llError;
  TLog::Logger().AddAppender(FileLogAppender_.get());
  TExceptionStat::Start();
  // The guard undoes the appender and the exception statistics on every exit from RunGUI, normal
  // or thrown. It removes the appender from the logger before freeing it, so the logger never
  // holds a freed pointer.
  struct Detach {
    TApp* app;
    ~Detach() {
      TLog::Logger().RemoveAppender(app->FileLogAppender_.get());
      app->FileLogAppender_.reset();
      TExceptionStat::Stop();
    }
  } detach{this};
  return RunGUI();
}

// Base default: an application without its own command-line run fails every such run.
int TApp::RunCmdLine() { return kExitFailed; }

std::string TApp::GetSystemInfo() const {
  return OperatingSystemText() + "\r\n" + "System Language: " + SystemLanguageName() + "\r\n" +
         "System Decimal Separator: " + DecimalSeparator();
}

void TApp::HandleException(const std::string& message) {
  TLog::Logger().Error(message);
  // Only a window run shows the report; the statistic is cleared after each handled message either
  // way.
  if (IsGUIMode_) ShowErrorReport(message);
  TExceptionStat::Clear();
}

// ---- TConvertApp

TConvertApp::~TConvertApp() { UnregisterInstance(); }

TConvertApp& TConvertApp::ConvertApp() {
  if (!TApp::HasInstance()) throw Exception("TConvertApp not create.");
  // A missing object and one of the wrong class get different messages; the second names the
  // actual class.
  auto* app = dynamic_cast<TConvertApp*>(&TApp::Instance());
  if (!app) {
    throw Exception("Invalid class typecast: the application object is a " + ClassNameOfInstance(TApp::Instance()) +
                    ", not a TConvertApp");
  }
  return *app;
}

void TConvertApp::Build() {
  RegisterInstance();  // throws EAbort when another instance exists
  try {
    CreateSessionObjectFactory();
    CreateDBObjectFactories();
    CurrentSessionObjectFactory = SessionObjectFactory_.get();
    StandardDateTimeText = UseStandardDateTimeText();
    // The creator reads the logon options of the factories made just above, and the manager takes
    // the creator, so these steps must stay in this order.
    LogonBatchFileCreator_ = NewLogonBatchFileCreator(GetSourceLogonOption(), GetDestLogonOption());
    SessionManager_ = NewSessionManager(LogonBatchFileCreator_.get());
  } catch (const EAbort&) {
    Destroy();
    throw;
  } catch (const std::exception& e) {
    TLog::Logger().Error(e.what());
    ShowErrorReport(e.what());
    Destroy();
    throw EAbort();
  }
}

void TConvertApp::Destroy() {
  // Only the single instance owns what the stores point to; an object that
  // never became the instance (a second one, aborted) has nothing to free.
  if (TheInstance() != this) return;
  SessionObjectFactory_.reset();
  FreeDBObjectFactories();
  // The manager holds the creator, so it is freed before it.
  SessionManager_.reset();
  LogonBatchFileCreator_.reset();
  // Nothing reads the stores after the run; clearing them keeps a later
  // application object (tests) from seeing freed objects.
  CurrentSessionObjectFactory = nullptr;
  UnregisterInstance();
}

// Only the pointer is stored: the caller must keep the UI alive while it is installed.
void TConvertApp::SetBatchUI(TBatchUI* ui) { InstalledBatchUI() = ui; }

TBatchUI& TConvertApp::BatchUI() {
  // Used whenever no UI is installed, so BatchUI always returns a usable object.
  static TNoWindowBatchUI noWindow;
  return InstalledBatchUI() ? *InstalledBatchUI() : noWindow;
}

TOwned<TLogonBatchFileCreator> TConvertApp::NewLogonBatchFileCreator(TDBLogonOption* source, TDBLogonOption* dest) {
  // The creator and the manager are given the UI current at their creation; a UI installed later
  // reaches them through RebuildBatchServices.
  return TOwned<TLogonBatchFileCreator>(new TLogonBatchFileCreator(BatchUI(), source, dest),
                                        DeleteObject<TLogonBatchFileCreator>);
}

void TConvertApp::RebuildBatchServices() {
  // The manager holds the creator: it goes first, and is made after it.
  SessionManager_.reset();
  LogonBatchFileCreator_.reset();
  LogonBatchFileCreator_ = NewLogonBatchFileCreator(GetSourceLogonOption(), GetDestLogonOption());
  SessionManager_ = NewSessionManager(LogonBatchFileCreator_.get());
}

TOwned<TSessionManager> TConvertApp::NewSessionManager(TLogonBatchFileCreator* creator) {
  return TOwned<TSessionManager>(new TSessionManager(BatchUI(), creator), DeleteObject<TSessionManager>);
}

// ---- TDBConvertApp

TDBConvertApp& TDBConvertApp::DBConvertApp() {
  if (!TApp::HasInstance()) throw Exception("TDBConvertApp not create.");
  auto* app = dynamic_cast<TDBConvertApp*>(&TApp::Instance());
  if (!app) {
    throw Exception("Invalid class typecast: the application object is a " + ClassNameOfInstance(TApp::Instance()) +
                    ", not a TDBConvertApp");
  }
  return *app;
}

TDBConvertApp::~TDBConvertApp() { Destroy(); }

TDBObjectFactory* TDBConvertApp::DestDBObjectFactory() const {
  // When both kinds match, the target side is served by the source factory.
  return IsSameDBType() ? SourceDBObjectFactory_.get() : DestDBObjectFactory_.get();
}

namespace {
// The "DBType" key of the session file's logon section ("SourceDB" or
// "TargetDB"), when the arguments name a session file that has one.
std::optional<std::string> KindFromSessionFile(const std::vector<std::string>& args, const char* section) {
  // A missing or empty session argument, a path that is not a regular file, an empty DBType or any
  // read error each yield no value, leaving the default to the caller.
  std::optional<std::string> session = TApp::FindArgument(args, "session");
  if (!session || session->empty()) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*session, ec)) return std::nullopt;
  try {
    TMyIniFile ini(*session);
    std::string type = ini.ReadString(section, "DBType");
    if (type.empty()) return std::nullopt;
    return type;
  } catch (const std::exception&) {
    return std::nullopt;  // the run reports an unreadable session file itself
  }
}

std::string KindFromArgument(const std::vector<std::string>& args, const char* argument, const char* def,
                             const char* section) {
  std::optional<std::string> value = TApp::FindArgument(args, argument);
  // Order is argument, then session file, then default. With no source_kind and a session whose
  // SourceDB section has DBType=Sqlite, the kind comes from the file; with neither, "DB2" is
  // returned as is, without normalizing.
  if (!value || value->empty()) value = KindFromSessionFile(args, section);
  if (!value || value->empty()) return def;
  std::string kind = NormalizeDBKind(*value);
  // An unrecognized name, from the argument or the file, stops the run instead of falling back to
  // the default.
  if (kind.empty()) {
    throw EInputError("Unknown database kind \"" + *value + "\" in argument " + argument + "=" + *value +
                      ": use DB2, MsSql, Sqlite or Postgres (or SQL Server, SQLite, PostgreSQL)");
  }
  return kind;
}
}  // namespace

std::string TDBConvertApp::SourceKindFromArguments(const std::vector<std::string>& args) {
  return KindFromArgument(args, "source_kind", "DB2", "SourceDB");
}

std::string TDBConvertApp::DestKindFromArguments(const std::vector<std::string>& args) {
  return KindFromArgument(args, "dest_kind", "MsSql", "TargetDB");
}

void TDBConvertApp::InitSourceDBType() { SourceDBType_ = SourceKindFromArguments(CommandLine().Args); }

void TDBConvertApp::InitDestDBType() { DestDBType_ = DestKindFromArguments(CommandLine().Args); }

void TDBConvertApp::CreateDBObjectFactories() {
  // Both kinds must be set before IsSameDBType is asked on the next lines.
  InitSourceDBType();
  InitDestDBType();
  if (!SourceDBType_.empty()) SourceDBObjectFactory_ = NewDBObjectFactory(SourceDBType_);
  if (!IsSameDBType() && !DestDBType_.empty()) DestDBObjectFactory_ = NewDBObjectFactory(DestDBType_);
  // A convert factory is made even when its side has no DB factory; NewConvertObjectFactory then
  // leaves it without a connection.
  SourceConvertObjectFactory_ = NewConvertObjectFactory(SourceDBObjectFactory_.get());
  DestConvertObjectFactory_ = NewConvertObjectFactory(DestDBObjectFactory());
  PublishFactories();
}

void TDBConvertApp::PublishFactories() {
  velmora::SourceDBObjectFactory = SourceDBObjectFactory_.get();
  velmora::DestDBObjectFactory = DestDBObjectFactory();
  velmora::SourceConvertObjectFactory = SourceConvertObjectFactory_.get();
  velmora::DestConvertObjectFactory = DestConvertObjectFactory_.get();
}

void TDBConvertApp::SetSourceDBType(const std::string& kindOrProvider) { SwitchSideKind(true, kindOrProvider); }

void TDBConvertApp::SetDestDBType(const std::string& kindOrProvider) { SwitchSideKind(false, kindOrProvider); }

void TDBConvertApp::SwitchSideKind(bool source, const std::string& kindOrProvider) {
  const std::string kind = NormalizeDBKind(kindOrProvider);
  if (kind.empty()) {
    throw EInputError("Unknown database kind \"" + kindOrProvider +
                      "\": use DB2, MsSql, Sqlite or Postgres (or SQL Server, SQLite, PostgreSQL)");
  }
  std::string& current = source ? SourceDBType_ : DestDBType_;
  TOwned<TDBObjectFactory>& factory = source ? SourceDBObjectFactory_ : DestDBObjectFactory_;
  // Same kind with a factory already present: nothing changes and the batch services are not
  // rebuilt.
  if (current == kind && factory) return;
  // Both new objects first: a failure leaves the side as it was.
  TOwned<TDBObjectFactory> newFactory = NewDBObjectFactory(kind);
  TOwned<TDBConvertObjectFactory> newConvert = NewConvertObjectFactory(newFactory.get());
  TOwned<TDBConvertObjectFactory>& convert = source ? SourceConvertObjectFactory_ : DestConvertObjectFactory_;
  // The stores never point at a freed factory, not even for a moment.
  if (source) {
    velmora::SourceDBObjectFactory = nullptr;
    velmora::SourceConvertObjectFactory = nullptr;
  } else {
    velmora::DestDBObjectFactory = nullptr;
    velmora::DestConvertObjectFactory = nullptr;
  }
  // The old convert factory, which uses the old DB factory's connection, is replaced before that
  // factory is freed.
  convert = std::move(newConvert);
  factory = std::move(newFactory);
  current = kind;
  PublishFactories();
  // The creator and the manager hold logon options from the old factory, so they are rebuilt from
  // the new one.
  RebuildBatchServices();
}

void TDBConvertApp::FreeDBObjectFactories() {
  velmora::SourceDBObjectFactory = nullptr;
  velmora::DestDBObjectFactory = nullptr;
  velmora::SourceConvertObjectFactory = nullptr;
  velmora::DestConvertObjectFactory = nullptr;
  SourceDBObjectFactory_.reset();
  // When both sides share one factory the target field never held it, so it
  // is freed once.
  DestDBObjectFactory_.reset();
  SourceConvertObjectFactory_.reset();
  DestConvertObjectFactory_.reset();
}

TOwned<TDBObjectFactory> TDBConvertApp::NewDBObjectFactory(const std::string& kind) {
  return TOwned<TDBObjectFactory>(new TDBObjectFactory(kind), DeleteObject<TDBObjectFactory>);
}

TOwned<TDBConvertObjectFactory> TDBConvertApp::NewConvertObjectFactory(TDBObjectFactory* dbFactory) {
  TOwned<TDBConvertObjectFactory> factory(new TDBConvertObjectFactory(), DeleteObject<TDBConvertObjectFactory>);
  // The convert factory uses the DB factory's connection, so it must not outlive that factory; the
  // teardown paths here clear or replace it no later than its DB factory.
  if (dbFactory) factory->SetConnection(&dbFactory->GetConnection());
  return factory;
}

std::optional<std::string> TDBConvertApp::ServerVersion(TDBObjectFactory* factory) const {
  // No factory or no open connection gives no version without asking the server.
  if (!factory || !factory->GetConnection().Connected()) return std::nullopt;
  try {
    return factory->GetConnection().ServerVersion();
  } catch (const std::exception& e) {
    // The version is information only; a dropped connection must not stop
    // the error report that asks for it.
    TLog::Logger().Debug(std::string("Server version not read: ") + e.what());
    return std::nullopt;
  }
}

TDBLogonOption* TDBConvertApp::GetSourceLogonOption() const {
  TDBObjectFactory* f = SourceDBObjectFactory_.get();
  return f ? &f->GetLogon().Option() : nullptr;
}

TDBLogonOption* TDBConvertApp::GetDestLogonOption() const {
  TDBObjectFactory* f = DestDBObjectFactory();
  return f ? &f->GetLogon().Option() : nullptr;
}

int TDBConvertApp::RunCmdLine() {
  // The command-line processor runs the session, workspace or SQL file named
  // by the arguments with this object's factories and returns its status.
  TDBConvertCmdLineProcessor processor(CommandLine().Args, SessionObjectFactory(), SourceDBObjectFactory_.get(),
                                       DestDBObjectFactory());
  return processor.Process();
}

std::string TDBConvertApp::DBInfoText(TDBObjectFactory* factory) const {
  if (!factory) return {};
  std::optional<std::string> version = ServerVersion(factory);
  if (!version) return {};
  // The kind is chosen by pointer identity: with a shared factory the source kind is shown, and
  // any other factory gets the target kind.
  const std::string& kind = factory == SourceDBObjectFactory_.get() ? SourceDBType_ : DestDBType_;
  return "DB Type: " + kind + "\r\n" + "Version: " + *version;
}

std::string TDBConvertApp::SourceDBInfoText() const { return DBInfoText(SourceDBObjectFactory_.get()); }

std::string TDBConvertApp::DestDBInfoText() const { return DBInfoText(DestDBObjectFactory()); }

std::string TDBConvertApp::GetSystemInfo() const {
  std::string info = TApp::GetSystemInfo();
  // Each side's line appears only if its server answered; with a shared factory the same version
  // appears under both labels.
  if (auto* f = SourceDBObjectFactory_.get()) {
    if (auto v = ServerVersion(f)) info += "\r\nSource DB Version: " + *v;
  }
  if (auto* f = DestDBObjectFactory()) {
    if (auto v = ServerVersion(f)) info += "\r\nDest DB Version: " + *v;
  }
  return info;
}

// ---- TDBTransfer

void TDBTransfer::SetGuiRunner(TGuiRunner runner) { GuiRunner() = std::move(runner); }

bool TDBTransfer::HasGuiRunner() { return static_cast<bool>(GuiRunner()); }

namespace {
std::string& NoGuiReasonText() {
  static std::string reason;
  return reason;
}
}  // namespace

void TDBTransfer::SetNoGuiReason(std::string reason) { NoGuiReasonText() = std::move(reason); }

const std::string& TDBTransfer::NoGuiReason() { return NoGuiReasonText(); }

int TDBTransfer::RunGUI() {
  // Without a runner the window run prints the usage text and ends with the usage status.
  if (GuiRunner()) return GuiRunner()();
  std::cerr << "velmora: this build has no window.\n\n" << UsageText();
  return kExitUsage;
}

void TDBTransfer::CreateSessionObjectFactory() { SessionObjectFactory_ = NewSessionObjectFactory(); }

TOwned<TSessionObjectFactory> TDBTransfer::NewSessionObjectFactory() {
  return TOwned<TSessionObjectFactory>(new TDBTransferSessionObjectFactory(), DeleteObject<TSessionObjectFactory>);
}

// ---- TVelmora

namespace {
std::unique_ptr<TVelmora>& OwnedInstance() {
  static std::unique_ptr<TVelmora> instance;
  return instance;
}
}  // namespace

TVelmora& TVelmora::Instance() {
  if (!OwnedInstance()) {
    std::unique_ptr<TVelmora> app(new TVelmora());
    // Build runs before the pointer is stored, so a failing Build leaves nothing kept and the next
    // call tries again.
    app->Build();
    OwnedInstance() = std::move(app);
  }
  return *OwnedInstance();
}

// The destructor runs Destroy, freeing the factories and unregistering, so a later Instance call
// builds a fresh object.
void TVelmora::FreeInstance() { OwnedInstance().reset(); }

TVelmora::~TVelmora() { Destroy(); }

}  // namespace velmora
