#include "schema/DateFormatParserIntf.h"

#include <regex>

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/DBUtils.h"
#include "schema/SchemaText.h"

namespace velmora {

using namespace schema;

namespace {

const std::regex& IsoDateTime() {
  static const std::regex re(R"(^\d{4}-\d{2}-\d{2}([ T]\d{2}:\d{2}(:\d{2}(\.\d{1,9})?)?)?$)");
  return re;
}
const std::regex& IsoTime() {
  static const std::regex re(R"(^\d{2}:\d{2}(:\d{2}(\.\d{1,9})?)?$)");
  return re;
}

}  // namespace

std::string TIsoDateFormatParser::DetectColumnFormat(const TSampleRows& rows, std::size_t column) {
  bool any = false, allDates = true, allTimes = true, anyFraction = false;
  for (const auto& row : rows) {
    if (column >= row.size()) continue;
    std::string v = Trim(row[column]);
    if (IsEmptyValueMark(v) || IsNullText(v)) continue;
    any = true;
    if (!std::regex_match(v, IsoDateTime())) allDates = false;
    if (!std::regex_match(v, IsoTime())) allTimes = false;
    if (Contains(v, ".")) anyFraction = true;
  }
  if (!any) return kCannotDetect;
  if (allDates) return anyFraction ? "yyyy-mm-dd hh:nn:ss.ffffff" : "yyyy-mm-dd hh:nn:ss";
  if (allTimes) return "hh:nn:ss";
  return kCannotDetect;
}

std::string TIsoDateFormatParser::ConvertDateText(const std::string& text, const std::string& format) {
  std::string v = Trim(text);
  if (std::regex_match(v, IsoDateTime())) {
    if (v.size() > 10 && v[10] == 'T') v[10] = ' ';
    return v;
  }
  if (std::regex_match(v, IsoTime())) return v;
  throw EInputError("\"" + text + "\" is not a date in the form yyyy-mm-dd hh:nn:ss");
}

std::string TPlainNumberParser::DetectFormat(const std::string& text) {
  std::string v = Trim(text);
  if (IsStrictNumber(v)) return "plain";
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
