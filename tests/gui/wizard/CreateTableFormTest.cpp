// The create-table dialog's logic on a real SQLite target: proposals, type
// modes, the nine checks on "OK", and an index that fails after its table
// was created.
#include <gtest/gtest.h>

#include "schema/TableCreator.h"
#include "session/RunTestSupport.h"
#include "wizard/CreateTableForm.h"

namespace velmora {
namespace {

class CreateTableForm : public test::RunTest {};

TColumnRow Col(const char* name, const char* type, const char* def = "") {
  TColumnRow r;
  r.Name = name;
  r.Type = type;
  r.Default = def;
  return r;
}

TEST_F(CreateTableForm, ProposalsTypeModesAndChecks) {
  VELMORA_START_RUN("Sqlite", "Sqlite");
  auto creator = CreateTableCreator("Sqlite");
  creator->SetSqlExecutor(&DestDBObjectFactory->GetSqlExecutor());
  TCreateTableForm form(*creator);
  TNameValueList proposal;
  proposal.SetValue("id", "INTEGER");
  proposal.SetValue("name", "");
  form.ProposeColumns(proposal);
  form.Columns.Rows.push_back(Col("name", "TEXT"));  // a second "name" as typed
  ASSERT_EQ(form.Columns.Rows.size(), 3u);
  EXPECT_EQ(form.Columns.Rows[1].Type, creator->DefaultColumnType);
  // A type mode sets every column; "Auto Detect" gives the proposals back.
  form.ApplyTypeMode("TEXT");
  EXPECT_EQ(form.Columns.Rows[0].Type, "TEXT");
  form.ApplyTypeMode("Auto Detect");
  EXPECT_EQ(form.Columns.Rows[0].Type, "INTEGER");

  struct Case {
    const char* name;
    std::function<void(TCreateTableForm&)> edit;
    std::string message;
  };
  const Case cases[] = {
      {"no table name", [](TCreateTableForm& f) { f.TableName = "  "; }, "Please input Table Name"},
      {"no columns", [](TCreateTableForm& f) { f.Columns.Rows.clear(); }, "No Field, Please add"},
      {"empty field name", [](TCreateTableForm& f) { f.Columns.Rows[1].Name = " "; }, "Please input Field Name, Row: 2"},
      {"empty type", [](TCreateTableForm& f) { f.Columns.Rows[0].Type = ""; }, "Please select Data Type, Row: 1"},
      {"names alike but for blanks",
       [](TCreateTableForm& f) { f.Columns.Rows[2].Name = " name "; },
       "Duplicate column name \"name\" at row 2 and row 3"},
      {"index without name",
       [](TCreateTableForm& f) { f.Indexes.Rows.push_back({"", "id"}); },
       "Please input Index Name, Row: 1"},
      {"index without columns",
       [](TCreateTableForm& f) { f.Indexes.Rows.push_back({"ix", " "}); },
       "Please input Columns, Row: 1"},
      {"two indexes of one name",
       [](TCreateTableForm& f) { f.Indexes.Rows = {{"ix", "id"}, {"ix", "name"}}; },
       "Duplicate index name \"ix\" at row 1 and row 2"},
  };
  for (const Case& c : cases) {
    TCreateTableForm f(*creator);
    f.TableName = "t";
    f.Columns.Rows = {Col("id", "INTEGER"), Col("name", "TEXT"), Col("other", "TEXT")};
    c.edit(f);
    auto problem = f.Validate();
    ASSERT_TRUE(problem) << c.name;
    EXPECT_EQ(problem->Message, c.message) << c.name;
  }
}

// Quotes in a default are doubled; an index that fails after the table was
// made is reported as such, and the table is there.
TEST_F(CreateTableForm, IndexFailingAfterTheTableIsReportedAsSuch) {
  VELMORA_START_RUN("Sqlite", "Sqlite");
  auto creator = CreateTableCreator("Sqlite");
  creator->SetSqlExecutor(&DestDBObjectFactory->GetSqlExecutor());
  TCreateTableForm form(*creator);
  form.TableName = "made";
  form.Columns.Rows = {Col("id", "INTEGER"), Col("note", "TEXT", "it's")};
  form.Indexes.Rows = {{"ix_made", "id"}};
  EXPECT_NE(form.BuildSql().find("'it''s'"), std::string::npos) << form.BuildSql();
  bool created = false;
  std::string message = form.Create(created);
  EXPECT_TRUE(created);
  EXPECT_EQ(message.rfind("Table created.", 0), 0u) << message;
  Dst().ExecSQL("insert into made (id) values (1)");
  EXPECT_EQ(Rows(Dst(), "select note from made"), (std::vector<test::TRow>{test::R({"it's"})}));

  // The index's name is taken already (SQLite names indexes per schema).
  Dst().ExecSQL("create table other (x integer)");
  Dst().ExecSQL("create index ix_bad_made2 on other (x)");
  TCreateTableForm again(*creator);
  again.TableName = "made2";
  again.Columns.Rows = {Col("id", "INTEGER")};
  again.Indexes.Rows = {{"ix_bad", "id"}};
  message = again.Create(created);
  EXPECT_TRUE(created) << message;
  EXPECT_EQ(message.rfind("Table created, index ix_bad failed.", 0), 0u) << message;
  EXPECT_EQ(Count(Dst(), "made2"), 0);
  // A table that cannot be made is a failed creation.
  message = again.Create(created);
  EXPECT_FALSE(created);
  EXPECT_EQ(message.rfind("Table create failed.", 0), 0u) << message;
}

}  // namespace
}  // namespace velmora
