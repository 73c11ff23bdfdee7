#include <gtest/gtest.h>

#include "DbTestKinds.h"
#include "base/Log.h"
#include "dbaccess/kinds/DB2RecordCounter.h"

namespace velmora {
namespace {

TEST(DB2RecordCounter, CountSQL) {
  EXPECT_EQ(TDB2RecordCounter::CountSQL("select * from t;  "), "select count(1) from (select * from t)");
  EXPECT_EQ(TDB2RecordCounter::CountSQL("select * from t -- all"), "select count(1) from (select * from t -- all\r\n)");
}

// The counter's statement is plain enough to run on a real SQLite file: a
// good query is counted, a bad one is unknown (-1) with the reason logged,
// never 0 rows.
TEST(DB2RecordCounter, CountsOrReportsUnknownOnARealConnection) {
  test::TestDb db(test::DbKind::Sqlite);
  db.Exec("create table t (a integer)");
  db.Exec("insert into t values (1), (2), (3)");
  TDB2RecordCounter counter(db.Conn());
  EXPECT_EQ(counter.CountRows("select a from t where a > 1"), 2);

  TMemoryLogAppender errors(llError);
  TLog::Logger().AddAppender(&errors);
  EXPECT_EQ(counter.CountRows("select a from no_such_table"), -1);
  // SQLite has no SYSIBM catalog: the version is unknown, which is not version 6.
  EXPECT_FALSE(counter.IsVersion6());
  TLog::Logger().RemoveAppender(&errors);
  ASSERT_EQ(errors.Lines().size(), 2u);
  EXPECT_NE(errors.Lines()[0].find("TDB2RecordCounter.CountRows: select count(1) from (select a from no_such_table)"),
            std::string::npos);
  EXPECT_NE(errors.Lines()[0].find("no_such_table"), std::string::npos);
  EXPECT_NE(errors.Lines()[1].find("TDB2RecordCounter.GetServerVersion"), std::string::npos);
}

}  // namespace
}  // namespace velmora
