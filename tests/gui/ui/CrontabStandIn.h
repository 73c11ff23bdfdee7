#pragma once
// A stand-in for the crontab command that keeps the crontab in a file of a
// scratch folder, so that no test ever reads or changes the user's crontab.
// While the gate file exists, "crontab -l" waits for it to go (to hold a job
// on its worker thread).

#include <sys/stat.h>

#include <string>

#include "support/TestEnv.h"

namespace velmora::test {

class TCrontabStandIn {
 public:
  explicit TCrontabStandIn(const ScopedTempDir& dir)
      : Command(dir.File("crontab")), TabFile(dir.File("crontab.txt")), Gate(dir.File("crontab.gate")) {
    WriteFile(Command, "#!/bin/sh\nf='" + TabFile + "'\n" + "while [ -e '" + Gate +
                           "' ]; do sleep 0.05; done\n"
                           "case \"$1\" in\n"
                           "  -l) if [ -f \"$f\" ]; then cat \"$f\"; else echo \"no crontab for $(id -un)\" >&2; "
                           "exit 1; fi ;;\n"
                           "  -) cat >\"$f.tmp\" && mv \"$f.tmp\" \"$f\" ;;\n"
                           "  *) echo \"crontab: bad usage\" >&2; exit 1 ;;\n"
                           "esac\n");
    ::chmod(Command.c_str(), 0700);
  }
  std::string Command;  // the program to use as "crontab"
  std::string TabFile;  // the crontab it keeps
  std::string Gate;     // while this file exists, the stand-in waits
};

}  // namespace velmora::test
