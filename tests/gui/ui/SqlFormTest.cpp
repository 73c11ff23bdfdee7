// The SQL window on real databases: what runs (selection, query or script
// path), the counts and texts it shows, DEFINE and macros, cancelling, the
// grid's copy modes and posting edits by key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <Qsci/qsciscintilla.h>
#include <memory>

#include "GuiAppFixture.h"
#include "RecordingPrompter.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/dialogs/DBWorker.h"
#include "ui/DefinedValuesParser.h"
#include "ui/PanDBGrid.h"
#include "ui/QueryResultModel.h"
#include "ui/SqlForm.h"

namespace velmora {
namespace {

using test::WaitUntil;

// Fixture: a SQLite database in the test folder with orders (three rows, one NULL qty), nokey (no
// primary key) and big (1800 rows), and a TSqlForm bound to that logon side and to Worker, so each
// test starts from the same data.
class SqlFormTest : public test::GuiAppTest {
 protected:
  void SetUp() override {
    GuiAppTest::SetUp();
    LogonSqlite(true, Dir.File("w.sqlite"), true);
    TDBConnection& c = Side(true).GetConnection();
    c.ExecSQL("create table orders (id integer primary key, item varchar(20), qty integer)");
    c.ExecSQL("insert into orders values (1, 'pen', 3), (2, 'ink', NULL), (3, 'pad', 7)");
    c.ExecSQL("create table nokey (a integer, b varchar(5))");
    c.ExecSQL("create table big (n integer primary key, v integer)");
    // Fills big with n from 1 to 1800 and v = 0; the 1800 rows back both the script counts (3 ×
    // 600, 2 × 500) and the block paging tests, which need more rows than one
    // TQueryResultModel::kBlockRows block.
    c.ExecSQL("insert into big with recursive r(n) as (select 1 union all select n + 1 from r where n < 1800) "
              "select n, 0 from r");
    Form = std::make_unique<TSqlForm>();
    Form->Bind(Side(true), Worker);
  }
  void TearDown() override {
    // The form goes first and the worker is then waited on, so nothing the form queued is still
    // running when the base fixture tears down the logon.
    Form.reset();
    Worker.WaitIdle();
    GuiAppTest::TearDown();
  }
  // Runs text as the whole editor content and blocks until the form reports it is no longer
  // running, so callers can read the grid, status and info texts straight away.
  void Run(const QString& text) {
    Form->SetSql(text);
    Form->Run();
    ASSERT_TRUE(WaitUntil([&]() { return !Form->Running(); }));
  }
  // Reads the first column of the first row as an integer over the side's own connection, to check
  // what the form's statements really changed in the database.
  long long Scalar(const std::string& sql) {
    TDBQuery q(Side(true).GetConnection());
    q.SetSQL(sql);
    q.Open();
    return q.AsInteger(0);
  }
  // Runs the form's statements off the GUI thread; Prompter records each prompt shown and answers
  // input prompts from its Texts queue.
  TDBWorker Worker;
  std::unique_ptr<TSqlForm> Form;
  test::TRecordingPrompter Prompter;
};

TEST_F(SqlFormTest, OnlyTheSelectionRuns) {
  Form->SetSql(QStringLiteral("update orders set qty = 0;\nselect item from orders where id = 2"));
  // Selects all of the second line: "select item from orders where id = 2" is 36 characters, so
  // only the query runs.
  Form->Editor().setSelection(1, 0, 1, 36);
  Form->Run();
  ASSERT_TRUE(WaitUntil([&]() { return !Form->Running(); }));
  EXPECT_TRUE(Form->GridShown());
  EXPECT_EQ(Form->Model().rowCount(), 1);
  EXPECT_EQ(Form->Model().CellText(0, 0), QStringLiteral("ink"));
  // 3 + NULL + 7 sums to 10; had the update run, the sum would be 0.
  EXPECT_EQ(Scalar("select sum(qty) from orders"), 10);  // the update did not run
}

TEST_F(SqlFormTest, LeadingBlanksAndUpperCaseSelectTakeTheQueryPath) {
  Run(QStringLiteral("  \n\t SELECT id, item FROM orders ORDER BY id"));
  EXPECT_TRUE(Form->GridShown());
  EXPECT_EQ(Form->Model().rowCount(), 3);
  EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("3 record(s)  ")));
  EXPECT_TRUE(Form->StatusText().endsWith(QStringLiteral(" second(s)")));
}

TEST_F(SqlFormTest, AnEmptyResultShowsTheGridWithTitles) {
  Run(QStringLiteral("select * from orders where 1 = 0"));
  EXPECT_TRUE(Form->GridShown());
  EXPECT_EQ(Form->Model().rowCount(), 0);
  EXPECT_EQ(Form->Model().columnCount(), 3);
  EXPECT_EQ(Form->Model().ColumnTitle(1), QStringLiteral("item"));
  EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("0 record(s)  ")));
}

// A progress line appears when the running total lands on a multiple of 1000: 600, 1200, 1800
// never does, so 0 lines; 500, 1000 does once.
TEST_F(SqlFormTest, ScriptCountsAffectedRowsAndShowsProgressOnlyAtThousands) {
  struct {
    const char* Script;
    const char* Affected;
    int Progress;
  } cases[] = {
      {"update big set v = 1 where n <= 600;\nupdate big set v = 2 where n > 600 and n <= 1200;\n"
       "update big set v = 3 where n > 1200;",
       "1800 Affected", 0},
      {"update big set v = 4 where n <= 500;\nupdate big set v = 5 where n > 500 and n <= 1000;", "1000 Affected", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    Run(QString::fromLatin1(c.Script));
    EXPECT_FALSE(Form->GridShown());
    EXPECT_FALSE(Form->InfoIsError());
    const QStringList lines = Form->InfoText().split(u'\n');
    // Line one holds the affected count summed over all statements, line two the elapsed time.
    ASSERT_EQ(lines.size(), 2) << Form->InfoText().toStdString();
    EXPECT_EQ(lines[0], QString::fromLatin1(c.Affected));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" seconds. ")));
    EXPECT_EQ(Form->ProgressLinesShown(), c.Progress);
  }
}

TEST_F(SqlFormTest, DefineLinesAreSubstitutedAndNeverSent) {
  Run(QStringLiteral("DEFINE t=orders\nselect item from &&t where id = 3"));
  EXPECT_FALSE(Form->LastRunText().contains(QStringLiteral("DEFINE")));
  EXPECT_TRUE(Form->GridShown());
  ASSERT_EQ(Form->Model().rowCount(), 1);
  EXPECT_EQ(Form->Model().CellText(0, 0), QStringLiteral("pad"));
  // In a script too: the DEFINE line is no statement of its own.
  Run(QStringLiteral("DEFINE q = 9  t=\"orders\"\nupdate &&t set qty = &&q where id = 1;"));
  EXPECT_FALSE(Form->InfoIsError()) << Form->InfoText().toStdString();
  EXPECT_EQ(Form->InfoText().split(u'\n').first(), QStringLiteral("1 Affected"));
  EXPECT_EQ(Scalar("select qty from orders where id = 1"), 9);
}

TEST_F(SqlFormTest, AMacroIsAskedForAndACancelLeavesItEmpty) {
  // Queued answer for the single macro prompt below; with no text queued the next prompt counts as
  // cancelled.
  Prompter.Texts.push_back(QStringLiteral("2"));
  Run(QStringLiteral("select item from orders where id = &id"));
  EXPECT_EQ(Prompter.Last(), QStringLiteral("input: Set Value: Enter value for \"id\""));
  ASSERT_EQ(Form->Model().rowCount(), 1);
  EXPECT_EQ(Form->Model().CellText(0, 0), QStringLiteral("ink"));
  // Cancelled: the macro is empty and the run goes on.
  Run(QStringLiteral("select count(*) from orders where 1 = 1 &extra"));
  // The cancelled &extra is replaced by nothing, leaving the space before it in place.
  EXPECT_EQ(Form->LastRunText(), QStringLiteral("select count(*) from orders where 1 = 1 "));
  ASSERT_EQ(Form->Model().rowCount(), 1);
  EXPECT_EQ(Form->Model().CellText(0, 0), QStringLiteral("3"));
  // An ampersand inside a literal is no macro.
  const int asked = Prompter.Shown.size();
  Run(QStringLiteral("select 'A&B' as x"));
  EXPECT_EQ(Prompter.Shown.size(), asked);
  EXPECT_EQ(Form->Model().CellText(0, 0), QStringLiteral("A&B"));
}

TEST_F(SqlFormTest, AScriptErrorIsShownInRedAndKeepsTheOtherWindowsResult) {
  TSqlForm other;
  other.Bind(Side(true), Worker);
  other.SetSql(QStringLiteral("select n from big order by n"));
  other.Run();
  ASSERT_TRUE(WaitUntil([&]() { return !other.Running(); }));
  // The other window holds only the first block of big's 1800 rows, so a later fetch must read on
  // from its open result.
  ASSERT_EQ(other.Model().rowCount(), TQueryResultModel::kBlockRows);

  Run(QStringLiteral("update orders set qty = 1 where id = 1;\ninsert into nothere values (1);\n"
                     "update orders set qty = 2 where id = 2;"));
  EXPECT_TRUE(Form->InfoIsError());
  EXPECT_TRUE(Form->InfoText().startsWith(QStringLiteral("Script error at line 2: insert into nothere values (1)")))
      << Form->InfoText().toStdString();
  EXPECT_EQ(Scalar("select qty from orders where id = 1"), 1);  // done before the error
  EXPECT_EQ(Scalar("select count(*) from orders where qty = 2"), 0);
  // The connection was alive: not reopened, the other window reads on.
  other.Model().fetchMore({});
  ASSERT_TRUE(WaitUntil([&]() { return !other.Model().Fetching(); }));
  // A second full block arriving proves the other window's result survived the script error on the
  // shared side.
  EXPECT_EQ(other.Model().rowCount(), 2 * TQueryResultModel::kBlockRows);
  // The window stays usable.
  Run(QStringLiteral("select 1"));
  EXPECT_TRUE(Form->GridShown());
}

TEST_F(SqlFormTest, CopyModesGiveTheirTexts) {
  Run(QStringLiteral("select id, item, qty from orders order by id"));
  TPanDBGrid& grid = Form->Grid();
  TDBGridSelectOptions o;
  struct {
    TDBGridSelectOptions::TMode Mode;
    int Column;
    int Row;
    const char* Text;
  } cases[] = {
      {TDBGridSelectOptions::smColumn, 1, 0, "item\r\npen\r\nink\r\npad\r\n"},
      {TDBGridSelectOptions::smRow, -1, 1, "2\tink\t"},
      {TDBGridSelectOptions::smCell, 2, 2, "7"},
      {TDBGridSelectOptions::smAll, -1, 0, "id\titem\tqty\r\n1\tpen\t3\r\n2\tink\t\r\n3\tpad\t7\r\n"},
      {TDBGridSelectOptions::smNone, -1, 0, ""},
  };
  for (const auto& c : cases) {
    o.Mode = c.Mode;
    o.Column = c.Column;
    EXPECT_EQ(TPanDBGrid::CopyText(Form->Model(), o, c.Row), QString::fromLatin1(c.Text)) << c.Mode;
  }
  // Through the grid: a title click selects the column, Copy reads all.
  grid.SelectColumnMode(1);
  QString copied;
  grid.CopySelection([&](const QString& t) { copied = t; });
  ASSERT_TRUE(WaitUntil([&]() { return !copied.isEmpty(); }));
  // Copy also puts the text on the system clipboard, besides handing it to the callback.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("item\r\npen\r\nink\r\npad\r\n"));
}

TEST_F(SqlFormTest, ColumnCopyReadsTheRowsNotFetchedYet) {
  Run(QStringLiteral("select n from big where n <= 250 order by n"));
  // 250 rows are more than one block, so only kBlockRows are fetched when the column copy starts.
  ASSERT_EQ(Form->Model().rowCount(), TQueryResultModel::kBlockRows);
  Form->Grid().SelectColumnMode(0);
  QString copied;
  Form->Grid().CopySelection([&](const QString& t) { copied = t; });
  ASSERT_TRUE(WaitUntil([&]() { return !copied.isEmpty(); }));
  // 251 line ends: one for the title and one for each of the 250 rows, so the copy fetched the
  // rows the grid did not yet hold.
  EXPECT_EQ(copied.count(QStringLiteral("\r\n")), 251);
  EXPECT_TRUE(copied.endsWith(QStringLiteral("\r\n250\r\n")));
}

TEST_F(SqlFormTest, OnlyAOneTableResultWithItsKeyIsEditable) {
  struct {
    const char* Sql;
    bool Editable;
    const char* Reason;
  } cases[] = {
      {"select id, item from orders", true, ""},
      {"select * from nokey", false, "Read-only: table nokey has no primary key."},
      {"select item from orders", false, "Read-only: the result does not hold the key column id of orders."},
      {"select o.item from orders o join nokey n on n.a = o.id", false,
       "Read-only: the result does not come from one table."},
      {"select count(*) from orders", false, "Read-only: the result does not come from one table."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sql);
    Run(QString::fromLatin1(c.Sql));
    EXPECT_EQ(Form->Model().Editable(), c.Editable);
    EXPECT_EQ(Form->Model().ReadOnlyReason(), QString::fromLatin1(c.Reason));
  }
}

TEST_F(SqlFormTest, EditsArePostedByKeyInOneTransaction) {
  Run(QStringLiteral("select id, item, qty from orders order by id"));
  TQueryResultModel& m = Form->Model();
  ASSERT_TRUE(m.Editable());
  EXPECT_TRUE(m.setData(m.index(0, 1), QStringLiteral("pencil")));
  EXPECT_TRUE(m.setData(m.index(1, 2), QStringLiteral("5")));
  ASSERT_EQ(m.PendingUpdates().size(), 2u);
  // Quoted names, the new value as :p0 and the row's key as :p1, so each edit touches only the row
  // it came from.
  EXPECT_EQ(m.PendingUpdates()[0].Sql, "update \"orders\" set \"item\" = :p0 where \"id\" = :p1");
  QString error = QStringLiteral("pending");
  m.Post([&](const QString& e) { error = e; });
  ASSERT_TRUE(WaitUntil([&]() { return error != QStringLiteral("pending"); }));
  // An empty error string in the callback means the post succeeded; the pending edits are then
  // cleared.
  EXPECT_EQ(error, QString());
  EXPECT_EQ(Scalar("select qty from orders where id = 2"), 5);
  EXPECT_FALSE(m.HasEdits());

  // A row deleted behind the window's back: nothing of the post stays.
  EXPECT_TRUE(m.setData(m.index(0, 2), QStringLiteral("11")));
  EXPECT_TRUE(m.setData(m.index(2, 2), QStringLiteral("12")));
  // Row id 3 is gone, so its update matches no row and the whole post must roll back.
  Side(true).GetConnection().ExecSQL("delete from orders where id = 3");
  error = QStringLiteral("pending");
  m.Post([&](const QString& e) { error = e; });
  ASSERT_TRUE(WaitUntil([&]() { return error != QStringLiteral("pending"); }));
  EXPECT_TRUE(error.startsWith(QStringLiteral("The edit was not posted: 0 rows matched"))) << error.toStdString();
  // The edit to row 1 (qty 11) was rolled back with the failed one, and both edits stay pending.
  EXPECT_EQ(Scalar("select qty from orders where id = 1"), 3);
  EXPECT_TRUE(m.HasEdits());
}

TEST_F(SqlFormTest, ACancelledLongStatementLeavesTheWindowUsable) {
  // Needs PostgreSQL, since pg_sleep gives a statement that runs long enough to cancel.
  VELMORA_REQUIRE_PG();
  LogonPostgres(false);
  TSqlForm form;
  form.Bind(Side(false), Worker);
  form.SetSql(QStringLiteral("select pg_sleep(60)"));
  form.Run();
  EXPECT_TRUE(form.Running());
  QElapsedTimer t;
  t.start();
  // Gives the statement time to reach the server before cancelling it.
  QThread::msleep(300);
  form.Cancel();
  ASSERT_TRUE(WaitUntil([&]() { return !form.Running(); }, 20000));
  // The cancel must end the 60-second sleep well before it would finish on its own.
  EXPECT_LT(t.elapsed(), 20000);
  EXPECT_TRUE(form.InfoIsError());
  EXPECT_TRUE(form.InfoText().startsWith(QStringLiteral("Cancelled by the user"))) << form.InfoText().toStdString();
  form.SetSql(QStringLiteral("select 42 as answer"));
  form.Run();
  ASSERT_TRUE(WaitUntil([&]() { return !form.Running(); }));
  ASSERT_TRUE(form.GridShown()) << form.InfoText().toStdString();
  EXPECT_EQ(form.Model().CellText(0, 0), QStringLiteral("42"));
  // A script is cancelled the same way.
  form.SetSql(QStringLiteral("select 1;\nselect pg_sleep(60);\nselect 2;"));
  form.Run();
  QThread::msleep(300);
  form.Cancel();
  ASSERT_TRUE(WaitUntil([&]() { return !form.Running(); }, 20000));
  EXPECT_TRUE(form.InfoText().contains(QStringLiteral("Cancelled by the user"))) << form.InfoText().toStdString();
}

TEST(SqlPathTest, TheFirstWordAfterBlanksAndCommentsDecides) {
  struct {
    const char* Text;
    bool Query;
  } cases[] = {{"select 1", true},          {"  \n\t SELECT 1", true},         {"Pragma table_info(t)", true},
               {"-- all\nselect 1", true}, {"/* a */ select 1", true},         {"update t set a = 1", false},
               {"DEFINE t=x\nselect 1", false}, {"-- only a comment", false}, {"selection_of_nothing", true}};
  for (const auto& c : cases) EXPECT_EQ(TSqlForm::TakesQueryPath(QString::fromLatin1(c.Text)), c.Query) << c.Text;
}

TEST(DefinedValuesParserTest, DefinitionsUsesAndMacros) {
  using P = TDefinedValuesParser;
  // Definitions come from every DEFINE line, indented ones too: a = 1, b = "x y" unquoted, c = 3.
  auto defs = P::Definitions(QStringLiteral("DEFINE a = 1 b=\"x y\"\nselect 1\n  DEFINE c=3"));
  ASSERT_EQ(defs.size(), 3u);
  EXPECT_EQ(defs[1], std::make_pair(QStringLiteral("b"), QStringLiteral("x y")));
  // A name with no definition, here &&zz, is left as written.
  EXPECT_EQ(P::Substitute(QStringLiteral("&&a+&&c+&&zz"), defs), QStringLiteral("1+3+&&zz"));
  // A line starting with DEFINE is removed with its line end; a DEFINE later in a line cuts the
  // line from there, giving "x ".
  EXPECT_EQ(P::RemoveDefineLines(QStringLiteral("DEFINE a=1\nselect 1\nx DEFINE b=2")), QStringLiteral("select 1\nx "));
  // Macros are listed once each in order of first use; those inside quotes or after -- are
  // skipped, so &z and &c do not count.
  EXPECT_EQ(P::Macros(QStringLiteral("a &x, &&y 'q&z' -- &c\n &x")), QStringList({"x", "y"}));
}

TEST(SingleTableTest, RecognisesOneTableStatements) {
  struct {
    const char* Sql;
    const char* Schema;  // nullptr: not one table
    const char* Table;
  } cases[] = {
      {"select * from t", "", "t"},
      {"-- note\n/* more */ select a from t", "", "t"},
      {"SELECT a, b FROM s.t WHERE a > 1 ORDER BY b", "s", "t"},
      {"select * from \"My Schema\".\"My Table\" x", "My Schema", "My Table"},
      {"select * from [dbo].[T]", "dbo", "T"},
      {"select * from a, b", nullptr, nullptr},
      {"select * from a join b on a.x = b.x", nullptr, nullptr},
      {"select distinct a from t", nullptr, nullptr},
      {"select a from t union select a from u", nullptr, nullptr},
      {"select (select max(x) from u) from t", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Gives schema and table, with an empty schema when the name is not qualified; quotes,
    // brackets and a table alias are stripped, and joins, comma lists, DISTINCT, UNION and
    // subqueries give none.
    auto table = SingleTableOf(c.Sql);
    if (!c.Table) {
      EXPECT_FALSE(table) << c.Sql;
      continue;
    }
    ASSERT_TRUE(table) << c.Sql;
    EXPECT_EQ(table->first, c.Schema) << c.Sql;
    EXPECT_EQ(table->second, c.Table) << c.Sql;
  }
}

}  // namespace
}  // namespace velmora
