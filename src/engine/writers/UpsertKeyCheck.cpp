/*
 * Refuses an upsert load before its first row when the target table has no primary key or unique
 * index whose columns are exactly the upsert's key columns. CheckOnConflictUpsertKey acts only in
 * upsert mode with every key among the written fields, then calls CheckUpsertKeyIsUnique. That
 * function reads the table's catalog entry and compares the primary key and each UNIQUE index with
 * the keys through SameColumns. A catalog that cannot be read lets the load pass.
 */
#include "engine/writers/UpsertKeyCheck.h"

#include <algorithm>
#include <memory>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBObjectFactory.h"
#include "schema/TableStruct.h"

namespace velmora {

namespace {

// The same set of names, without regard to order or case.
bool SameColumns(std::vector<std::string> a, std::vector<std::string> b) {
  // The vectors are taken by value, so trimming, lowering and sorting change only copies; lists of
  // different length return before that work.
  if (a.size() != b.size()) return false;
  for (auto* list : {&a, &b})
    for (std::string& s : *list) s = LowerCase(Trim(s));
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

}  // namespace

void CheckUpsertKeyIsUnique(TDBConnection& connection, const std::string& schema, const std::string& table,
                            const std::vector<std::string>& keys) {
  std::unique_ptr<TTableInfo> info;
  try {
    info = TDBObjectFactory::CreateDictionary(connection)->GetTableInfo(schema, table);
  } catch (const std::exception& e) {
    TLog::Logger().Debug(std::string("CheckUpsertKeyIsUnique: ") + e.what());
    return;
  }
  // A missing table info or one without columns is treated like an unreadable catalog, and the
  // check passes.
  if (!info || info->Columns.empty()) return;
  if (SameColumns(info->PrimaryKeyColumns(), keys)) return;
  // Index columns are comma-separated text, so an index on "Id, Code" matches keys {"code","ID"}
  // once both sides are trimmed, lowercased and sorted.
  for (const auto& [index, kind] : info->IndexKinds.Items())
    if (kind == "UNIQUE" && SameColumns(Split(info->IndexColumns.Value(index), ","), keys)) return;
  throw Exception("The upsert of " + connection.Helper().QualifyName(schema, table) +
                  " needs a primary key or a unique index on exactly its key columns (" + Join(keys, ",") +
                  "); the table has none. Create one, or load with \"Update\".");
}

void CheckOnConflictUpsertKey(TDBConnection& connection, const TDBTableStruct& s) {
  // Write mode is compared case-insensitively, so "Upsert" also runs the check.
  if (LowerCase(s.WriteMode) != "upsert") return;
  std::vector<std::string> keys = s.KeyFields();
  if (keys.empty()) return;
  // A key that is not among the written fields ends the check without error.
  for (const std::string& k : keys)
    if (std::none_of(s.FieldNames.begin(), s.FieldNames.end(), [&](const std::string& f) { return SameText(f, k); }))
      return;
  CheckUpsertKeyIsUnique(connection, s.Schema, s.TableName, keys);
}

}  // namespace velmora
