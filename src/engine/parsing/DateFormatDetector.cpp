/*
 * Names the layout of a date or time text by matching it against an ordered table of 88 regular
 * expressions and taking the first row that fits. The table is compiled once into TCompiledTable,
 * whose name, pattern and compiled vectors share row indices. An index from DetectIndex or
 * LayoutIndex therefore picks the same row in LayoutNames, LayoutPattern and LayoutMatches. Detect
 * first normalizes the text: it trims it, upper-cases it and removes one level of double, then
 * single, quotes. It then walks the rows in order and, as a last try, runs the three
 * spreadsheet-serial rows on the text as given. The static helpers let callers list, look up and
 * test layouts one by one.
 */
#include "engine/parsing/DateFormatDetector.h"

#include <memory>

#include "base/TextUtils.h"
#include "engine/parsing/RegexPattern.h"

namespace velmora {

namespace {

// One row of the table: the name Detect returns for the row, and the expression tried against the
// normalized value. Both are string literals with static storage, so plain pointers are enough.
struct TLayoutRow {
  const char* Name;
  // Expressions are written for upper-cased text. Letters such as T, Z, GMT, UTC and ISODATE match
  // only because NormalizeForDetect upper-cases the value. Month-name fields use a class of
  // non-digits, so their letter case does not matter.
  const char* Pattern;
};

// Detection order matters: the first row that matches names the layout.
// Among layouts a value fits in several ways the earlier row wins (with "/"
// month-first rows come first, with "-" day-first ones). The expressions are
// kept exactly as they have always been, quirks included: inside a character
// class "|" is a literal, row 26 uses an unescaped "." between the date
// fields, and row 74 reads its first field as the year although its name says
// day; stored session files name these layouts, so they must not drift.
const TLayoutRow kLayouts[] = {
    {"dd/mon/yyyy:hh24:mi:ss TZR",
     R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/([^\d\s\-\\]*)/(\d{4}):(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {"mon dd yyyy hh:miAM",
     R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])([^\d\s]*)$)re"},
    {"mm/dd/yyyy", R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})$)re"},
    {"yyyy.mm.dd", R"re(^(\d{4})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)re"},
    {"dd/mm/yyyy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})$)re"},
    {"dd.mm.yyyy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})$)re"},
    {"dd-mm-yyyy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{4})$)re"},
    {"dd mon yyyy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)re"},
    {"mon dd, yyyy", R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{4})$)re"},
    {"hh24:mi:ss", R"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"mon dd yyyy hh:mi:ss:fffAM",
     R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})([^\d\s]*)$)re"},
    {"mm-dd-yyyy", R"re(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{4})$)re"},
    {"yyyy/mm/dd", R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)re"},
    {"yyyymmdd", R"re(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)re"},
    {"yyyymmddhh24miss",
     R"re(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])(2[0-4]|1[0-9]|0?[0-9])([0-5]?[0-9])(0?[0-9]|[1-5][0-9])$)re"},
    {"dd mon yyyy hh24:mi:ss:fff",
     R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)re"},
    {"hh24:mi:ss:fff", R"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)re"},
    {"hh24:mi:ss AM", R"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},
    {"yyyy-mm-dd hh24:mi:ss",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"yyyy-mm-dd hh24:mi",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},
    {"yyyymmdd hh24:mi:ss",
     R"re(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"yyyy-mm-dd hh24:mi:ss.f",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d)$)re"},
    {"yyyy-mm-dd hh24:mi:ss.ff",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{2})$)re"},
    {"yyyy-mm-dd hh24:mi:ss.fff",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re"},
    {"yyyy-mm-ddThh24:mi:ss.fff",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re"},
    {"yyyy.mm.dd hh24:mi:ss.fff",
     R"re(^(\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re"},
    {"yyyy mm dd hh24:mi:ss",
     R"re(^(\d{4})\s+(1[0-2]|0?[0-9])\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"mm/dd/yy", R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})$)re"},
    {"yy.mm.dd", R"re(^(\d{2})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)re"},
    {"dd/mm/yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{2})$)re"},
    {"dd.mm.yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{2})$)re"},
    {"dd-mm-yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{2})$)re"},
    {"dd mon yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{2})$)re"},
    {"mon dd, yy", R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{2})$)re"},
    {"mm-dd-yy", R"re(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{2})$)re"},
    {"yy/mm/dd", R"re(^(\d{2})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)re"},
    {"yymmdd", R"re(^(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)re"},
    {"yyyymm", R"re(^(\d{4})(1[0-2]|0[0-9])$)re"},
    {"yyyy-mm", R"re(^(\d{4})-(1[0-2]|0[0-9])$)re"},
    {"mm/dd/yy hh:mi:ss AM",
     R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},
    {"yyyy-mm-dd", R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])$)re"},
    {"dd/mm/yyyy hh24:mi:ss",
     R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"mm.dd.yyyy hh24.mi.ss",
     R"re(^(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])$)re"},
    {"yyyy/mm/dd hh24:mi",
     R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},
    {"dd/mm/yyyy hh24:mi",
     R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},
    {"dd-mon-yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])-([^\d\s\-\\]*)-(\d{2})$)re"},
    {"yyyy/mm/dd AM hh:mi:ss",
     R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"yyyy-mm-dd AM hh:mi:ss",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])\.(\d{6})$)re"},
    {"yyyy-mm-dd hh24:mi:ss.ffffff",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)re"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})$)re"},
    {"yyyy-mm-dd hh24:mi:ss.fffffffff",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{9})$)re"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {"dy, dd mon yyyy", R"re(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)re"},
    {"dy, dd mon yyyy hh24:mi:ss TZR",
     R"re(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR",
     R"re(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(GMT)[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {"dy mon dd hh24:mi:ss TZR yyyy",
     R"re(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?\s+(\d{4})$)re"},
    {"ISODate", R"re(^ISODATE)re"},
    {"yyyy-mm-dd hh24:mi:ssTZR",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {"yyyy-mm-dd hh24:mi:ssZ",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)re"},
    {"yyyy-mm-ddThh24:mi:ssZ",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)re"},
    {"yyyy-mm-ddThh24:mi:ss.fffZ",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})Z$)re"},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})Z$)re"},
    {"yyyy-mm-ddThh24:mi:ss.ffffff",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)re"},
    {"yyyy-mm-ddThh24:mi:ss",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"yyyy-mm-ddThh24:mi:ssTZR",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {"dd.mm.yyyy.", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.$)re"},
    {"dd.mm.yyyy. hh24:mi:ss",
     R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"dd.mm.yyyy hh24:mi:ss",
     R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"yyyy/mm/dd hh24:mi:ss",
     R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"mm/dd/yy hh24:mi:ss",
     R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"dd-mm-yy hh24:mi",
     R"re(^(\d{2})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},
    {"mm/dd/yyyy hh:mi:ss AM",
     R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},
    {"dd/mm/yyyy hh:mi:ss AM",
     R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},
    {"mm/dd/yy hh:mi AM",
     R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])\s+([^\d\s]*)$)re"},
    {"dd/mm/yyyy hh24.mi",
     R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])$)re"},
    {"yyyy_mm_dd_hh24:mi:ss",
     R"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])_(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"yyyy_mm_dd hh24:mi:ss",
     R"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"yyyy_mm_dd hh24_mi_ss",
     R"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9])_([0-5]?[0-9])_(0?[0-9]|[1-5][0-9])$)re"},
    {"yyyy:mm:dd", R"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])$)re"},
    {"yyyy:mm:dd hh24:mi:ss",
     R"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {"yyyy:mm:dd hh24:mi:ssTZR",
     R"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {"yyyy-mm-dd hh24:mi:ss UTC",
     R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(UTC)$)re"},
    {"Excel Time", R"re(^0\.(\d*)$)re"},
    {"Excel Date", R"re(^(\d{1,5})$)re"},
    {"Excel DateTime", R"re(^(\d{1,5})\.(\d*)$)re"},
};

// The row count is taken from the array itself, so every loop below stops at the last row.
constexpr std::size_t kLayoutCount = sizeof kLayouts / sizeof kLayouts[0];
// Adding or removing a row fails to compile. Row positions are the indices DetectIndex,
// LayoutIndex, LayoutPattern and LayoutMatches work with, and the header states 88 entries.
static_assert(kLayoutCount == 88, "the layout table has 88 rows");

// Holds the table as three parallel vectors indexed by row. It also keeps the row numbers of the
// three spreadsheet layouts, found by name so that DetectIndex does not depend on where they
// stand.
struct TCompiledTable {
  std::vector<std::string> Names;
  std::vector<std::string> Patterns;
  // One compiled pattern per row, each built from the same literal that Patterns holds.
  std::vector<std::unique_ptr<TRegexPattern>> Compiled;
  int ExcelDateTime = -1, ExcelDate = -1, ExcelTime = -1;

  // Compiles every row once, in table order. This is the whole cost of the first Table call.
  TCompiledTable() {
    for (std::size_t i = 0; i < kLayoutCount; ++i) {
      Names.emplace_back(kLayouts[i].Name);
      Patterns.emplace_back(kLayouts[i].Pattern);
      Compiled.push_back(std::make_unique<TRegexPattern>(kLayouts[i].Pattern));
      // Each name is compared with all three spreadsheet names; at most one matches per row, and
      // the other indices keep their value.
      if (Names.back() == "Excel DateTime") ExcelDateTime = static_cast<int>(i);
      if (Names.back() == "Excel Date") ExcelDate = static_cast<int>(i);
      if (Names.back() == "Excel Time") ExcelTime = static_cast<int>(i);
    }
  }
};

// Compiled once per process; C++ guarantees thread-safe initialisation.
const TCompiledTable& Table() {
  // Every member below goes through this object, so whichever is called first pays for compiling
  // all 88 expressions.
  static const TCompiledTable table;
  return table;
}

// One enclosing pair of the quote is removed and doubled quotes inside undone;
// a text not enclosed on both ends is left alone.
std::string StripEnclosingQuotes(std::string text, char quote) {
  // The size test matters: a lone quote would otherwise count as enclosed on both ends, and size()
  // - 2 would wrap around. Examples with a double quote: "2021-01-05" gives 2021-01-05, "a""b"
  // gives a"b, and "abc stays unchanged.
  if (text.size() < 2 || text.front() != quote || text.back() != quote) return text;
  std::string inner = text.substr(1, text.size() - 2);
  // A two-character, NUL-terminated text of the quote, the doubled form undone by ReplaceAll.
  const char doubled[3] = {quote, quote, 0};
  return ReplaceAll(inner, doubled, std::string(1, quote));
}

}  // namespace

// Trims first, so surrounding spaces do not hide the quotes. Upper-casing makes the value fit the
// table's upper-case letters.
std::string TDateFormatDetector::NormalizeForDetect(std::string_view value) {
  std::string v = UpperCase(Trim(value));
  // Double quotes are stripped before single ones. So "'x'" goes to 'x' and then to x, while '"x"'
  // keeps its double quotes.
  v = StripEnclosingQuotes(std::move(v), '"');
  v = StripEnclosingQuotes(std::move(v), '\'');
  return v;
}

// Rows are tried in table order, and the first hit wins. 05/02/2024 fits mm/dd/yyyy before
// dd/mm/yyyy is reached. 25/03/2024 fails mm/dd/yyyy and lands on dd/mm/yyyy. 12345 ends at Excel
// Date. 0.5 ends at Excel Time, which stands before Excel DateTime.
int TDateFormatDetector::DetectIndex(std::string_view value) const {
  const TCompiledTable& t = Table();
  const std::string norm = NormalizeForDetect(value);
  // Matching uses the normalized text, so ' 2024-01-05 ' and isodate("...") are found as well. The
  // ISODate row is anchored only at the start, so any value beginning with ISODATE takes it.
  for (std::size_t i = 0; i < kLayoutCount; ++i)
    if (t.Compiled[i]->Matches(norm)) return static_cast<int>(i);
  // The spreadsheet layouts once more on the raw text, in this order.
  for (int i : {t.ExcelDateTime, t.ExcelDate, t.ExcelTime})
    if (t.Compiled[static_cast<std::size_t>(i)]->Matches(value)) return i;
  // No row fit either way.
  return -1;
}

// Maps -1 to the kCannotDetect text; any other index gives that row's name.
std::string TDateFormatDetector::Detect(std::string_view value) const {
  int i = DetectIndex(value);
  return i < 0 ? std::string(kCannotDetect) : Table().Names[static_cast<std::size_t>(i)];
}

// Names in table order; the vector lives for the rest of the process, so the reference stays
// valid.
const std::vector<std::string>& TDateFormatDetector::LayoutNames() { return Table().Names; }

// at() throws std::out_of_range for an index of 88 or more.
const std::string& TDateFormatDetector::LayoutPattern(std::size_t i) { return Table().Patterns.at(i); }

// A linear search with exact, case-sensitive comparison: ISODate is found, isodate gives -1.
int TDateFormatDetector::LayoutIndex(std::string_view name) {
  const auto& names = Table().Names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// No normalization is applied: a text with a lower-case t between date and time fails the T rows,
// although Detect would accept it. at() throws for an index of 88 or more.
bool TDateFormatDetector::LayoutMatches(std::size_t i, std::string_view text) {
  return Table().Compiled.at(i)->Matches(text);
}

}  // namespace velmora
