// The DB2 writer's statements that move an identity column past the keys a
// load wrote (no DB2 server runs here: statement texts only).

#include <gtest/gtest.h>

#include "dbaccess/kinds/DB2DBHelper.h"
#include "engine/writers/DB2Writer.h"

namespace velmora {
namespace {

TEST(DB2Writer, IdentityRestartStatements) {
  TDB2DBHelper h;
  struct Case {
    const char* schema;
    const char* table;
    const char* column;
    const char* next;
    const char* restart;
  } cases[] = {
      {"APP", "ORDERS", "ID", "SELECT COALESCE(MAX(\"ID\"), 0) + 1 FROM \"APP\".\"ORDERS\"",
       "ALTER TABLE \"APP\".\"ORDERS\" ALTER COLUMN \"ID\" RESTART WITH 42"},
      // Names are quoted as DB2 identifiers (inner quotes doubled); no schema: the current one.
      {"", "Order \"X\"", "Row Id", "SELECT COALESCE(MAX(\"Row Id\"), 0) + 1 FROM \"Order \"\"X\"\"\"",
       "ALTER TABLE \"Order \"\"X\"\"\" ALTER COLUMN \"Row Id\" RESTART WITH 42"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TDB2Writer::NextIdentitySQL(h, c.schema, c.table, c.column), c.next);
    EXPECT_EQ(TDB2Writer::RestartIdentitySQL(h, c.schema, c.table, c.column, "42"), c.restart);
  }
}

}  // namespace
}  // namespace velmora
