/*
 * Supplies the fallback ISO date parser and plain number parser, plus factories that create a
 * parser registered by class name and otherwise return these fallbacks. Column detection skips
 * short rows and empty or null marks, and picks a format only when every remaining value is an ISO
 * date-time, or every one a time.
 */
#include "schema/DateFormatParserIntf.h"

#include <cctype>

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/DBUtils.h"
#include "schema/SchemaText.h"

namespace velmora {

using namespace schema;

namespace {

// Reads "d" as a digit and any other character as itself.
bool MatchesShape(const std::string& v, std::size_t at, const char* shape) {
  // Stops at the shape's terminating zero; running past the end of v fails instead of reading out
  // of range.
  for (std::size_t i = 0; shape[i]; ++i) {
    if (at + i >= v.size()) return false;
    char c = v[at + i];
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
  }
  return true;
}

// ":ss" and ".fraction" (1 to 9 digits) after "hh:nn" at position at; the
// whole rest of the text must be used.
bool MatchesSecondsAndFraction(const std::string& v, std::size_t at) {
  if (at == v.size()) return true;
  if (!MatchesShape(v, at, ":dd")) return false;
  at += 3;
  if (at == v.size()) return true;
  if (v[at] != '.') return false;
  std::size_t digits = 0;
  for (++at; at < v.size() && std::isdigit(static_cast<unsigned char>(v[at])); ++at) ++digits;
  // Everything after the dot must be 1 to 9 digits running to the end, so a ten-digit fraction or
  // a trailing letter fails.
  return at == v.size() && digits >= 1 && digits <= 9;
}

// yyyy-mm-dd, optionally followed by " hh:nn[:ss[.f]]" or "Thh:nn[:ss[.f]]".
bool IsIsoDateTime(const std::string& v) {
  if (!MatchesShape(v, 0, "dddd-dd-dd")) return false;
  if (v.size() == 10) return true;
  if (v[10] != ' ' && v[10] != 'T') return false;
  // Position 11 starts the hour; the rest after "hh:nn", from 16 on, must be empty or a valid
  // seconds part.
  return MatchesShape(v, 11, "dd:dd") && MatchesSecondsAndFraction(v, 16);
}

// hh:nn[:ss[.f]]
bool IsIsoTime(const std::string& v) { return MatchesShape(v, 0, "dd:dd") && MatchesSecondsAndFraction(v, 5); }

}  // namespace

std::string TIsoDateFormatParser::DetectColumnFormat(const TSampleRows& rows, std::size_t column) {
  bool any = false, allDates = true, allTimes = true, anyFraction = false;
  for (const auto& row : rows) {
    if (column >= row.size()) continue;
    std::string v = Trim(row[column]);
    if (IsEmptyValueMark(v) || IsNullText(v)) continue;
    any = true;
    if (!IsIsoDateTime(v)) allDates = false;
    if (!IsIsoTime(v)) allTimes = false;
    if (Contains(v, ".")) anyFraction = true;
  }
  if (!any) return kCannotDetect;
  // Date-only values also get the full timestamp format; a mix of dates and times fails both
  // checks and cannot be detected.
  if (allDates) return anyFraction ? "yyyy-mm-dd hh:nn:ss.ffffff" : "yyyy-mm-dd hh:nn:ss";
  if (allTimes) return "hh:nn:ss";
  return kCannotDetect;
}

std::string TIsoDateFormatParser::ConvertDateText(const std::string& text, const std::string& format) {
  std::string v = Trim(text);
  if (IsIsoDateTime(v)) {
    // Only the separator is normalised, so "yyyy-mm-ddThh:nn" becomes "yyyy-mm-dd hh:nn"; the
    // format argument is not consulted.
    if (v.size() > 10 && v[10] == 'T') v[10] = ' ';
    return v;
  }
  if (IsIsoTime(v)) return v;
  throw EInputError("\"" + text + "\" is not a date in the form yyyy-mm-dd hh:nn:ss");
}

std::string TPlainNumberParser::DetectFormat(const std::string& text) {
  std::string v = Trim(text);
  if (IsStrictNumber(v)) return "plain";
  // A grouped text such as "1,234.50" is a number only once its commas are removed, so it gets the
  // "thousands" notation, and ConvertNumber strips them again.
  if (IsStrictNumber(ReplaceAll(v, ",", ""))) return "thousands";
  return {};
}

std::string TPlainNumberParser::ConvertNumber(const std::string& text, const std::string& format) {
  std::string v = Trim(text);
  if (format == "thousands") v = ReplaceAll(v, ",", "");
  if (!IsStrictNumber(v)) throw EInputError("\"" + text + "\" is not a number");
  return v;
}

std::unique_ptr<TDateFormatParserIntf> CreateDateFormatParser(const std::string& kind) {
  // An empty kind asks for the generic engine parser; when the registry lacks the name, the ISO
  // fallback serves.
  std::string name = kind.empty() ? "UDateFormatParser.TDateFormatParser" : DBKindClassName(kind, "DateFormatParser");
  if (TRttiUtil::IsRegistered(name)) return TRttiUtil::CreateObjectByName<TDateFormatParserIntf>(name);
  return std::make_unique<TIsoDateFormatParser>();
}

std::unique_ptr<TNumberParserIntf> CreateNumberParser() {
  const std::string name = "UNumberParser.TNumberParser";
  if (TRttiUtil::IsRegistered(name)) return TRttiUtil::CreateObjectByName<TNumberParserIntf>(name);
  return std::make_unique<TPlainNumberParser>();
}

}  // namespace velmora
