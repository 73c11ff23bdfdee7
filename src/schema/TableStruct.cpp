/*
 * Holds the shape of a table that is read or written: its schema, name, key list, field names and
 * types, date formats, null values and number fields. It also infers date formats and field types
 * from sample rows of strings, whose positions must match FieldNames, and CheckSampleColumns
 * checks that first. The date format parser depends on the database kind and is replaced whenever
 * SetDBType sees a new one. TDBTableStruct takes names and types from a live connection.
 * SetFactory or SetConnection must come first; FillStruct then reads the types from the dictionary
 * and the names from an empty query.
 */
#include "schema/TableStruct.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/DBUtils.h"
#include "schema/SchemaText.h"

namespace velmora {

using namespace schema;

TTableStruct::TTableStruct() : DateFormatParser_(CreateDateFormatParser("")) {}
TTableStruct::~TTableStruct() = default;

void TTableStruct::Clear() {
  Schema.clear();
  TableName.clear();
  KeyField.clear();
  // Clear resets WriteMode to "Replace" and keeps DBType and its parser.
  WriteMode = "Replace";
  DateFormats.Clear();
  NullValues.Clear();
  NumberFields.clear();
  SourceFieldNames.clear();
  FieldDBTypes.Clear();
  FieldTypes.clear();
  FieldNames.clear();
}

void TTableStruct::SetDBType(const std::string& kind) {
  std::string k = kind.empty() ? std::string() : KindWord(kind);
  // When the kind word is unchanged, the current parser is kept.
  if (k == DBType) return;
  DBType = k;
  DateFormatParser_ = CreateDateFormatParser(k);
}

TNameValueList TTableStruct::GetFieldTypeNames() const {
  TNameValueList out;
  for (const auto& name : FieldNames) out.SetValue(name, FieldTypeName(FieldType(name)));
  return out;
}

TFieldType TTableStruct::FieldType(const std::string& name) const {
  auto it = FieldTypes.find(name);
  // An unknown name yields ftUnknown and is not inserted into FieldTypes.
  return it == FieldTypes.end() ? ftUnknown : it->second;
}

bool TTableStruct::IsDateTimeField(const std::string& name) const { return IsDateTimeType(FieldType(name)); }

bool TTableStruct::HasAutoDetectFormats() const {
  for (const auto& [name, format] : DateFormats.Items())
    if (LowerCase(format) == kAutoDetect) return true;
  return false;
}

std::vector<std::string> TTableStruct::KeyFields() const {
  std::vector<std::string> keys;
  // For example, "a, ,b" gives {"a", "b"}; blank parts are dropped.
  for (const auto& part : SplitAt(KeyField, ',')) {
    std::string k = Trim(part);
    if (!k.empty()) keys.push_back(k);
  }
  return keys;
}

namespace {
int IndexOf(const std::vector<std::string>& names, const std::string& name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}
}  // namespace

void TTableStruct::CheckSampleColumns(const std::string& operation, const TSampleRows& rows) const {
  if (rows.empty()) return;
  std::size_t count = rows.front().size();
  // ReadSourceSample checks only the fields marked for auto-detection; the other operations check
  // every field.
  bool autoOnly = operation == "TTableStruct.ReadSourceSample";
  for (std::size_t i = 0; i < FieldNames.size(); ++i) {
    if (autoOnly && LowerCase(DateFormats.Value(FieldNames[i])) != kAutoDetect) continue;
    // Field positions are checked against the width of the first row only.
    if (i > count - 1 || count == 0)
      throw Exception(operation + ", FieldName: " + FieldNames[i] + " FieldIndex: " + std::to_string(i) + " > " +
                      " Source Column Count: " + std::to_string(count) + " - 1");
  }
}

void TTableStruct::ReadSourceSample(const TSampleRows& rows) {
  CheckSampleColumns("TTableStruct.ReadSourceSample", rows);
  for (std::size_t i = 0; i < DateFormats.Count(); ++i) {
    const std::string name = DateFormats.Name(i);
    if (LowerCase(DateFormats.ValueAt(i)) != kAutoDetect) continue;
    int position = IndexOf(FieldNames, name);
    if (position < 0) continue;  // not written: nothing to detect
    // The auto-detect marker is replaced in place by the detected format. Marked names that are
    // not in FieldNames stay marked.
    DateFormats.SetValue(name, DateFormatParser_->DetectColumnFormat(rows, static_cast<std::size_t>(position)));
  }
}

std::string TTableStruct::DetectUsableFormat(const TSampleRows& rows, std::size_t column) {
  std::string format = DateFormatParser_->DetectColumnFormat(rows, column);
  std::string upper = UpperCase(format);
  // Undetectable formats, formats naming EXCEL, "yyyymm" and "yymmdd" are rejected. Those columns
  // then go on to the number and type checks.
  if (format.empty() || upper == TDateFormatParserIntf::kCannotDetect || Contains(upper, "EXCEL") ||
      format == "yyyymm" || format == "yymmdd")
    return {};
  std::string converted = DateFormatParser_->ConvertFormat(format, ftDateTime);
  // The parser's converted form is preferred; the raw detected format is used when the conversion
  // gives "".
  return converted.empty() ? format : converted;
}

namespace {
// The sample values of a column that count for typing: not empty, not "N/A".
std::vector<std::string> MeaningfulValues(const TSampleRows& rows, std::size_t column) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    if (column >= row.size()) continue;
    std::string v = Trim(row[column]);
    if (v.empty() || SameText(v, "N/A")) continue;
    out.push_back(v);
  }
  return out;
}

// Commas are dropped on a second try, so "1,234.5" counts as a number.
bool IsFloatText(const std::string& v) { return IsStrictNumber(v) || IsStrictNumber(ReplaceAll(v, ",", "")); }
}  // namespace

void TTableStruct::ReadSourceSampleForToFile(const TSampleRows& rows) {
  CheckSampleColumns("TTableStruct.ReadSourceSampleForToFile", rows);
  // The results of earlier runs are discarded, so only this sample decides.
  DateFormats.Clear();
  NumberFields.clear();
  for (std::size_t i = 0; i < FieldNames.size(); ++i) {
    std::string format = DetectUsableFormat(rows, i);
    if (!format.empty()) {
      DateFormats.SetValue(FieldNames[i], format);
      continue;
    }
    auto values = MeaningfulValues(rows, i);
    // A column with no meaningful value is not a number field.
    bool numbers = !values.empty();
    for (const auto& v : values) numbers = numbers && IsFloatText(v);
    if (numbers) NumberFields.push_back(FieldNames[i]);
  }
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TSampleRows& rows) {
  CheckSampleColumns("TTableStruct.ReadSourceSampleForFieldTypes", rows);
  // Every field starts as ftString and stays so with no rows or no meaningful values.
  for (const auto& name : FieldNames) FieldTypes[name] = ftString;
  if (rows.empty()) return;
  for (std::size_t i = 0; i < FieldNames.size(); ++i) {
    TFieldType& type = FieldTypes[FieldNames[i]];
    bool longText = false;
    for (const auto& row : rows)
      if (i < row.size() && CharCount(row[i]) >= 256) longText = true;
    if (longText) {
      type = ftMemo;
      continue;
    }
    std::string format = DetectUsableFormat(rows, i);
    if (!format.empty()) {
      // A format with fractional seconds ("ff") gives ftTimeStamp.
      type = Contains(LowerCase(format), "ff") ? ftTimeStamp : ftDateTime;
      continue;
    }
    auto values = MeaningfulValues(rows, i);
    if (values.empty()) continue;
    bool integers = true, floats = true;
    for (const auto& v : values) {
      integers = integers && IsIntegerText(v);
      floats = floats && IsFloatText(v);
    }
    // Integer wins when every value passes both tests.
    if (integers)
      type = ftInteger;
    else if (floats)
      type = ftFloat;
  }
}

void TDBTableStruct::SetFactory(TDBObjectFactory& factory) {
  Factory_ = &factory;
  // Only pointers are kept, so the factory's connection and dictionary must outlive this object.
  Connection_ = &factory.GetConnection();
  Dictionary_ = &factory.GetDictionary();
  SetDBType(factory.GetKind());
}

void TDBTableStruct::SetConnection(TDBConnection& connection, TDBDictionary& dictionary) {
  // Clearing the factory keeps it from pointing at a connection other than the one now set.
  Factory_ = nullptr;
  Connection_ = &connection;
  Dictionary_ = &dictionary;
  SetDBType(connection.ProviderName());
}

void TDBTableStruct::FillStruct() {
  if (!Dictionary_ || !Connection_) throw Exception("TDBTableStruct.FillStruct: no database side");
  TLog::Logger().Debug("TDBTableStruct.FillStruct, DBType: " + DBType);
  FieldDBTypes = Dictionary_->GetDBFieldTypes(Schema, TableName);
  TLog::Logger().Debug("TDBTableStruct.FillStruct, GetFieldDBTypes: " + Schema + "." + TableName);
  // "where 1=0" returns no rows, only the columns' names and types.
  std::string sql = Dictionary_->GetSelectSQL(Schema, TableName) + " where 1=0";
  TLog::Logger().Debug("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
  FetchFieldNamesAndTypes(sql);
}

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& sql) {
  if (!Connection_) throw Exception("TDBTableStruct.FetchFieldNamesAndTypes: no database side");
  SourceFieldNames.clear();
  FieldNames.clear();
  FieldTypes.clear();
  TDBQuery query(*Connection_);
  query.SetFetchRows(1);
  query.SetSQL(sql);
  query.Open();
  for (const auto& field : query.Fields()) {
    SourceFieldNames.push_back(field.Name);
    // The source names and the field names start out equal.
    FieldNames.push_back(field.Name);
    FieldTypes[field.Name] = field.DataType;
  }
  query.Close();
}

}  // namespace velmora
