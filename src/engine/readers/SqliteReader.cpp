#include "engine/readers/SqliteReader.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"

namespace velmora {

bool TSqliteReader::OpenDirect() {
  if (Connection_->Database.empty()) return false;
  const std::string read = Connection_->Helper().GetReadSQL(*Connection_, SQL);
  try {
    // Another connection of this process on the same file (a copy within
    // one file): read from a snapshot, so that its writes need not wait
    // for the end of the read.
    const bool shared = TDBConnection::SqliteConnectionsTo(Connection_->Database) > 1;
    Direct_.Open(Connection_->Database, read, Connection_->LoginTimeout() * 1000, shared);
  } catch (const std::exception& e) {
    if (Direct_.Active()) {
      // The statement started and its first row failed: the driver would fail the same way.
      TLog::Logger().Debug("Script Error: " + SQL + "\r\n" + e.what());
      TLog::GetLogger("cmdline").Error("Run sql error: " + SQL + "\r\n" + e.what());
      Direct_.Close();
      throw;
    }
    TLog::Logger().Debug("direct read not started, reading through the driver: " + std::string(e.what()));
    Direct_.Close();
    return false;
  }
  return true;
}

void TSqliteReader::Open() {
  RequireConnection();
  Direct_.Close();
  Cursor_.Close();
  if (!OpenDirect()) {
    TUniDBReader::Open();
    return;
  }
  TLog::Logger().Debug("TUniDBReader.Open");
  TLog::Logger().Debug(SQL);
  if (FieldNames.empty())
    for (int i = 0; i < Direct_.FieldCount(); ++i) FieldNames.push_back(Direct_.FieldName(i));
  CalcRecordCount();
  RecordIndex = 1;
}

void TSqliteReader::OpenFirst(int n) {
  Direct_.Close();
  TUniDBReader::OpenFirst(n);
}

void TSqliteReader::Close() {
  Direct_.Close();
  TUniDBReader::Close();
}

void TSqliteReader::GotoIndex(std::int64_t n) {
  if (!Direct_.Active()) {
    TUniDBReader::GotoIndex(n);
    return;
  }
  if (n == 1 && RecordIndex != 1 && !Direct_.HasRow()) throw Exception("Query is end");
  while (RecordIndex < n && Direct_.HasRow()) Next();
}

bool TSqliteReader::HasNext() { return Direct_.Active() ? Direct_.HasRow() : TUniDBReader::HasNext(); }

void TSqliteReader::Next() {
  if (!Direct_.Active()) {
    TUniDBReader::Next();
    return;
  }
  ++RecordIndex;
  Direct_.Next();
}

std::string TSqliteReader::GetFieldName(int i) {
  if (Direct_.Active() && (i < 0 || i >= static_cast<int>(FieldNames.size()))) return Direct_.FieldName(i);
  return TUniDBReader::GetFieldName(i);
}

TDataValue TSqliteReader::GetValue(int i) { return Direct_.Active() ? Direct_.Value(i) : TUniDBReader::GetValue(i); }

}  // namespace velmora
