// Pure statement-text rules: named markers, script splitting, quoting,
// upsert and limit texts, parameter names, timestamps, connection values.

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "dbaccess/DBClassInit.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBUtils.h"
#include "dbaccess/ParamTranslator.h"
#include "dbaccess/SqlScriptSplitter.h"
#include "dbaccess/kinds/PostgresDBHelper.h"
#include "dbaccess/kinds/SqliteDBHelper.h"

namespace velmora {
namespace {

// Builds a dialect with dollar quotes and nested comments switched on and every other field left
// at its default; the splitter and translator cases that need PostgreSQL quoting pass it.
TSqlDialect Pg() {
  TSqlDialect d;
  d.DollarQuotes = true;
  d.NestedComments = true;
  return d;
}

// One translation case: Name labels a failure, Sql is the input, Translated is the text with each
// marker turned into "?", Markers lists the names in order of appearance with repeats kept, and
// Dialect chooses which extra quoting forms hide a marker.
struct MarkerCase {
  const char* Name;
  const char* Sql;
  const char* Translated;
  std::vector<std::string> Markers;
  TSqlDialect Dialect;
};

TEST(ParamTranslator, MarkersOutsideLiteralsIdentifiersAndComments) {
  TSqlDialect brackets;
  brackets.BracketIdentifiers = true;
  // A marker is a colon and a name, counted only outside string literals, quoted identifiers,
  // comments and the dialect's own quotes. "::int" and ":=" are not markers, and neither is a
  // colon before a digit, so "a[1:2]" stays as it is. An unclosed quote hides everything after it
  // and yields no markers rather than an error.
  const MarkerCase cases[] = {
      {"plain", "select * from t where a=:a and b = :b_2", "select * from t where a=? and b = ?", {"a", "b_2"}, {}},
      {"twice", "values (:x, :y, :x)", "values (?, ?, ?)", {"x", "y", "x"}, {}},
      {"literal", "select ':a', 'it''s :b', :c", "select ':a', 'it''s :b', ?", {"c"}, {}},
      {"quoted ident", "select \":a\" from t where x=:x", "select \":a\" from t where x=?", {"x"}, {}},
      {"comments", "select :a -- :b\n/* :c */ , :d", "select ? -- :b\n/* :c */ , ?", {"a", "d"}, {}},
      {"cast and assign", "select :a::int, x := 1", "select ?::int, x := 1", {"a"}, {}},
      {"dollar quote", "select $$ :a $$, $f$ :b $f$, :c", "select $$ :a $$, $f$ :b $f$, ?", {"c"}, Pg()},
      {"brackets", "select [:a] from t where :b=1", "select [:a] from t where ?=1", {"b"}, brackets},
      {"time literal", "select '12:30:00', :t", "select '12:30:00', ?", {"t"}, {}},
      {"unclosed quote", "select ':a, :b", "select ':a, :b", {}, {}},
      {"digit after colon", "select a[1:2] from t", "select a[1:2] from t", {}, {}},
  };
  // Both the rewritten text and the marker list must match, and the case name labels whichever
  // fails.
  for (const auto& c : cases) {
    TTranslatedSql t = TranslateNamedParams(c.Sql, c.Dialect);
    EXPECT_EQ(t.Sql, c.Translated) << c.Name;
    EXPECT_EQ(t.Markers, c.Markers) << c.Name;
  }
  // ParamNamesOf keeps the first spelling of each name and drops later ones that differ only in
  // case: x, Y, X, y gives x and Y.
  EXPECT_EQ(ParamNamesOf(TranslateNamedParams("values (:x, :Y, :X, :y)")), (std::vector<std::string>{"x", "Y"}));
}

TEST(SqlScriptSplitter, StatementsCommentsQuotedSemicolonsAndDollarQuotes) {
  std::string script =
      "-- header comment; with a semicolon\n"
      "create table t (a text);\n"
      "insert into t values ('a;b'); insert into t values (\"x;y\");\n"
      "/* block; comment */\n"
      "create function f() returns int as $$ select 1; $$ language sql;\n"
      "  ;  ;\n"
      "select 1 -- trailing; comment\n";
  auto st = SplitSqlScript(script, Pg());
  // The five are the create, the two inserts, the function and the final select.
  ASSERT_EQ(st.size(), 5u);
  EXPECT_EQ(st[0].Sql, "create table t (a text)");
  EXPECT_EQ(st[0].Line, 2);
  EXPECT_EQ(st[1].Sql, "insert into t values ('a;b')");
  EXPECT_EQ(st[2].Sql, "insert into t values (\"x;y\")");
  EXPECT_EQ(st[2].Line, 3);
  EXPECT_EQ(st[3].Sql, "create function f() returns int as $$ select 1; $$ language sql");
  EXPECT_EQ(st[3].Line, 5);
  EXPECT_EQ(st[4].Sql, "select 1 -- trailing; comment");
  EXPECT_EQ(st[4].Line, 7);
  // Without dollar quotes the function body would be cut.
  EXPECT_EQ(SplitSqlScript("select $$a;b$$", {}).size(), 2u);
  // A script of comments alone gives no statements, not one empty statement.
  EXPECT_TRUE(SplitSqlScript("-- only a comment;\n/* and; another */").empty());
}

TEST(SqlScriptSplitter, GoLinesEndBatchesWhereTheKindUsesThem) {
  TSqlDialect go;
  go.GoBatches = true;
  // A line holding only GO, in any case and with surrounding spaces, ends a batch; the GO inside
  // the quoted literal does not.
  auto st = SplitSqlScript("create table t (a int)\nGO\ninsert into t values (1)\n go \nselect 'GO'", go);
  ASSERT_EQ(st.size(), 3u);
  EXPECT_EQ(st[2].Sql, "select 'GO'");
}

TEST(SqlScriptSplitter, UnclosedQuoteOrCommentIsRefusedWithItsLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"select 1;\nselect 'abc", "Unclosed quote or comment starting at line 2"},
      {"select 1;\n\n/* never closed", "Unclosed quote or comment starting at line 3"},
      {"select \"x", "Unclosed quote or comment starting at line 1"},
  };
  // The message names the line where the unclosed quote or comment begins, not the last line of
  // the script; a script that is accepted records a failure.
  for (const auto& [script, message] : cases) {
    try {
      SplitSqlScript(script, Pg());
      ADD_FAILURE() << script;
    } catch (const EInputError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

// Names are raw identifiers: one that looks quoted is the name with its
// quotes, quoted again, never another table's name.
TEST(DBHelper, QuotingQuotesEveryNameWhateverItHolds) {
  // Both kinds must quote in exactly the same way for every case below.
  TPostgresDBHelper pg;
  TSqliteDBHelper lite;
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "\"plain\""},
      {"Mixed Case", "\"Mixed Case\""},
      {"x\"y", "\"x\"\"y\""},                    // an inner quote is doubled, never left bare
      {"\"done\"", "\"\"\"done\"\"\""},          // looks quoted
      {"\"a\"\"b\"", "\"\"\"a\"\"\"\"b\"\"\""},  // looks quoted, with a doubled quote
      {"\"a\"b\"", "\"\"\"a\"\"b\"\"\""},
      {"\"", "\"\"\"\""},
      {"select", "\"select\""},
  };
  for (const auto& [name, quoted] : cases) {
    EXPECT_EQ(pg.QuoteName(name), quoted) << name;
    EXPECT_EQ(lite.QuoteName(name), quoted) << name;
  }
  // Only the closing character is doubled inside the name: "a]b" becomes "[a]]b]", while an inner
  // "[" stays single.
  EXPECT_EQ(QuoteWith("a]b", '[', ']'), "[a]]b]");
  EXPECT_EQ(QuoteWith("[Order]", '[', ']'), "[[Order]]]");
  EXPECT_EQ(QuoteWith("a[b", '[', ']'), "[a[b]");
  // Both parts are trimmed and an empty schema is left out, so no leading "." appears.
  EXPECT_EQ(pg.QualifyName("  ", " t "), "\"t\"");
  EXPECT_EQ(pg.QualifyName("s", "t"), "\"s\".\"t\"");
  // Names are joined with a bare comma and no space.
  EXPECT_EQ(pg.QuoteNameList({"a", "b c"}), "\"a\",\"b c\"");
  // Single quotes are doubled, but no surrounding quotes are added.
  EXPECT_EQ(pg.EscapeText("it's"), "it''s");
}

TEST(DBHelper, BinaryLiteralsInEachKindsSpelling) {
  // Registration must run before CreateHelper can find a kind by its name.
  RegisterDBAccessClasses();
  // The length argument is needed: built from the literal alone, the string would stop at the NUL
  // after two bytes.
  const std::string bytes("\xDE\xAD\x00\x27", 4);  // a NUL and a quote among them
  const struct {
    const char* kind;
    const char* literal;
    const char* empty;
  } cases[] = {
      {"DB2", "X'DEAD0027'", "X''"},
      {"Sqlite", "X'DEAD0027'", "X''"},
      {"MsSql", "0xDEAD0027", "0x"},
      {"Postgres", "'\\xDEAD0027'::bytea", "'\\x'::bytea"},
  };
  // Each byte becomes two upper-case hex digits (DE AD 00 27 gives DEAD0027), the NUL and the
  // quote treated like any other byte; empty input leaves only the kind's prefix and suffix.
  for (const auto& c : cases) {
    auto helper = TDBObjectFactory::CreateHelper(c.kind);
    EXPECT_EQ(helper->BinaryLiteral(bytes), c.literal) << c.kind;
    EXPECT_EQ(helper->BinaryLiteral(""), c.empty) << c.kind;
  }
}

TEST(DBHelper, UpsertNeverUpdatesTheKeyAndLimitWrapsTheQuery) {
  TPostgresDBHelper pg;
  // The key column is left out of the SET list; every other column takes its excluded value, and
  // the two parts are joined by CRLF.
  EXPECT_EQ(pg.GetUpsertSQL("s", "t", {"1", "'x'"}, {"id", "name"}, "id"),
            "insert into \"s\".\"t\" (\"id\",\"name\") values (1,'x')\r\n"
            "on conflict (\"id\") do update set \"name\"=excluded.\"name\"");
  // With only the key column there is nothing to update, so a conflict does nothing.
  EXPECT_EQ(pg.GetUpsertSQL("", "t", {"1"}, {"id"}, "id"),
            "insert into \"t\" (\"id\") values (1)\r\non conflict (\"id\") do nothing");
  // Identity columns keep the target's numbering: never in the update.
  TUpsertColumns identity;
  // The expectation shows NotUpdated matched without regard to case: "SERIAL_NO" keeps "serial_no"
  // out of the update.
  identity.NotUpdated = {"SERIAL_NO"};
  EXPECT_EQ(pg.GetUpsertSQL("", "t", {"1", "2", "'x'"}, {"id", "serial_no", "name"}, {"id"}, identity),
            "insert into \"t\" (\"id\",\"serial_no\",\"name\") values (1,2,'x')\r\n"
            "on conflict (\"id\") do update set \"name\"=excluded.\"name\"");
  // Once the key and the identity column are both excluded nothing is left to set, so SQLite also
  // falls back to "do nothing".
  EXPECT_EQ(TSqliteDBHelper().GetUpsertSQL("", "t", {"1", "2"}, {"id", "serial_no"}, {"id"}, identity),
            "insert into \"t\" (\"id\",\"serial_no\") values (1,2)\r\non conflict (\"id\") do nothing");
  // A key that is not among the columns is refused, as is a values count that differs from the
  // columns count.
  EXPECT_THROW(pg.GetUpsertSQL("", "t", {"1"}, {"id"}, "other"), EInputError);
  EXPECT_THROW(pg.GetUpsertSQL("", "t", {"1", "2"}, {"id"}, "id"), EInputError);
  // Trailing semicolons are dropped, including the one at the end of the line comment, and the
  // query is placed on its own lines so that the comment cannot swallow the closing parenthesis.
  EXPECT_EQ(pg.LimitRows("SELECT * FROM t -- note;\n ;", 10),
            "select * from (\nSELECT * FROM t -- note\n) limited_rows limit 10");
}

TEST(DBUtils, ParamAndUniqueNames) {
  // Names get the prefix "p_" and the suffix "_0", and a space becomes "_".
  EXPECT_EQ(MakeParamName("Order Date"), "p_Order_Date_0");
  // As the expected text shows, ")[" and "]<" each become two underscores, while ">" together with
  // the line break becomes one.
  EXPECT_EQ(MakeParamName("a.b-c:d\"e'f(g)[h]<i>\r\nj"), "p_a_b_c_d_e_f_g__h__i_j_0");
  // A "/" ends the name: it and everything after it are dropped.
  EXPECT_EQ(MakeParamName("amount/day"), "p_amount_0");
  // Forty characters are cut to 26, so prefix, body and suffix make 2 + 26 + 2 = 30.
  EXPECT_EQ(MakeParamName(std::string(40, 'x')), "p_" + std::string(26, 'x') + "_0");
  // A name with no counter of the given width gets "_001" appended.
  EXPECT_EQ(MakeUniqueName("p_Order_Date_0", 30, 4), "p_Order_Date_0_001");
  // A name already at the 30-character limit with a counter "_007" has its counter raised in place
  // to "_008" rather than growing.
  EXPECT_EQ(MakeUniqueName("p_" + std::string(24, 'x') + "_007", 30, 4), "p_" + std::string(24, 'x') + "_008");
}

TEST(DBUtils, MarkersAndTypes) {
  // Empty text, dashes and N/A in either case count as "no value", but "0" is a real value.
  for (const char* t : {"", "-", "--", "N/A", "n/a"}) EXPECT_TRUE(IsEmptyValueMark(t)) << t;
  EXPECT_FALSE(IsEmptyValueMark("0"));
  EXPECT_TRUE(IsNullText("null"));
  // Only lower-case spellings count as null text, so "NULL" does not.
  EXPECT_TRUE(IsNullText("(null)"));
  EXPECT_FALSE(IsNullText("NULL"));
  EXPECT_TRUE(IsVarcharType("nvarchar(20)"));
  // A varchar type counts only when a size is given.
  EXPECT_FALSE(IsVarcharType("varchar"));
}

TEST(DBUtils, TimestampTextsHaveFixedFractionsAndOneSign) {
  // The fraction is given in nanoseconds and cut to the requested number of digits with leading
  // zeros kept: 5000000 at 3 digits gives ".005", and 500000000 gives ".500", not ".5".
  EXPECT_EQ(FormatTimestampText(2024, 1, 2, 3, 4, 5, 5000000, 3), "2024-01-02 03:04:05.005");
  EXPECT_EQ(FormatTimestampText(2024, 1, 2, 3, 4, 5, 500000000, 3), "2024-01-02 03:04:05.500");
  // The year is padded to four digits.
  EXPECT_EQ(FormatTimestampText(999, 12, 31, 23, 59, 59, 123456789, 9), "0999-12-31 23:59:59.123456789");
  // With zero digits no decimal point is written.
  EXPECT_EQ(FormatTimestampText(2024, 1, 2, 3, 4, 5, 0, 0), "2024-01-02 03:04:05");
  // The offset is given in minutes and written with one sign for the whole value: -330 gives
  // "-05:30", 60 gives "+01:00".
  EXPECT_EQ(FormatTimestampOffsetText(2024, 1, 2, 3, 4, 5, 0, 0, -330), "2024-01-02 03:04:05 -05:30");
  EXPECT_EQ(FormatTimestampOffsetText(2024, 1, 2, 3, 4, 5, 0, 0, 60), "2024-01-02 03:04:05 +01:00");
}

TEST(DBUtils, ConnectionValuesCannotAddAttributes) {
  // The value is wrapped in braces and a closing brace inside it is doubled, so ";" and "}" cannot
  // end the value early.
  EXPECT_EQ(OdbcValue("pa;ss}word"), "{pa;ss}}word}");
  std::string cs;
  // Because the value is braced, "UID=admin" remains part of the password and is not read as a
  // second attribute; a ";" follows the value.
  AppendOdbcAttribute(cs, "PWD", "x;UID=admin");
  EXPECT_EQ(cs, "PWD={x;UID=admin};");
  // A NUL byte cannot be braced and is refused.
  EXPECT_THROW(OdbcValue(std::string("a\0b", 3)), EInputError);
  try {
    // Plain values are not braced, so one containing ";" is refused with a message naming both the
    // attribute and the value.
    OdbcPlainValue("Database", "/tmp/a;Driver=evil.so");
    ADD_FAILURE();
  } catch (const EInputError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Database \"/tmp/a;Driver=evil.so\" cannot be passed to the ODBC driver: it contains \";\"");
  }
  // A plain value without ";" comes back unchanged.
  EXPECT_EQ(OdbcPlainValue("Server", "db.example"), "db.example");
}

}  // namespace
}  // namespace velmora
