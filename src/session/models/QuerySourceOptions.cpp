/*
 * Models a query source. The query text lives in a TSourceQueryOptions sub-model that is saved in
 * the same section as the base model's column choice. The trimmed text without a trailing
 * semicolon is what sampling, describing and running use, and the chosen 0-based positions pick
 * columns out of the query's full result.
 */
#include "session/models/QuerySourceOptions.h"

#include "schema/TableStruct.h"

namespace velmora {

void TSourceQueryOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  ini::WriteText(file, section, "Sql", ini::EncodeLineBreaks(Sql));
}

void TSourceQueryOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  Sql = ini::DecodeLineBreaks(file.ReadString(section, "Sql"));
}

bool TSourceQueryOptions::Equals(const TDataConvertModel& other) const {
  // Whitespace around the text does not make two sessions differ.
  return Trim(Sql) == Trim(SameModel(other, *this).Sql);
}

TQuerySourceOptions::TQuerySourceOptions() : Query_(std::make_unique<TSourceQueryOptions>()) {
  ItemName = OriginItemName = "Data";
}

std::string TQuerySourceOptions::ReaderSql() const {
  std::string sql = Trim(Sql());
  // Only one semicolon is dropped, and the rest is trimmed again, so "select 1 ;" gives "select
  // 1".
  if (!sql.empty() && sql.back() == ';') sql = Trim(sql.substr(0, sql.size() - 1));
  return sql;
}

void TQuerySourceOptions::FillDBTableStruct(TDBTableStruct& s) const {
  s.Clear();
  s.FetchFieldNamesAndTypes(ReaderSql());
  // With no chosen columns the structure keeps every field of the query.
  if (SelectedColumnIndexes.empty()) return;
  std::vector<std::string> names;
  for (int index : SelectedColumnIndexes) {
    // An index beyond the query's fields is skipped, not reported.
    if (index >= 0 && static_cast<std::size_t>(index) < s.FieldNames.size()) names.push_back(s.FieldNames[index]);
  }
  s.SetFieldNames(names);
}

void TQuerySourceOptions::FillTableStruct() {
  TableStruct.clear();
  std::vector<TColumnInfo> all = RequireSource().QueryColumns(ReaderSql());
  if (SelectedColumnIndexes.empty()) {
    TableStruct = std::move(all);
    return;
  }
  for (int index : SelectedColumnIndexes) {
    if (index >= 0 && static_cast<std::size_t>(index) < all.size()) TableStruct.push_back(all[index]);
  }
}

std::string TQuerySourceOptions::GetItemCaption() const {
  const std::string& sql = Sql();
  if (CharCount(sql) < 85) return sql;
  // Cut at 80 characters, never inside a multi-byte character.
  std::size_t bytes = 0, chars = 0;
  while (bytes < sql.size() && chars < 80) {
    ++bytes;
    while (bytes < sql.size() && (static_cast<unsigned char>(sql[bytes]) & 0xC0) == 0x80) ++bytes;
    ++chars;
  }
  // A 100-character query gives its first 80 characters followed by " ...".
  return sql.substr(0, bytes) + " ...";
}

std::string TQuerySourceOptions::GetDescription() const {
  std::vector<std::string> types;
  for (const TColumnInfo& c : TableStruct) types.push_back(FieldTypeName(c.FieldType));
  return TSourceOptions::GetDescription() + "\r\nSource Field Type:\r\n" + Join(types, ",");
}

void TQuerySourceOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  TSourceOptions::SaveToFile(file, section);
  Query_->SaveToFile(file, section);
}

void TQuerySourceOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  TSourceOptions::LoadFromFile(file, section);
  Query_->LoadFromFile(file, section);
}

bool TQuerySourceOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  return Query_->Equals(*o.Query_) && TSourceOptions::Equals(other);
}

}  // namespace velmora
