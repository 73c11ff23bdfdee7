#include "app/Velmora.h"

#include <cstring>
#include <iostream>
#include <string>

#include "app/App.h"
#include "app/ExitStatus.h"
#include "base/AppConfig.h"
#include "base/AppSettings.h"
#include "base/Exception.h"
#include "base/Log.h"
#include "base/SystemInfo.h"
#include "base/TextUtils.h"
#include "base/Version.h"
#include "dbaccess/DBClassInit.h"
#include "engine/EngineClassInit.h"
#include "schema/DBImportSettings.h"
#include "schema/SchemaClassInit.h"
#include "session/SessionClassInit.h"

namespace velmora {

const char* UsageText() {
  return "Usage: velmora name=value ...\n"
         "\n"
         "Copies data between databases (DB2, SQL Server, SQLite, PostgreSQL).\n"
         "\n"
         "  velmora session=FILE [logfile=FILE] [logon arguments]\n"
         "  velmora workspace=FILE [logfile=FILE] [logon arguments]\n"
         "  velmora source_sql=FILE | dest_sql=FILE | sql=FILE [logfile=FILE] [logon arguments]\n"
         "  velmora --help | --version\n"
         "\n"
         "  source_kind=KIND, dest_kind=KIND  database kinds of the two sides: DB2, MsSql,\n"
         "                                    Sqlite or Postgres (default DB2 and MsSql)\n"
         "  resume=1                          run a stopped session or workspace again, skipping\n"
         "                                    what it copied completely (needs the same logfile=)\n"
         "  parallel=N                        copy the tables of a table set with N processes\n"
         "                                    at once (default 1)\n"
         "\n"
         "Without arguments the program opens its main window. Where it cannot (no\n"
         "display, or a build without the window side) it prints this text and exits\n"
         "with status 2.\n"
         "\n"
         "Exit statuses:\n"
         "  0  everything ran and every row was converted\n"
         "  1  the run failed (logon, missing or invalid file, item failed, error limit, script)\n"
         "  2  usage error\n"
         "  3  the run completed but some rows were rejected (see the bad-record file)\n";
}

void InitModules() {
  static bool done = false;
  if (done) return;
  done = true;
  // Every class that is ever created by name is registered before the first
  // lookup, layer by layer.
  RegisterDBAccessClasses();
  RegisterSchemaClasses();
  RegisterEngineClasses();  // readers, writers and the date-format parsers
  RegisterSessionClasses();
  TDebugHelper::Init();
  LoadAppSettings();
  // config.ini is read once; the layers below the application take its
  // values from here.
  TDBImportSettings::SetDefaultFieldType(TAppConfig::Get().DefaultFieldType());
  TDBImportSettings::SetDB2CharAsVarchar(TAppConfig::Get().DB2CharAsVarchar());
}

namespace {
// Every user of the machine can read a process's arguments (ps,
// /proc/<pid>/cmdline). Once they are copied, the value of each password
// argument ("password=", "dest_password=", "ssh_password=", ...) is
// overwritten in place so that the process list no longer shows it. Only
// its length stays visible; the environment variables and session files
// keep a password out of the list altogether.
void HidePasswordArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    char* arg = argv[i];
    if (!arg) continue;
    char* eq = std::strchr(arg, '=');
    if (!eq) continue;
    std::string name = LowerCase(Trim(std::string(arg, eq)));
    if (name.size() < 8 || name.compare(name.size() - 8, 8, "password") != 0) continue;
    for (char* p = eq + 1; *p; ++p) *p = '*';
  }
}
}  // namespace

int RunVelmora(int argc, char** argv) {
  TCommandLine commandLine;
  commandLine.ExePath = argc > 0 && argv[0] ? argv[0] : "velmora";
  for (int i = 1; i < argc; ++i) commandLine.Args.emplace_back(argv[i] ? argv[i] : "");
  HidePasswordArguments(argc, argv);
  const auto& args = commandLine.Args;

  if (args.size() == 1 && args[0] == "--help") {
    std::cout << UsageText();
    return kExitOk;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "velmora " << AppVersion() << "\n";
    return kExitOk;
  }
  // Without a window there is nothing to start: say how to use the program
  // before touching any file.
  if (args.empty() && !TDBTransfer::HasGuiRunner()) {
    if (!TDBTransfer::NoGuiReason().empty()) std::cerr << "velmora: " << TDBTransfer::NoGuiReason() << "\n\n";
    std::cerr << UsageText();
    return kExitUsage;
  }

  TApp::SetCommandLine(commandLine);
  InitModules();

  int status = kExitFailed;
  try {
    // The kinds are read while the application object is built; a wrong one
    // is a usage error, reported before anything is built.
    TDBConvertApp::SourceKindFromArguments(args);
    TDBConvertApp::DestKindFromArguments(args);
    TVelmora& app = TVelmora::Instance();
    status = app.Run();
  } catch (const EInputError& e) {
    std::cerr << "velmora: " << e.what() << "\n";
    status = kExitUsage;
  } catch (const EAbort&) {
    status = kExitFailed;  // the error report has been shown
  } catch (const std::exception& e) {
    TLog::Logger().Error(e.what());
    std::cerr << "velmora: " << e.what() << std::endl;
    status = kExitFailed;
  }
  TVelmora::FreeInstance();
  return status;
}

}  // namespace velmora
