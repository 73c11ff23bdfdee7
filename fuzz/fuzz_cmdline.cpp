// The command line: name=value arguments as the run looks them up, and every
// kind's logon read from them. The logon's own command-line text, read back
// through a shell's word splitting, gives the same logon.
//
// Input: the arguments, one per line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/App.h"
#include "app/CmdLineProcessor.h"
#include "base/Exception.h"
#include "base/TextUtils.h"
#include "batch/ShellText.h"
#include "dbaccess/kinds/DB2DBLogonOption.h"
#include "dbaccess/kinds/MsSqlDBLogonOption.h"
#include "dbaccess/kinds/PostgresDBLogonOption.h"
#include "dbaccess/kinds/SqliteDBLogonOption.h"

using namespace velmora;
using velmora::fuzz::Show;

namespace {

// Each name is looked up on every input in two ways: through TCmdArguments and through
// TApp::FindArgument.
const char* const kNames[] = {"session",  "workspace",       "logfile",     "source_sql", "dest_sql",       "sql",
                              "password", "source_password", "dest_server", "ssh_host",   "source_ssh_port"};

// The loop below passes only 0 to 3; any other value also yields the SQLite option.
std::unique_ptr<TDBLogonOption> NewLogon(int kind) {
  switch (kind) {
    case 0:
      return std::make_unique<TDB2DBLogonOption>();
    case 1:
      return std::make_unique<TMsSqlDBLogonOption>();
    case 2:
      return std::make_unique<TPostgresDBLogonOption>();
    default:
      return std::make_unique<TSqliteDBLogonOption>();
  }
}

}  // namespace

// Removes the four password variables from the process environment once, before the first input,
// so every input runs with them absent.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* name :
       {"VELMORA_SOURCE_PASSWORD", "VELMORA_DEST_PASSWORD", "VELMORA_SOURCE_SSH_PASSWORD", "VELMORA_DEST_SSH_PASSWORD"})
    ::unsetenv(name);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Returning -1 tells libFuzzer not to add an input over 4096 bytes to the corpus.
  if (size > 4096) return -1;
  // "a\nb" gives {"a", "b"}; a trailing line feed adds an empty last argument.
  std::vector<std::string> args = fuzz::SplitInput(std::string_view(reinterpret_cast<const char*>(data), size), '\n');

  TCmdArguments cmd(args);
  (void)cmd.CarriesLogonSettings();
  for (const char* name : kNames) {
    std::string value = cmd.Value(name);
    bool has = cmd.Has(name);
    // A name that is absent must read as empty, and both look-ups must agree on whether it is
    // present.
    FUZZ_CHECK(has || value.empty(), std::string(name) + " has a value but is not there");
    std::optional<std::string> found = TApp::FindArgument(args, name);
    FUZZ_CHECK(found.has_value() == has, std::string(name) + ": the two look-ups disagree");
  }

  // Four kinds times three sides give twelve logons per input.
  for (int kind = 0; kind < 4; ++kind) {
    for (const char* side : {"", "source_", "dest_"}) {
      std::unique_ptr<TDBLogonOption> logon = NewLogon(kind);
      logon->SetCmdSide(side);
      try {
        logon->LoadFromCmdParams(args);
      } catch (const EInputError&) {
        // Only EInputError skips a combination; any other exception leaves the function and ends
        // the run.
        continue;  // a port that is not a number, named
      }
      (void)logon->Validate();
      (void)logon->GetDescription();
      // Round trip: write the logon's text, split it as a shell would, require every word to be
      // name=value, load the words into a fresh logon, write again, and compare word by word.
      const std::string text = logon->GetCmdParams();
      std::optional<std::vector<TShellWord>> words = ShellSplit(text);
      FUZZ_CHECK(words.has_value(), logon->GetDBType() + " writes a command line a shell cannot read: " + Show(text));
      std::vector<std::string> pairs;
      for (const TShellWord& w : *words) {
        FUZZ_CHECK(w.Text.find('=') != std::string::npos,
                   logon->GetDBType() + ": word " + Show(w.Text) + " of " + Show(text) + " is no name=value pair");
        pairs.push_back(w.Text);
      }
      std::unique_ptr<TDBLogonOption> back = NewLogon(kind);
      back->SetCmdSide(side);
      // This load is not guarded, so a throw on text the logon wrote itself ends the run.
      back->LoadFromCmdParams(pairs);
      // Every value reads back as it was; the Unicode flag and the SQL Server
      // authentication are read without regard to case.
      std::optional<std::vector<TShellWord>> again = ShellSplit(back->GetCmdParams());
      FUZZ_CHECK(again && again->size() == words->size(), Show(text) + " / " + Show(back->GetCmdParams()));
      for (std::size_t i = 0; i < words->size(); ++i) {
        const std::string& a = (*words)[i].Text;
        const std::string& b = (*again)[i].Text;
        // A word containing "unicode=" or "auth=" is compared without regard to case, so
        // "unicode=Yes" against "unicode=yes" passes; all other words must match byte for byte.
        bool flag = a.find("unicode=") != std::string::npos || a.find("auth=") != std::string::npos;
        FUZZ_CHECK(flag ? SameText(a, b) : a == b,
                   logon->GetDBType() + ": " + Show(text) + " reads back as " + Show(back->GetCmdParams()));
      }
    }
  }
  return 0;
}
