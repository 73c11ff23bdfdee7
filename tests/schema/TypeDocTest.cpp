// The DB2 -> SQL Server type table of the user documentation
// (docs/db2-to-sqlserver.md) against the type map: every row says what the
// map creates, and every DB2 type the map knows has a row.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "base/TextUtils.h"
#include "schema/DBFieldTypeMap.h"
#include "schema/DBImportSettings.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

struct DocRow {
  std::string Db2, SqlServer;
};

// The text inside the first pair of backticks of a table cell.
std::string Code(const std::string& cell) {
  std::size_t open = cell.find('`');
  std::size_t close = open == std::string::npos ? open : cell.find('`', open + 1);
  return close == std::string::npos ? std::string() : cell.substr(open + 1, close - open - 1);
}

// The rows of the table that follows the marker comment, up to "<!-- end -->".
std::vector<DocRow> DocTable(const std::string& marker) {
  std::ifstream in(test::SourceDir() + "/docs/db2-to-sqlserver.md");
  EXPECT_TRUE(in.good()) << "docs/db2-to-sqlserver.md not found";
  std::vector<DocRow> rows;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t == "<!-- " + marker + " -->") {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (t == "<!-- end -->") break;
    std::vector<std::string> cells = Split(t, "|");
    // "| a | b |" splits into "", a, b, "".
    if (cells.size() < 3) continue;
    DocRow row{Code(cells[1]), Code(cells[2])};
    if (!row.Db2.empty()) rows.push_back(row);
  }
  EXPECT_TRUE(inside) << "marker " << marker << " not found";
  return rows;
}

std::string Convert(const std::string& db2Type) {
  TDBFieldTypeMap map;
  map.SetSourceDBType("DB2");
  map.SetTargetDBType("MsSql");
  return map.ConvertType(LowerCase(db2Type));
}

// "CHARACTER(16) FOR BIT DATA" -> "character for bit data".
std::string TypeWord(const std::string& db2Type) {
  std::string t = LowerCase(db2Type), word;
  bool inSize = false;
  for (char c : t) {
    if (c == '(') inSize = true;
    if (!inSize) word += c;
    if (c == ')') inSize = false;
  }
  std::string collapsed;
  for (char c : Trim(word))
    if (c != ' ' || (!collapsed.empty() && collapsed.back() != ' ')) collapsed += c;
  return collapsed;
}

TEST(TypeDoc, Db2ToSqlServerTableMatchesTheMap) {
  std::vector<DocRow> rows = DocTable("db2-to-sqlserver-types");
  ASSERT_FALSE(rows.empty());
  std::set<std::string> documented;
  for (const DocRow& r : rows) {
    EXPECT_EQ(Convert(r.Db2), r.SqlServer) << "docs/db2-to-sqlserver.md row " << r.Db2;
    documented.insert(TypeWord(r.Db2));
  }
  for (const std::string& word : TDBFieldTypeMap::SourceTypeWords("DB2"))
    EXPECT_TRUE(documented.count(word)) << "DB2 type \"" << word << "\" has no row in docs/db2-to-sqlserver.md";
}

TEST(TypeDoc, Db2CharAsVarcharTableMatchesTheMap) {
  std::vector<DocRow> rows = DocTable("db2-to-sqlserver-types-char-as-varchar");
  ASSERT_FALSE(rows.empty());
  TDBImportSettings::SetDB2CharAsVarchar(true);
  for (const DocRow& r : rows) EXPECT_EQ(Convert(r.Db2), r.SqlServer) << "DB2CharAsVarchar row " << r.Db2;
  TDBImportSettings::SetDB2CharAsVarchar(false);
}

}  // namespace
}  // namespace velmora
