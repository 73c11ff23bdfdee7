// SQL scripts: splitting into statements under every dialect, and the
// named-marker translation that shares the lexer. A script either splits or
// is refused with an EInputError; each statement is a piece of the script,
// not empty, in order, and starts on the line it reports.
//
// Input: one byte choosing the dialect, then the script.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/Exception.h"
#include "dbaccess/ParamTranslator.h"
#include "dbaccess/SqlLexer.h"
#include "dbaccess/SqlScriptSplitter.h"

using namespace velmora;
using velmora::fuzz::Show;

namespace {

int LineAt(const std::string& text, std::size_t pos) {
  int line = 1;
  for (std::size_t i = 0; i < pos; ++i)
    if (text[i] == '\n') ++line;
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8192) return -1;
  TSqlDialect dialect;
  dialect.DollarQuotes = data[0] & 1;
  dialect.BracketIdentifiers = data[0] & 2;
  dialect.BacktickIdentifiers = data[0] & 4;
  dialect.NestedComments = data[0] & 8;
  dialect.GoBatches = data[0] & 16;
  const std::string script(reinterpret_cast<const char*>(data + 1), size - 1);

  // The lexer always moves forward and stays inside the text.
  for (std::size_t pos = 0; pos < script.size(); ++pos) {
    bool unclosed = false;
    std::size_t end = SkipQuotedOrComment(script, pos, dialect, &unclosed);
    FUZZ_CHECK(end >= pos && end <= script.size(), Show(script) + " at " + std::to_string(pos));
    if (unclosed) FUZZ_CHECK(end == script.size(), Show(script) + " at " + std::to_string(pos));
  }

  TTranslatedSql translated = TranslateNamedParams(script, dialect);
  (void)ParamNamesOf(translated);

  std::vector<TScriptStatement> statements;
  try {
    statements = SplitSqlScript(script, dialect);
  } catch (const EInputError&) {
    return 0;  // an unclosed quote or comment, named by line
  }
  std::size_t cursor = 0;
  int lastLine = 1;
  for (const TScriptStatement& s : statements) {
    FUZZ_CHECK(!s.Sql.empty(), Show(script));
    FUZZ_CHECK(s.Line >= lastLine, Show(script) + ": statement " + Show(s.Sql) + " at line " + std::to_string(s.Line));
    // The statement stands in the script after the one before it, starting
    // on the line it reports (an earlier copy may sit in a comment).
    bool found = false;
    for (std::size_t at = script.find(s.Sql, cursor); at != std::string::npos; at = script.find(s.Sql, at + 1)) {
      if (LineAt(script, at) == s.Line) {
        cursor = at + s.Sql.size();
        found = true;
        break;
      }
    }
    FUZZ_CHECK(found, Show(script) + ": statement " + Show(s.Sql) + " reported at line " + std::to_string(s.Line));
    lastLine = s.Line;
  }
  return 0;
}
