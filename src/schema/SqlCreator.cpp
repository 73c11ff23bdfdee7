/*
 * Builds the SQL text that writes rows into one target table, and turns single values into SQL
 * literals. SetTableStruct comes first: it fixes the structure and creates the kind's helper,
 * which the other methods reach through TableStruct() and Helper(); both throw when they are
 * unset. Prepare derives the parameter names, the date, number and LOB field lists and one value
 * expression per field. The statement builders and InlineValue then read these by field index.
 * Number and date formats are learnt from the first values and cached per field; date work is
 * serialised by DateMutex_ because DateValueNote may run on another thread.
 */
#include "schema/SqlCreator.h"

#include <algorithm>
#include <cctype>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBUtils.h"
#include "schema/SchemaText.h"
#include "schema/TableStruct.h"

namespace velmora {

using namespace schema;

namespace {

bool Digits(std::string_view s, std::size_t from, std::size_t count) {
  // False when the range runs past the end, so callers can probe positions without checking the
  // length first.
  if (from + count > s.size()) return false;
  for (std::size_t i = from; i < from + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// "hh:mm:ss" with an optional fraction of 1 to 9 digits, from pos to the end.
bool IsStandardTime(std::string_view s, std::size_t pos) {
  // The length test comes before the two colons are indexed, so a short text such as "12:3" is
  // rejected without a read past its end.
  if (!Digits(s, pos, 2) || s.size() < pos + 8 || s[pos + 2] != ':' || !Digits(s, pos + 3, 2) || s[pos + 5] != ':' ||
      !Digits(s, pos + 6, 2))
    return false;
  std::size_t end = pos + 8;
  if (end == s.size()) return true;
  // Everything after the dot is the fraction: for "10:20:30.123", end is 8 and the fraction has 3
  // digits.
  std::size_t fraction = s.size() - end - 1;
  return s[end] == '.' && fraction >= 1 && fraction <= 9 && Digits(s, end + 1, fraction);
}

}  // namespace

bool IsStandardDateText(std::string_view s) {
  // A date part needs exactly "dddd-dd-dd" at the start; anything after those ten characters must
  // be one blank and a full time.
  bool date = s.size() >= 10 && Digits(s, 0, 4) && s[4] == '-' && Digits(s, 5, 2) && s[7] == '-' && Digits(s, 8, 2);
  if (date) return s.size() == 10 || (s[10] == ' ' && IsStandardTime(s, 11));
  // Text without a date part is checked as a time alone, from position 0.
  return IsStandardTime(s, 0);
}

namespace {

const char* const kCrLf = "\r\n";

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool ContainsName(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool ContainsNameNoCase(const std::vector<std::string>& names, const std::string& name) {
  for (const auto& n : names)
    if (SameText(n, name)) return true;
  return false;
}

// Replaces each occurrence of pattern that starts outside string literals,
// quoted identifiers and comments. A pattern that is a bare marker (":name")
// only matches as a whole marker: not after ":" or a name character, not
// followed by a name character.
std::string FillSlots(const std::string& sql, const std::string& pattern, const std::string& replacement) {
  // Only a pattern such as ":p_A_0" is matched as a whole marker; a pattern ending in ")", such as
  // a date function expression, is matched as plain text.
  bool marker = pattern.size() > 1 && pattern[0] == ':' && IsNameChar(pattern.back());
  std::string out;
  out.reserve(sql.size());
  std::size_t i = 0, n = sql.size();
  while (i < n) {
    char c = sql[i];
    // Quoted text is copied unchanged up to its closing quote, and a doubled quote inside counts
    // as an escaped one, so 'it''s' stays one literal. An unclosed quote copies the rest of the
    // statement.
    if (c == '\'' || c == '"') {
      std::size_t j = i + 1;
      while (j < n) {
        if (sql[j] == c) {
          if (j + 1 < n && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      std::size_t end = j < n ? j + 1 : n;
      out.append(sql, i, end - i);
      i = end;
      continue;
    }
    // A line comment runs up to the newline, which is left for the main loop to copy.
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      std::size_t end = sql.find('\n', i);
      end = end == std::string::npos ? n : end;
      out.append(sql, i, end - i);
      i = end;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      std::size_t end = sql.find("*/", i + 2);
      end = end == std::string::npos ? n : end + 2;
      out.append(sql, i, end - i);
      i = end;
      continue;
    }
    if (sql.compare(i, pattern.size(), pattern) == 0) {
      bool whole = true;
      if (marker) {
        // A "::" cast or a name character before the match rules it out, and so does the "_" after
        // ":p_A_0" inside ":p_A_0_001".
        if (i > 0 && (sql[i - 1] == ':' || IsNameChar(sql[i - 1]))) whole = false;
        std::size_t after = i + pattern.size();
        if (after < n && IsNameChar(sql[after])) whole = false;
      }
      if (whole) {
        out += replacement;
        i += pattern.size();
        continue;
      }
    }
    // A position that does not match copies one character, and the pattern is tried again at the
    // next one.
    out += c;
    ++i;
  }
  return out;
}

std::string Quoted(const TDBHelper& helper, const std::string& text) { return "'" + helper.EscapeText(text) + "'"; }

// Drops the quote before an ampersand and turns line breaks into blanks, so the literal stays on
// one line.
std::string CleanValue(std::string v) {
  v = ReplaceAll(v, "'&", "&");
  v = ReplaceAll(v, "\r", " ");
  return ReplaceAll(v, "\n", " ");
}

}  // namespace

TSqlCreator::TSqlCreator() : NumberParser_(CreateNumberParser()) {}
TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTableStruct(TDBTableStruct& tableStruct) {
  // The kind is needed to choose which helper to create.
  if (tableStruct.DBType.empty())
    throw Exception("TSqlCreator: the table structure of " + tableStruct.TableName + " has no database kind");
  Struct_ = &tableStruct;
  Helper_ = TDBObjectFactory::CreateHelper(tableStruct.DBType);
}

TDBTableStruct& TSqlCreator::TableStruct() const {
  // Methods that need the structure go through this accessor, so a call before SetTableStruct
  // throws instead of dereferencing null.
  if (!Struct_) throw Exception("TSqlCreator: no table structure");
  return *Struct_;
}

TDBHelper& TSqlCreator::Helper() const {
  if (!Helper_) throw Exception("TSqlCreator: no table structure");
  return *Helper_;
}

const std::vector<std::string>& TSqlCreator::FieldNames() const { return TableStruct().FieldNames; }

void TSqlCreator::ReadSourceSample(const TSampleRows& rows) {
  TableStruct().ReadSourceSampleForToFile(rows);
  DateFields_.clear();
  // Only the field names are taken from DateFormats; their formats stay in the structure and are
  // looked up there by field.
  for (const auto& [name, format] : TableStruct().DateFormats.Items()) DateFields_.push_back(name);
}

void TSqlCreator::SetFieldTypes(const std::map<std::string, TFieldType>& types) {
  NumericFields_.clear();
  // The list is replaced on each call, and it follows the map's order by name.
  for (const auto& [name, type] : types)
    if (IsNumberType(type)) NumericFields_.push_back(name);
}

void TSqlCreator::Prepare() {
  TDBTableStruct& s = TableStruct();
  s.DateFormatParser().Reset();

  // Parameter names are compared without case: the query object looks its
  // parameters up that way, so "p_a_0" and "p_A_0" would be one parameter.
  ParamNames_.clear();
  for (const auto& field : s.FieldNames) {
    std::string name = MakeParamName(field);
    while (ContainsNameNoCase(ParamNames_, name)) name = MakeUniqueName(name, 30, 4);
    ParamNames_.push_back(name);
  }

  DateFields_.clear();
  NumberFields_.clear();
  LobFields_.clear();
  HasBinaryLob_ = false;
  // Without per-field types, date fields come from DateFormats, and number fields come from
  // SetFieldTypes' list or else the structure's NumberFields; LOB fields are then never found.
  // With types, one field may land in several lists.
  if (s.FieldTypes.empty()) {
    for (const auto& [name, format] : s.DateFormats.Items()) DateFields_.push_back(name);
    NumberFields_ = NumericFields_.empty() ? s.NumberFields : NumericFields_;
  } else {
    for (const auto& field : s.FieldNames) {
      TFieldType t = s.FieldType(field);
      if (IsDateTimeType(t)) DateFields_.push_back(field);
      if (IsNumberType(t)) NumberFields_.push_back(field);
      if (IsLobType(t)) LobFields_.push_back(field);
      if (IsBlobType(t)) HasBinaryLob_ = true;
    }
  }
  // These caches are cleared and sized to the fields, so number formats and date writers are
  // learnt again from the values of the next run.
  NumberFormats_.assign(s.FieldNames.size(), std::string());
  DateColumns_.assign(s.FieldNames.size(), TDateColumn());

  ValueExprs_.clear();
  for (std::size_t i = 0; i < s.FieldNames.size(); ++i) {
    const std::string& field = s.FieldNames[i];
    // A LOB date field keeps the plain expression, so it gets the helper's LOB parameter
    // expression rather than a date function.
    if (IsDateField(field) && !IsLobField(field))
      ValueExprs_.push_back(DateExpr(i));
    else
      ValueExprs_.push_back(PlainExpr(i));
  }
}

std::string TSqlCreator::PlainExpr(std::size_t index) const {
  const std::string& p = ParamNames_.at(index);
  const std::string& field = TableStruct().FieldNames.at(index);
  std::string dbType = TableStruct().FieldDBTypes.Value(field);
  // A bare marker is used when expressions are off or the field has no database type text:
  // parameter p_A_0 gives ":p_A_0".
  if (!UseValueExpressions_ || dbType.empty()) return ":" + p;
  return IsLobField(field) ? Helper().GetLobParamExpr(p, dbType) : Helper().GetParamExpr(p, dbType);
}

std::string TSqlCreator::DateExpr(std::size_t index) const {
  // Falls back to PlainExpr whenever no date function can be built: expressions are off, the
  // helper needs none, the field has no source format or an auto-detect one, or the conversion
  // yields none.
  if (!UseValueExpressions_ || !Helper().NeedsStringToDateFunction()) return PlainExpr(index);
  TDBTableStruct& s = TableStruct();
  const std::string& field = s.FieldNames.at(index);
  const std::string& p = ParamNames_.at(index);
  // Without field types, the field is treated as a date-time.
  TFieldType type = s.FieldTypes.empty() ? ftDateTime : s.FieldType(field);
  std::string source = s.DateFormats.Value(field);
  if (source.empty() || LowerCase(source) == TTableStruct::kAutoDetect) return PlainExpr(index);
  std::string format = s.DateFormatParser().ConvertFormat(source, type);
  if (format.empty() || LowerCase(format) == TTableStruct::kAutoDetect) return PlainExpr(index);
  std::size_t at = format.find("ParamName");
  // A converted format that contains "ParamName" is a full expression: its first "ParamName" (9
  // characters) becomes the marker, so "f(ParamName)" gives "f(:p_A_0)".
  if (at != std::string::npos) return format.replace(at, 9, ":" + p);
  // Otherwise the helper's conversion function wraps the marker and the format, which is passed as
  // a quoted literal.
  return Helper().GetStringToDateFunction(type) + "(:" + p + "," + Quoted(Helper(), format) + ")";
}

std::string TSqlCreator::QualifiedName() const {
  return Helper().QualifyName(TableStruct().Schema, TableStruct().TableName);
}

std::string TSqlCreator::InsertText(const std::vector<std::string>& values) const {
  std::vector<std::string> quoted;
  for (const auto& f : TableStruct().FieldNames) quoted.push_back(Helper().QuoteName(f));
  // Columns are listed in FieldNames order, so values must come in the same order, one per field.
  return "insert into " + QualifiedName() + " (" + Join(quoted, ",") + ") " + kCrLf + "  values (" + Join(values, ",") +
         ") ";
}

std::string TSqlCreator::GetWriteSQL() {
  Prepare();
  // Prepare runs first because the three builders read ValueExprs_ and the field lists it fills.
  std::string mode = LowerCase(TableStruct().WriteMode);
  if (mode == "update") return GetUpdateSQL();
  if (mode == "upsert") return GetUpsertSQL();
  return GetInsertSQL();
}

std::string TSqlCreator::GetPlainInsertSQL() {
  Prepare();
  std::vector<std::string> markers;
  for (const auto& p : ParamNames_) markers.push_back(":" + p);
  return InsertText(markers);
}

std::string TSqlCreator::GetInsertSQL() const { return InsertText(ValueExprs_); }

std::vector<std::string> TSqlCreator::CheckKey(const std::string& mode) const {
  const TDBTableStruct& s = TableStruct();
  // Each key is compared with the written fields without case, and each must be among them.
  std::vector<std::string> keys = s.KeyFields();
  std::string what = "The " + mode + " of " + QualifiedName();
  if (keys.empty()) throw Exception(what + " needs a key field, and none is set.");
  for (const auto& k : keys)
    if (!ContainsNameNoCase(s.FieldNames, k))
      throw Exception(what + " needs its key field \"" + k + "\" among the written fields (" + Join(s.FieldNames, ",") +
                      ").");
  return keys;
}

std::string TSqlCreator::GetUpdateSQL() const {
  std::vector<std::string> keys = CheckKey("update");
  const TDBTableStruct& s = TableStruct();
  std::vector<std::string> sets, where;
  for (std::size_t i = 0; i < s.FieldNames.size(); ++i) {
    std::string item = Helper().QuoteName(s.FieldNames[i]) + "=" + ValueExprs_.at(i);
    (ContainsNameNoCase(keys, s.FieldNames[i]) ? where : sets).push_back(item);
  }
  // When every written field is a key there is nothing to set, so the statement is refused.
  if (sets.empty())
    throw Exception("The update of " + QualifiedName() + " has no field to set besides its key field (" + s.KeyField +
                    ").");
  return "update " + QualifiedName() + " set " + Join(sets, ",") + kCrLf + "where " + Join(where, " and ") + " ";
}

std::string TSqlCreator::GetUpsertSQL() const {
  std::vector<std::string> keys = CheckKey("upsert");
  const TDBTableStruct& s = TableStruct();
  for (auto& key : keys)
    for (const auto& f : s.FieldNames)
      if (SameText(f, key)) key = f;  // the helper matches the columns as written
  TUpsertColumns extra;
  extra.NotUpdated = IdentityFields_;
  // Types follow FieldNames order. A field missing from TargetTypes_ gets an empty type, and the
  // last of several matches wins; with no target types, extra.Types stays empty.
  if (!TargetTypes_.empty()) {
    for (const auto& f : s.FieldNames) {
      std::string type;
      for (const auto& [name, t] : TargetTypes_)
        if (SameText(name, f)) type = t;
      extra.Types.push_back(type);
    }
  }
  return Helper().GetUpsertSQL(s.Schema, s.TableName, ValueExprs_, s.FieldNames, keys, extra);
}

std::string TSqlCreator::GetTruncateSQL() const { return Helper().GetTruncateSQL(QualifiedName()); }
std::string TSqlCreator::GetDeleteSQL() const { return "delete from " + QualifiedName(); }

bool TSqlCreator::IsNullValue(const std::string& field, const std::string& value) const {
  const TNameValueList& nulls = TableStruct().NullValues;
  if (!nulls.Contains(field)) return false;
  // Both sides are upper-cased, so "NULL" matches a null text of "null"; a field without an entry
  // never counts as null here.
  return UpperCase(value) == UpperCase(nulls.Value(field));
}

// 1899-12-31 and 1900-01-01 are real dates (a NULL stays NULL on its way
// here), so only texts that cannot be dates stand for "no date".
bool TSqlCreator::IsNullDate(const std::string& text) {
  static const char* const exact[] = {"",
                                      "-",
                                      "--",
                                      "null",
                                      "0000-00-00 00:00:00.0",
                                      "00-00-0000",
                                      "0/0/0 0:0:0.0"};
  // The comparison is exact, so callers pass text that is lower-cased and trimmed; only "N/A" is
  // matched without case.
  for (const char* e : exact)
    if (text == e) return true;
  return SameText(text, "N/A");
}

bool TSqlCreator::IsDateField(const std::string& field) const { return ContainsName(DateFields_, field); }
bool TSqlCreator::IsNumberField(const std::string& field) const { return ContainsName(NumberFields_, field); }
bool TSqlCreator::IsLobField(const std::string& field) const { return ContainsName(LobFields_, field); }

bool TSqlCreator::HasDBTypeValue(const std::string& text) const {
  for (const auto& [name, type] : TableStruct().FieldDBTypes.Items())
    if (type == text) return true;
  return false;
}

TFieldType TSqlCreator::FieldType(std::size_t index) const {
  return TableStruct().FieldType(TableStruct().FieldNames.at(index));
}

std::string TSqlCreator::ParseNumber(std::size_t index, const std::string& text) {
  const std::string& field = TableStruct().FieldNames.at(index);
  // The cache grows when Prepare has not sized it for this index.
  if (NumberFormats_.size() <= index) NumberFormats_.resize(TableStruct().FieldNames.size());
  std::string& format = NumberFormats_[index];
  auto detect = [&] {
    format = NumberParser_->DetectFormat(text);
    if (!format.empty()) TLog::Logger().Debug("In TSqlCreator.ParseNumber, " + field + " => " + format);
  };
  // The first value of a field fixes its format; when detection finds none, the format stays empty
  // and the next value tries again.
  if (format.empty()) detect();
  try {
    if (!format.empty()) return NumberParser_->ConvertNumber(text, format);
  } catch (const std::exception&) {
    // A notation learnt from an earlier value may not fit this one.
    detect();
    try {
      if (!format.empty()) return NumberParser_->ConvertNumber(text, format);
    } catch (const std::exception&) {
    }
  }
  // Reached when no format was detected, or when both conversions failed, including the retry with
  // a format detected from this very value.
  throw EInputError("Field " + field + ": \"" + text + "\" is not a number");
}

void TSqlCreator::ParseNumberInto(std::size_t index, std::string_view text, std::string& out) {
  // Once the column's notation is known, the numbers a database gives go
  // through unchanged without the copies of the full conversion.
  if (index < NumberFormats_.size()) {
    const std::string& format = NumberFormats_[index];
    // The shortcut applies only once a format is cached; otherwise, or when the text needs
    // conversion, the full ParseNumber runs and may throw.
    if (!format.empty() && NumberParser_->ConvertsToItself(text, format)) {
      out.assign(text);
      return;
    }
  }
  out = ParseNumber(index, std::string(text));
}

std::string TSqlCreator::FormatDateValue(const std::string& field, const std::string& text) {
  TDBTableStruct& s = TableStruct();
  // The lock covers the lookup, the detection and the conversion, since DateValueNote uses the
  // same formats and parser.
  std::lock_guard<std::mutex> lock(DateMutex_);
  // Looked up, not copied: this runs once per value of a date column.
  const std::string* known = s.DateFormats.Find(field);
  if (!known || known->empty() || SameText(*known, TTableStruct::kAutoDetect)) {
    std::string detected = s.DateFormatParser().DetectColumnFormat({{text}}, 0);
    // A value of no known layout gives the field no format: the next value
    // is asked again, and this one goes on as it stands.
    if (UpperCase(detected) == TDateFormatParserIntf::kCannotDetect) return text;
    // The detected format is stored in the structure, where later values of the field find it;
    // known is then looked up again so that it points at the stored entry.
    s.DateFormats.SetValue(field, detected);
    known = s.DateFormats.Find(field);
  }
  try {
    return s.DateFormatParser().ConvertDateText(text, *known);
  } catch (const std::exception&) {
    // Not read by another layout (a column's values would then be read day
    // first and month first by turns): the server reads the text, or refuses
    // it and the row fails with DateValueNote's explanation.
    return text;
  }
}

void TSqlCreator::FormatDateInto(std::size_t index, std::string_view text, std::string& out) {
  TDBTableStruct& s = TableStruct();
  const std::string& field = s.FieldNames.at(index);
  if (DateColumns_.size() <= index) DateColumns_.resize(s.FieldNames.size());
  TDateColumn& column = DateColumns_[index];
  // Until a format exists, the column stays unknown and each value takes the slow path, which may
  // detect and store one.
  if (!column.Known) {
    // Known once the field has a format: given, or detected from its first value.
    std::lock_guard<std::mutex> lock(DateMutex_);
    const std::string* format = s.DateFormats.Find(field);
    if (format && !format->empty() && !SameText(*format, TTableStruct::kAutoDetect)) {
      column.Known = true;
      column.Writer = s.DateFormatParser().StandardTextWriter(*format);
    }
  }
  // Values in the standard form (those of a database source) are read
  // without the copies and lookups of the full conversion.
  if (column.Writer && column.Writer(text, out)) return;
  out = FormatDateValue(field, std::string(text));
}

std::string TSqlCreator::DateValueNote(std::size_t index, std::string_view text) {
  TDBTableStruct& s = TableStruct();
  // An index outside the fields, a field that is not a date and a LOB date field get no note;
  // these are the fields Prepare gave no date expression.
  if (index >= s.FieldNames.size()) return {};
  const std::string& field = s.FieldNames[index];
  if (!IsDateField(field) || IsLobField(field)) return {};
  const std::string v = Trim(text);
  // Null marks are tested on the trimmed text, as Literal tests them, so a value sent as null gets
  // no note.
  if (IsNullDate(LowerCase(v)) || IsNullValue(field, v)) return {};
  std::lock_guard<std::mutex> lock(DateMutex_);
  const std::string* format = s.DateFormats.Find(field);
  const bool hasFormat = format && !format->empty() && !SameText(*format, TTableStruct::kAutoDetect);
  try {
    // The conversion is run again only to see whether it throws; when the field has no usable
    // format, the parser is given an empty one.
    s.DateFormatParser().ConvertDateText(v, hasFormat ? *format : std::string());
    return {};
  } catch (const std::exception&) {
  }
  return "Field " + field + ": \"" + v + "\" " +
         (hasFormat ? "does not read as " + *format : std::string("is in no known date layout")) +
         "; it went to the server as it stands";
}

std::string TSqlCreator::Literal(std::size_t index, const std::string& value, bool& wholeExpr) {
  const std::string& field = TableStruct().FieldNames.at(index);
  wholeExpr = false;
  // A match with the null-value text turns v into "null" for the date, number and text branches;
  // the boolean branch reads the raw value instead.
  std::string v = IsNullValue(field, value) ? std::string("null") : value;
  TFieldType type = FieldType(index);

  if (IsDateField(field)) {
    v = CleanValue(v);
    std::string r = LowerCase(Trim(v));
    // A null date sets wholeExpr, so InlineValue replaces the field's whole date expression with
    // "null" rather than only the marker inside it.
    if (IsNullDate(r)) {
      wholeExpr = true;
      return "null";
    }
    // Any other date is trimmed, converted to the standard text where the format reads it, and
    // quoted.
    return Quoted(Helper(), FormatDateValue(field, Trim(v)));
  }
  if (type == ftBoolean) {
    if (value.empty()) return "null";
    std::string r = LowerCase(Trim(value));
    bool b;
    // Common words are matched first; any other text must parse as a number, so "0.00" is false
    // and "0.5" is true.
    if (r == "true" || r == "t" || r == "yes" || r == "y" || r == "on")
      b = true;
    else if (r == "false" || r == "f" || r == "no" || r == "n" || r == "off")
      b = false;
    else {
      std::string number;
      try {
        number = ParseNumber(index, r);
      } catch (const EInputError&) {
        throw EInputError("Field " + field + ": \"" + value + "\" is not a boolean");
      }
      // Any non-zero digit before an exponent makes the number non-zero.
      std::string mantissa = number.substr(0, number.find_first_of("eE"));
      b = mantissa.find_first_of("123456789") != std::string::npos;
    }
    // PostgreSQL gets quoted words; every other kind gets 1 or 0.
    if (KindWord(TableStruct().DBType) == "Postgres") return b ? "'True'" : "'False'";
    return b ? "1" : "0";
  }
  if (IsNumberField(field)) {
    v = CleanValue(v);
    std::string r = LowerCase(Trim(v));
    // When the text holds a "(", v becomes the part that Between picks from v with a ")" appended,
    // so an unclosed parenthesis still has a closing mark; r is then worked out again.
    if (Contains(r, "(")) {
      v = Between(v + ")", "(", ")");
      r = LowerCase(Trim(v));
    }
    if (r == "null" || r == "n/a" || r == "na" || r == "nan" || r == "-" || r == "--" || r.empty()) return "null";
    std::string n = ParseNumber(index, Trim(v));
    // Parsed text that is not a strict number is quoted rather than placed in the statement bare.
    return IsStrictNumber(n) ? n : Quoted(Helper(), n);
  }
  // v equals "null" after a null-value match or when the value is that word, and it is then sent
  // unquoted.
  if (v == "null") return "null";
  return Quoted(Helper(), ReplaceAll(v, "'&", "&"));
}

std::string TSqlCreator::InlineValue(const std::string& sql, std::size_t index, const std::string& value) {
  if (index >= ParamNames_.size())
    throw Exception("TSqlCreator.InlineValue: field index " + std::to_string(index) + " out of range");
  bool wholeExpr = false;
  std::string literal = Literal(index, value, wholeExpr);
  std::string marker = ":" + ParamNames_[index];
  std::string slot = marker;
  // Only a null date swaps the slot for the field's full value expression, and only when that
  // expression differs from the bare marker.
  if (wholeExpr && index < ValueExprs_.size() && ValueExprs_[index] != marker) slot = ValueExprs_[index];
  return FillSlots(sql, slot, literal);
}

std::string TSqlCreator::InlineLiteral(const std::string& sql, std::size_t index, const std::string& literal) const {
  if (index >= ParamNames_.size())
    throw Exception("TSqlCreator.InlineLiteral: field index " + std::to_string(index) + " out of range");
  // The literal is neither converted nor quoted; it goes into every whole marker of the field.
  return FillSlots(sql, ":" + ParamNames_[index], literal);
}

}  // namespace velmora
