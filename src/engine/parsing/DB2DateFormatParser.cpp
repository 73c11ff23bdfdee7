/*
 * Spells date formats the way DB2's TIMESTAMP_FORMAT reads them, and runs the clean-up steps DB2
 * values need before they are sent.
 */
#include "engine/parsing/DB2DateFormatParser.h"

#include "base/TextUtils.h"

namespace velmora {

std::string TDB2DateFormatParser::TranslateFormat(std::string_view format) const {
  std::string f(format);
  // Runs go longest first, and the replacement uses upper-case FF. So "ffffff" becomes FF6, and no
  // shorter pass matches it again.
  for (int n = 12; n >= 1; --n)
    f = ReplaceAll(f, std::string(static_cast<std::size_t>(n), 'f'), "FF" + std::to_string(n));
  return UpperCase(f);
}

std::string TDB2DateFormatParser::GetSqlFormat(std::string_view format) const {
  std::string f = ToKindFormatOf(format);
  if (f == "EXCEL DATETIME") {
    f = "YYYY-MM-DD HH24:MI:SS";
  } else if (f == "EXCEL DATE") {
    f = "YYYY-MM-DD";
  } else if (f == "EXCEL TIME") {
    f = "HH24:MI:SS";
  }
  // Zone and spreadsheet names go before the T replacement, because its first T could otherwise
  // fall inside TZR or DATETIME.
  f = ReplaceAll(f, " TZR", "");
  f = ReplaceAll(f, "TZR", "");
  std::size_t t = f.find('T');
  if (t != std::string::npos) f[t] = ' ';
  if (!f.empty() && f.back() == 'Z') f.pop_back();
  return f;
}

void TDB2DateFormatParser::Normalize() {
  StepAmPm();
  StepMonthNames();
  StepIsoDate();
  StepTimeZone();
  StepDateTimeT();
  StepTrailingZ();
}

}  // namespace velmora
