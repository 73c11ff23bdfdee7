/*
 * Adds SQLite's checks before a load and picks the channel: plain inserts into an existing
 * database file go through TSqliteLibChannel, and everything else goes through the base ODBC
 * channel.
 */
#include "engine/writers/SqliteWriter.h"

#include <filesystem>

#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "engine/writers/GeneratedColumns.h"
#include "engine/writers/SqliteLibChannel.h"
#include "engine/writers/UpsertKeyCheck.h"
#include "schema/TableStruct.h"

namespace velmora {

void TSqliteWriter::CheckBeforeLoad() {
  RefuseWrittenGeneratedColumns(*Connection_, *TableStruct_,
                                SqliteGeneratedColumnsSql(TableStruct_->Schema, TableStruct_->TableName));
  CheckOnConflictUpsertKey(*Connection_, *TableStruct_);
}

std::unique_ptr<TWriteChannel> TSqliteWriter::MakeChannel(const std::string& mode,
                                                          const std::vector<TColumnBinding>& cols) {
  // A database that is no plain file (":memory:", say) is the driver's own.
  std::error_code ec;
  // With an error code, is_regular_file returns false instead of throwing, so a missing or
  // unreadable path also goes to the driver.
  if (IsKeyedWrite() || !std::filesystem::is_regular_file(Connection_->Database, ec))
    return TUniDBWriter::MakeChannel(mode, cols);
  // The login timeout times 1000 becomes the busy wait in milliseconds: 30 gives 30000.
  return std::make_unique<TSqliteLibChannel>(Connection_->Database, Trim(TableStruct_->Schema),
                                             Trim(TableStruct_->TableName), cols, Connection_->LoginTimeout() * 1000);
}

}  // namespace velmora
