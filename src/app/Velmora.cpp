#include "app/Velmora.h"

#include <cstring>
#include <iostream>
#include <string>

#include "app/ExitStatus.h"
#include "base/Version.h"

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
         "Without arguments the program would open its main window; this build has\n"
         "no window yet, so it prints this text and exits with status 2.\n"
         "\n"
         "Exit statuses:\n"
         "  0  everything ran and every row was converted\n"
         "  1  the run failed (logon, missing or invalid file, item failed, error limit, script)\n"
         "  2  usage error\n"
         "  3  the run completed but some rows were rejected (see the bad-record file)\n";
}

int RunVelmora(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << UsageText();
    return kExitOk;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "velmora " << VersionText() << "\n";
    return kExitOk;
  }
  std::cerr << UsageText();
  return kExitUsage;
}

}  // namespace velmora
