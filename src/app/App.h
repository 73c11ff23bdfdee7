#pragma once
//! The application object: one per process, built at start and destroyed at
//! the end. It owns the long-lived services (session object factory, the
//! database and convert object factories of both sides, the session manager
//! and the logon batch-file creator), publishes them in the global stores,
//! and chooses the run mode.
//!
//! Class tree: TApp -> TConvertApp -> TDBConvertApp -> TDBTransfer -> TVelmora.
//! TVelmora::Instance() builds the single object. Main thread only.
//!
//! The services are held by forward-declared type with a deleter that is
//! chosen where the object is made, so that this header needs none of the
//! higher layers' headers.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Log.h"

namespace velmora {

class TSessionObjectFactory;
class TSessionManager;
class TLogonBatchFileCreator;
class TDBObjectFactory;
class TDBConvertObjectFactory;
class TDBLogonOption;
class TBatchUI;

//! An owning pointer whose deleter comes with the object.
template <class T>
using TOwned = std::unique_ptr<T, void (*)(T*)>;
template <class T>
TOwned<T> NoObject() {
  return TOwned<T>(nullptr, [](T*) {});
}

//! Runs the main window until it closes; returns the exit status.
using TGuiRunner = std::function<int()>;

//! The command line of the process as the application object sees it.
struct TCommandLine {
  std::string ExePath;            //!< argv[0]
  std::vector<std::string> Args;  //!< argv[1..], in order
};

class TApp {
 public:
  virtual ~TApp();
  TApp(const TApp&) = delete;
  TApp& operator=(const TApp&) = delete;

  //! Sets the command line that the next application object is built with.
  static void SetCommandLine(TCommandLine commandLine);
  //! The command line this object was built with.
  const TCommandLine& CommandLine() const { return CommandLine_; }

  //! The single instance. Throws Exception "TApp not create." when there is none.
  static TApp& Instance();
  static bool HasInstance();

  //! True when the process has at least one argument.
  virtual bool IsCmdLineMode() const;
  //! Logs "Start " + ExeBaseName, then runs the mode; returns the exit status
  //! (ExitStatus.h). Command-line mode returns what the command-line run
  //! reports; an error escaping it is logged at error level, written to
  //! standard error and gives kExitFailed. Window mode attaches the error log
  //! file "exception.log" (in AppDataFolder(ExeBaseName)) and the error-only
  //! memory log around RunGUI. Throws when the error log's folder cannot be
  //! created.
  virtual int Run();
  //! Runs the command line; returns its exit status. TApp: kExitFailed.
  virtual int RunCmdLine();
  //! Runs the main window; returns the exit status.
  virtual int RunGUI() = 0;
  //! Operating system, "System Language: ...", "System Decimal Separator: ...",
  //! joined by "\r\n".
  virtual std::string GetSystemInfo() const;

  //! The window toolkit calls this for an error that reached its event loop:
  //! logs it at error level, shows the error report in window mode, and clears
  //! the error-only memory log. Never throws.
  void HandleException(const std::string& message);

  //! The value of the first argument of that name (names without regard to
  //! case; the value as CmdArgumentValue reads it), or std::nullopt. An
  //! argument without "=" has no name.
  std::optional<std::string> ArgumentValue(const std::string& name) const;
  //! The same over a given argument list.
  static std::optional<std::string> FindArgument(const std::vector<std::string>& args, const std::string& name);

  //! The executable's file name without folder and without a final ".exe"
  //! (matched with case, so "X.EXE" keeps its extension).
  const std::string& ExeBaseName() const { return ExeBaseName_; }
  bool IsGUIMode() const { return IsGUIMode_; }

  //! ExeBaseName's rule applied to a path.
  static std::string ExeBaseNameOf(const std::string& exePath);

 protected:
  TApp();
  //! Makes this object the single instance. Throws EAbort when one exists.
  void RegisterInstance();
  void UnregisterInstance();

 private:
  std::unique_ptr<TFileLogAppender> FileLogAppender_;
  std::string ExeBaseName_;
  bool IsGUIMode_ = false;
  TCommandLine CommandLine_;
};

class TConvertApp : public TApp {
 public:
  ~TConvertApp() override;

  //! The instance as a TConvertApp. Throws Exception "TConvertApp not create."
  //! when there is none, and a type error when it is of another class.
  static TConvertApp& ConvertApp();

  //! What session saving asks a person through: the GUI installs its dialogs
  //! before the application object is built; without it questions are
  //! answered "no" and logged (TNoWindowBatchUI). Not owned; must outlive
  //! the application object. Null restores the default.
  static void SetBatchUI(TBatchUI* ui);
  static TBatchUI& BatchUI();

  TSessionObjectFactory* SessionObjectFactory() const { return SessionObjectFactory_.get(); }
  TSessionManager* SessionManager() const { return SessionManager_.get(); }
  TLogonBatchFileCreator* LogonBatchFileCreator() const { return LogonBatchFileCreator_.get(); }

  //! True when database readers read dates and times as fixed-format text.
  virtual bool UseStandardDateTimeText() const { return false; }
  virtual TDBLogonOption* GetSourceLogonOption() const = 0;
  virtual TDBLogonOption* GetDestLogonOption() const = 0;

 protected:
  TConvertApp() = default;
  //! The construction steps, in order: become the single instance; session
  //! object factory; database object factories; publish in the global stores;
  //! logon batch-file creator; session manager. When a step fails, the error
  //! report shows its message, everything made so far is freed and EAbort is
  //! thrown. A second application object aborts at once with EAbort.
  void Build();
  //! Frees, in order: the session object factory, the database object
  //! factories, the session manager, the logon batch-file creator; then
  //! clears the single instance. Does nothing for an object that is not the
  //! single instance, so it is safe to call twice. TDBConvertApp's destructor
  //! calls it.
  void Destroy();

  virtual void CreateSessionObjectFactory() = 0;
  virtual void CreateDBObjectFactories() = 0;
  virtual void FreeDBObjectFactories() = 0;
  //! The creators of the two services (TLogonBatchFileCreator and
  //! TSessionManager over BatchUI()).
  virtual TOwned<TLogonBatchFileCreator> NewLogonBatchFileCreator(TDBLogonOption* source, TDBLogonOption* dest);
  virtual TOwned<TSessionManager> NewSessionManager(TLogonBatchFileCreator* creator);
  //! Makes the logon batch-file creator and the session manager again over
  //! the sides' logon options as they are now (after a side changed kind).
  void RebuildBatchServices();

  TOwned<TSessionObjectFactory> SessionObjectFactory_ = NoObject<TSessionObjectFactory>();

 private:
  TOwned<TSessionManager> SessionManager_ = NoObject<TSessionManager>();
  TOwned<TLogonBatchFileCreator> LogonBatchFileCreator_ = NoObject<TLogonBatchFileCreator>();
  bool Built_ = false;
};

class TDBConvertApp : public TConvertApp {
 public:
  //! The instance as a TDBConvertApp. Throws Exception "TDBConvertApp not
  //! create." when there is none, and a type error when it is of another class.
  static TDBConvertApp& DBConvertApp();
  //! Frees the services (Destroy).
  ~TDBConvertApp() override;

  const std::string& SourceDBType() const { return SourceDBType_; }
  const std::string& DestDBType() const { return DestDBType_; }
  TDBObjectFactory* SourceDBObjectFactory() const { return SourceDBObjectFactory_.get(); }
  //! The source factory when both sides share one.
  TDBObjectFactory* DestDBObjectFactory() const;
  TDBConvertObjectFactory* SourceConvertObjectFactory() const { return SourceConvertObjectFactory_.get(); }
  TDBConvertObjectFactory* DestConvertObjectFactory() const { return DestConvertObjectFactory_.get(); }

  int RunCmdLine() override;
  //! TApp's lines, then "Source DB Version: " / "Dest DB Version: " + the
  //! server version of each side whose connection is connected.
  std::string GetSystemInfo() const override;
  //! "DB Type: " + kind + "\r\n" + "Version: " + server version for one side,
  //! or empty when that side has no factory or is not connected.
  std::string SourceDBInfoText() const;
  std::string DestDBInfoText() const;

  TDBLogonOption* GetSourceLogonOption() const override;
  TDBLogonOption* GetDestLogonOption() const override;

  //! The kinds of a run: the argument ("source_kind" / "dest_kind"; a kind
  //! word or provider name in any letter case) else the default ("DB2" /
  //! "MsSql"). Throws EInputError naming the argument for a kind this build
  //! does not know.
  static std::string SourceKindFromArguments(const std::vector<std::string>& args);
  static std::string DestKindFromArguments(const std::vector<std::string>& args);

  //! Switches one side to another kind (a kind word or provider name; the
  //! window's logon page chooses it). The new database and convert object
  //! factories are made first, so a kind that cannot be made changes
  //! nothing (EInputError "Unknown database kind ..." or the registry's
  //! error); then the side's old factories are freed (which disconnects it
  //! and closes its tunnel), the global stores point at the new ones, and the
  //! logon batch-file creator and session manager are made again over the
  //! new logon option. Switching to the kind a side has already does
  //! nothing. Nothing may be using the side (no query, run or wizard) while
  //! it switches; pointers to the old factory, its logon option, the batch
  //! services and session manager are invalid afterwards. Main thread.
  void SetSourceDBType(const std::string& kindOrProvider);
  void SetDestDBType(const std::string& kindOrProvider);

 protected:
  TDBConvertApp() = default;

  virtual void InitSourceDBType();
  virtual void InitDestDBType();
  //! True when one database object factory serves both sides. False: two
  //! sides of the same kind still get two connections.
  virtual bool IsSameDBType() const { return false; }
  void CreateDBObjectFactories() override;
  void FreeDBObjectFactories() override;
  //! A TDBObjectFactory of the kind (its logon, dictionary and executor).
  virtual TOwned<TDBObjectFactory> NewDBObjectFactory(const std::string& kind);
  //! The convert object factory of a side, on the side's connection when the
  //! side has a database object factory.
  virtual TOwned<TDBConvertObjectFactory> NewConvertObjectFactory(TDBObjectFactory* dbFactory);
  //! The server version of a side when its connection is connected.
  virtual std::optional<std::string> ServerVersion(TDBObjectFactory* factory) const;

  std::string SourceDBType_;
  std::string DestDBType_;

 private:
  std::string DBInfoText(TDBObjectFactory* factory) const;
  void SwitchSideKind(bool source, const std::string& kindOrProvider);
  void PublishFactories();
  TOwned<TDBObjectFactory> SourceDBObjectFactory_ = NoObject<TDBObjectFactory>();
  TOwned<TDBObjectFactory> DestDBObjectFactory_ = NoObject<TDBObjectFactory>();
  TOwned<TDBConvertObjectFactory> SourceConvertObjectFactory_ = NoObject<TDBConvertObjectFactory>();
  TOwned<TDBConvertObjectFactory> DestConvertObjectFactory_ = NoObject<TDBConvertObjectFactory>();
};

class TDBTransfer : public TDBConvertApp {
 public:
  //! Installs what runs the main window (the GUI layer does at start-up).
  static void SetGuiRunner(TGuiRunner runner);
  static bool HasGuiRunner();
  //! Why this process cannot show a window (say, no display), or empty.
  //! Said on standard error, before the usage text, when the program starts
  //! without arguments and has no window runner.
  static void SetNoGuiReason(std::string reason);
  static const std::string& NoGuiReason();

  //! The installed main window; without one this build has no window: prints
  //! so with the usage text and returns kExitUsage.
  int RunGUI() override;
  bool UseStandardDateTimeText() const override { return true; }

 protected:
  TDBTransfer() = default;
  void CreateSessionObjectFactory() override;
  //! The database-to-database session object factory
  //! (TDBTransferSessionObjectFactory).
  virtual TOwned<TSessionObjectFactory> NewSessionObjectFactory();
};

class TVelmora final : public TDBTransfer {
 public:
  //! Builds the single instance on the first call (see TConvertApp::Build)
  //! and returns it on every later call. Throws EAbort when building fails
  //! (the error report has then been shown).
  static TVelmora& Instance();
  //! Destroys the instance (services freed in their order); the next
  //! Instance() builds a new one.
  static void FreeInstance();
  ~TVelmora() override;

 private:
  TVelmora() = default;
};

}  // namespace velmora
