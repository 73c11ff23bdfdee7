#pragma once
//! The process exit statuses, in one place. Documented in the README and in
//! `velmora --help`.

namespace velmora {

enum ExitStatus : int {
  kExitOk = 0,            //!< everything ran and every row was converted
  kExitFailed = 1,        //!< the run failed: logon, a missing or invalid file, an item, the error limit, a script
  kExitUsage = 2,         //!< the command line could not be understood (or no arguments without a window)
  kExitRowsRejected = 3,  //!< the run completed but some rows were rejected (see the bad-record file)
};

}  // namespace velmora
