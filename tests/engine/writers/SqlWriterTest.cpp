/*
 * Checks that the SQL writer turns rows into a script file for a Postgres table. The fixture sets
 * up the target table, its field types and a file name pattern. Each test opens the work with
 * BeforeWork, writes records through BeginRecord, SetValue and Write, closes it with AfterWork and
 * reads the file back. Replace mode must start the script with a delete of the quoted table and
 * Append mode must not. A value that does not convert throws at once and never reaches the file.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "dbaccess/DBClassInit.h"
#include "engine/EngineClassInit.h"
#include "engine/writers/SqlWriter.h"
#include "schema/TableStruct.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

struct SqlFile {
  test::ScopedTempDir Dir;
  TDBTableStruct Target;
  TSqlWriter Writer;
  explicit SqlFile(const std::string& writeMode) {
    RegisterDBAccessClasses();
    RegisterEngineClasses();
    Target.SetDBType("Postgres");
    Target.Schema = "public";
    Target.TableName = "orders";
    Target.FieldNames = {"id", "name", "amount"};
    // The types decide how each value is written: id as a bare integer, name as a quoted string
    // and amount as a plain decimal.
    Target.FieldTypes = {{"id", ftInteger}, {"name", ftString}, {"amount", ftBCD}};
    Target.WriteMode = writeMode;
    Writer.SetTableStruct(Target);
    // The name holds a #yyyy# pattern; after AfterWork, FileName() returns the resolved name, and
    // the first test expects a four-character year in its place.
    Writer.SetFileName(Dir.File("out_#yyyy#.sql"));
  }
  // Writes one complete record, with each value going to the column at its index in the vector.
  void Row(const std::vector<TDataValue>& values) {
    Writer.BeginRecord();
    for (std::size_t i = 0; i < values.size(); ++i) Writer.SetValue(static_cast<int>(i), values[i]);
    Writer.Write();
  }
};

TEST(SqlWriter, ReplaceLoadStartsWithDeleteAndWritesLiterals) {
  SqlFile f("Replace");
  f.Writer.BeforeWork();
  f.Row({TDataValue::Text("1"), TDataValue::Text("O'Brien"), TDataValue::Text("12.50")});
  // A default TDataValue is written as the literal null, and the bracketed amount '(7)' as the
  // bare number 7.
  f.Row({TDataValue::Text("2"), TDataValue(), TDataValue::Text("(7)")});
  f.Writer.AfterWork();
  // The year sits eight characters from the end of the name: four characters and then ".sql".
  std::string year = f.Writer.FileName().substr(f.Writer.FileName().size() - 8, 4);
  EXPECT_EQ(f.Writer.FileName(), f.Dir.File("out_" + year + ".sql"));
  EXPECT_NE(year, "#yyy");
  std::string text = test::ReadFile(f.Writer.FileName());
  // rfind with position 0 only matches at the very start, so the delete must be the script's first
  // statement and end with CRLF.
  EXPECT_EQ(text.rfind("delete from \"public\".\"orders\";\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("'O''Brien'"), std::string::npos) << text;
  EXPECT_NE(text.find("(2,null,7)"), std::string::npos) << text;
}

TEST(SqlWriter, AppendLoadHasNoDeleteAndABadNumberFailsItsRow) {
  SqlFile f("Append");
  f.Writer.BeforeWork();
  f.Writer.BeginRecord();
  // SetValue throws before the record is written, so the next Row call starts a fresh record and
  // only row 3 reaches the file.
  EXPECT_THROW(f.Writer.SetValue(2, TDataValue::Text("twelve")), EInputError);
  f.Row({TDataValue::Text("3"), TDataValue::Text("x"), TDataValue::Text("1")});
  f.Writer.AfterWork();
  std::string text = test::ReadFile(f.Writer.FileName());
  EXPECT_EQ(text.find("delete"), std::string::npos) << text;
  EXPECT_EQ(text.find("twelve"), std::string::npos) << text;
  EXPECT_NE(text.find("(3,'x',1)"), std::string::npos) << text;
}

}  // namespace
}  // namespace velmora
