// Texts at the edge: bytes that are not UTF-8 (found, never guessed at) and
// index column lists whose column names hold the list's own separator or
// blanks at their ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/TableInfo.h"
#include "dbaccess/odbc/Unicode.h"

namespace velmora {
namespace {

TEST(Utf8Check, FindsTheFirstByteThatIsNotUtf8) {
  const std::size_t ok = std::string_view::npos;
  struct Case {
    std::string text;
    std::size_t bad;
  } cases[] = {
      {"", ok},
      {"plain", ok},
      {"naïve 表 😀", ok},
      {std::string("a\0b", 3), ok},  // NUL is a character
      {"a\xFF"
       "b",
       1},
      {"\xC3", 0},                  // lead byte at the end
      {"ab\xC3(", 2},               // lead byte without its continuation
      {"\x80", 0},                  // continuation byte alone
      {"\xC0\xAF", 0},              // overlong "/"
      {"\xE0\x80\xAF", 0},          // overlong, three bytes
      {"x\xED\xA0\x80", 1},         // a surrogate
      {"\xF4\x90\x80\x80", 0},      // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", 0},  // five-byte form
      {"ok \xE2\x82\xAC then \xFE", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(odbc::FindInvalidUtf8(c.text), c.bad) << c.text;
}

TEST(IndexColumnList, ColumnNamesWinOverTheSeparator) {
  TTableInfo info;
  info.Columns = {"a", "b", "a,b", " k ", "k", "x,y,z"};
  struct Case {
    std::string list;
    std::vector<std::string> columns;
  } cases[] = {
      {"a,b", {"a,b"}},                         // the column "a,b", not "a" and "b"
      {"a,b,a", {"a,b", "a"}},                  //
      {"b,a,b", {"b", "a,b"}},                  // longest name that ends at a comma
      {" k ", {" k "}},                         // blanks that belong to the name
      {"k, k ", {"k", " k "}},                  //
      {"x,y,z,a", {"x,y,z", "a"}},              //
      {"expr(1, 2),a", {"expr(1", "2)", "a"}},  // not a column: split as before
      {"", {}},
  };
  for (const Case& c : cases) {
    info.IndexColumns.SetValue("ix", c.list);
    EXPECT_EQ(info.IndexColumnList("ix"), c.columns) << c.list;
  }
  EXPECT_TRUE(info.IndexColumnList("absent").empty());
}

}  // namespace
}  // namespace velmora
