// The command-line text of a logon, given to a real POSIX shell, reaches the
// program as the values it was written from, for every kind.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/kinds/DB2DBLogonOption.h"
#include "dbaccess/kinds/MsSqlDBLogonOption.h"
#include "dbaccess/kinds/PostgresDBLogonOption.h"
#include "dbaccess/kinds/SqliteDBLogonOption.h"

namespace velmora {
namespace {

// The words sh makes of the text, one per line (values hold no line breaks).
std::vector<std::string> WordsThroughShell(const std::string& args) {
  // sh splits the text by its own quoting rules, and printf repeats its '%s\n' format once per
  // argument, so each word the shell made comes back as one line. A failed popen gives an empty
  // list.
  std::vector<std::string> words;
  FILE* p = popen(("printf '%s\\n'" + args).c_str(), "r");
  if (p == nullptr) return words;
  char line[4096];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::string w(line);
    // Only the trailing line break that printf added is removed, so blanks and quotes inside a
    // value stay as they are.
    if (!w.empty() && w.back() == '\n') w.pop_back();
    words.push_back(w);
  }
  pclose(p);
  return words;
}

// The make, set and get functions of one case must agree on the concrete option type, because set
// and get static_cast the option that make created.
struct KindCase {
  const char* name;
  std::function<std::unique_ptr<TDBLogonOption>()> make;
  // Sets the value under test and reads it back.
  std::function<void(TDBLogonOption&, const std::string&)> set;
  std::function<std::string(const TDBLogonOption&)> get;
};

TEST(LogonCmdParams, ValuesWithShellCharactersSurviveTheShell) {
  const std::vector<KindCase> kinds = {
      {"PostgreSQL", [] { return std::make_unique<TPostgresDBLogonOption>(); },
       [](TDBLogonOption& o, const std::string& v) { static_cast<TPostgresDBLogonOption&>(o).Password = v; },
       [](const TDBLogonOption& o) { return static_cast<const TPostgresDBLogonOption&>(o).Password; }},
      {"SQLite", [] { return std::make_unique<TSqliteDBLogonOption>(); },
       [](TDBLogonOption& o, const std::string& v) { static_cast<TSqliteDBLogonOption&>(o).Database = v; },
       [](const TDBLogonOption& o) { return static_cast<const TSqliteDBLogonOption&>(o).Database; }},
      {"DB2", [] { return std::make_unique<TDB2DBLogonOption>(); },
       [](TDBLogonOption& o, const std::string& v) { static_cast<TDB2DBLogonOption&>(o).Password = v; },
       [](const TDBLogonOption& o) { return static_cast<const TDB2DBLogonOption&>(o).Password; }},
      {"SQL Server", [] { return std::make_unique<TMsSqlDBLogonOption>(); },
       [](TDBLogonOption& o, const std::string& v) { static_cast<TMsSqlDBLogonOption&>(o).Password = v; },
       [](const TDBLogonOption& o) { return static_cast<const TMsSqlDBLogonOption&>(o).Password; }},
  };
  // The values hold a double quote, a dollar sign, a backquote, backslashes, a single quote, a
  // blank and a quote-semicolon sequence. Each one must come back unchanged, so GetCmdParams has
  // to quote it such that sh neither expands it, runs it nor splits it.
  const char* values[] = {"p\"w", "a$HOME", "`id`", "back\\slash\\", "it's", "a b", "\"; touch /tmp/x; \""};
  for (const KindCase& k : kinds) {
    for (const char* value : values) {
      SCOPED_TRACE(std::string(k.name) + ": " + value);
      auto o = k.make();
      k.set(*o, value);
      auto back = k.make();
      // This is the round trip: one option writes its text, the shell turns the text into words,
      // and a fresh option of the same kind reads those words back.
      back->LoadFromCmdParams(WordsThroughShell(o->GetCmdParams()));
      EXPECT_EQ(k.get(*back), value);
    }
  }
}

}  // namespace
}  // namespace velmora
