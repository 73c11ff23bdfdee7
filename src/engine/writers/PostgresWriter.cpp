/*
 * Loads rows into a PostgreSQL table: keyed writes go in batches, others through COPY on a second
 * libpq connection opened with the main connection's settings, whose handle a TPgCopyChannel
 * borrows. Before the load the table's generated columns and upsert key are checked, and the
 * identity columns the load writes are handed to the SQL creator; after it each of those columns
 * gets a reset statement. The COPY connection lives until AfterWork or destruction.
 */
#include "engine/writers/PostgresWriter.h"

#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/kinds/PgConnection.h"
#include "engine/writers/GeneratedColumns.h"
#include "engine/writers/IdentityColumns.h"
#include "engine/writers/PgCopyChannel.h"
#include "engine/writers/UpsertKeyCheck.h"
#include "schema/PostgresTableCreator.h"
#include "schema/SqlCreator.h"
#include "schema/TableStruct.h"

namespace velmora {

TPostgresWriter::TPostgresWriter() = default;
TPostgresWriter::~TPostgresWriter() { Executor_.reset(); }  // its channel uses Copy_

std::string TPostgresWriter::ChooseWriteMode() {
  if (!ForcedMode_.empty()) return ForcedMode_;
  // A forced mode wins; otherwise keyed writes take batches because COPY only inserts.
  return IsKeyedWrite() ? "batch" : "copy";
}

std::unique_ptr<TWriteChannel> TPostgresWriter::MakeChannel(const std::string& mode,
                                                            const std::vector<TColumnBinding>& cols) {
  // Any mode but "copy" falls back to the generic channel, and so does a keyed write even when
  // "copy" is forced.
  if (mode != "copy" || IsKeyedWrite()) return TUniDBWriter::MakeChannel(mode, cols);
  std::map<std::string, std::string> settings = {{"host", Connection_->Server},
                                                 {"dbname", Connection_->Database},
                                                 {"user", Connection_->Username},
                                                 {"password", Connection_->Password},
                                                 {"connect_timeout", std::to_string(Connection_->LoginTimeout())}};
  // A port of zero or less is left out, so libpq uses its default.
  if (Connection_->Port > 0) settings["port"] = std::to_string(Connection_->Port);
  // Each call replaces Copy_ and closes any earlier COPY connection, so the channel made before it
  // must no longer be in use.
  Copy_ = std::make_unique<TPgConnection>(settings);
  // An empty schema after trimming leaves the table to the search path.
  return std::make_unique<TPgCopyChannel>(Copy_->Handle(), Trim(TableStruct_->Schema), Trim(TableStruct_->TableName),
                                          cols);
}

void TPostgresWriter::AfterWork() {
  TUniDBWriter::AfterWork();
  Copy_.reset();
}

void TPostgresWriter::CheckBeforeLoad() {
  RefuseWrittenGeneratedColumns(*Connection_, *TableStruct_,
                                PostgresGeneratedColumnsSql(TableStruct_->Schema, TableStruct_->TableName));
  CheckOnConflictUpsertKey(*Connection_, *TableStruct_);
}

void TPostgresWriter::BeforeLoad() {
  IdentityColumns_ =
      TryWrittenIdentityColumns(*Connection_, TableStruct_->Schema, TableStruct_->TableName, GetFieldNames());
  // An upsert leaves them as the target numbered them.
  SqlCreator_->SetIdentityFields(IdentityColumns_);
}

void TPostgresWriter::AfterLoad() {
  TDBHelper& helper = Connection_->Helper();
  for (const std::string& column : IdentityColumns_) {
    std::string sql = PostgresIdentityResetSQL(helper, TableStruct_->Schema, TableStruct_->TableName, column);
    // A failed reset only logs a warning: the loaded rows stay and the load does not fail.
    try {
      Connection_->ExecSQL(sql);
    } catch (const std::exception& e) {
      TLog::Logger().Warn("The identity column " + column + " of " +
                          helper.QualifyName(TableStruct_->Schema, TableStruct_->TableName) +
                          " could not be moved past the loaded keys; rows inserted without a key may collide.\r\n" +
                          sql + "\r\n" + e.what());
    }
  }
}

}  // namespace velmora
