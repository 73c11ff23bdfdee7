#include "session/DictionaryDatabaseSide.h"

#include <algorithm>

#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBQuery.h"
#include "schema/TableStruct.h"

namespace velmora {

std::string TDictionaryDatabaseSide::DatabaseName() const { return Dictionary_.GetDatabaseName(); }

std::string TDictionaryDatabaseSide::CurrentSchema() {
  return Dictionary_.CurrentSchema.empty() ? Dictionary_.GetDefaultSchema() : Dictionary_.CurrentSchema;
}

std::vector<std::string> TDictionaryDatabaseSide::TableNames(const std::string& schema, bool withViews) {
  std::vector<std::string> names = Dictionary_.GetTables(schema);
  if (withViews) {
    std::vector<std::string> views = Dictionary_.GetViews(schema);
    names.insert(names.end(), views.begin(), views.end());
  }
  return names;
}

namespace {
std::vector<TColumnInfo> ColumnsOf(const TTableStruct& s) {
  std::vector<TColumnInfo> columns;
  for (const std::string& name : s.FieldNames) columns.push_back({name, s.FieldDBTypes.Value(name), s.FieldType(name)});
  return columns;
}
}  // namespace

std::vector<TColumnInfo> TDictionaryDatabaseSide::TableColumns(const std::string& schema, const std::string& table) {
  TDBTableStruct s;
  s.SetConnection(Connection_, Dictionary_);
  s.Schema = schema;
  s.TableName = table;
  s.FillStruct();
  return ColumnsOf(s);
}

std::vector<TColumnInfo> TDictionaryDatabaseSide::QueryColumns(const std::string& sql) {
  TDBTableStruct s;
  s.SetConnection(Connection_, Dictionary_);
  s.FetchFieldNamesAndTypes(sql);
  return ColumnsOf(s);
}

std::string TDictionaryDatabaseSide::QuoteName(const std::string& name) const {
  return Connection_.Helper().QuoteName(name);
}

namespace {
constexpr std::size_t kSampleValueBytes = 64u << 10;
}  // namespace

TRowSample TDictionaryDatabaseSide::ReadSample(const std::string& sql, int maxRows) {
  TRowSample sample;
  TDBQuery query(Connection_);
  query.SetFetchRows(maxRows > 0 ? static_cast<std::size_t>(maxRows) : 1);
  // A sample names the columns, shows a preview and lets date formats be
  // detected; large objects read whole, ten of them at every refresh, would
  // cost their size in memory and time before the copy begins. Cut, a value
  // keeps its first 64 kB: more than the 256 characters that make a text a
  // long one, and far more than any date or number.
  query.SetValueLimit(kSampleValueBytes);
  // A driver that holds the rows it fetches whole gets the large values cut
  // by the server already (see GetSampleSQL).
  const std::string cut = Connection_.Helper().GetSampleSQL(Connection_, sql, kSampleValueBytes);
  // The server sends only the sample's rows: a driver that reads ahead would
  // otherwise hold a thousand rows (of large objects, gigabytes) for ten.
  // What the server cannot run that way is run as it is.
  std::vector<std::string> tries;
  auto add = [&tries](std::string statement) {
    if (std::find(tries.begin(), tries.end(), statement) == tries.end()) tries.push_back(std::move(statement));
  };
  if (maxRows > 0) {
    add(Connection_.Helper().LimitRows(cut, maxRows));
    add(Connection_.Helper().LimitRows(sql, maxRows));
  }
  add(sql);
  for (std::size_t i = 0;; ++i) {
    query.SetSQL(tries[i]);
    try {
      query.Open();
      break;
    } catch (const std::exception&) {
      if (i + 1 == tries.size()) throw;
      query.Close();
    }
  }
  for (const TDBFieldDesc& field : query.Fields()) sample.ColumnNames.push_back(field.Name);
  while (!query.Eof() && static_cast<int>(sample.Rows.size()) < maxRows) {
    std::vector<std::string> row;
    for (std::size_t i = 0; i < query.FieldCount(); ++i) row.push_back(query.AsString(i));
    sample.Rows.push_back(std::move(row));
    query.Next();
  }
  query.Close();
  return sample;
}

// PostgreSQL keeps the case of quoted names: "Order" and "order" are two
// tables. SQLite and SQL Server match names without regard to case, and DB2
// sessions name tables in either case as users typed them.
bool TDictionaryDatabaseSide::NamesIgnoreCase() const { return !SameText(Connection_.Kind(), "Postgres"); }

}  // namespace velmora
