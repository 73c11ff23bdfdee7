/*
 * Maps each TFieldType value to its text name through one table indexed by the enum value, maps
 * names back by a linear search of the same table, and sorts types into date/time, number, binary
 * large object and text large object sets. FieldTypeName and FieldTypeFromName undo each other for
 * every value from 0 to kFieldTypeCount - 1.
 */
#include "base/FieldTypes.h"

namespace velmora {

namespace {
// Position i holds the name of enum value i. An entry added, removed or moved here without the
// same change in the enum shifts every later name.
const char* const kNames[kFieldTypeCount] = {
    "ftUnknown",    "ftString",      "ftSmallint",        "ftInteger",   "ftWord",          "ftBoolean",
    "ftFloat",      "ftCurrency",    "ftBCD",             "ftDate",      "ftTime",          "ftDateTime",
    "ftBytes",      "ftVarBytes",    "ftAutoInc",         "ftBlob",      "ftMemo",          "ftGraphic",
    "ftFmtMemo",    "ftParadoxOle",  "ftDBaseOle",        "ftTypedBinary", "ftCursor",      "ftFixedChar",
    "ftWideString", "ftLargeint",    "ftADT",             "ftArray",     "ftReference",     "ftDataSet",
    "ftOraBlob",    "ftOraClob",     "ftVariant",         "ftInterface", "ftIDispatch",     "ftGuid",
    "ftTimeStamp",  "ftFMTBcd",      "ftFixedWideChar",   "ftWideMemo",  "ftOraTimeStamp",  "ftOraInterval",
    "ftLongWord",   "ftShortint",    "ftByte",            "ftExtended",  "ftConnection",    "ftParams",
    "ftStream",     "ftTimeStampOffset", "ftObject",      "ftSingle"};
}  // namespace

const char* FieldTypeName(int type) {
  // Negative or too large values, such as -1 or 52, give kNames[0], "ftUnknown".
  return (type >= 0 && type < kFieldTypeCount) ? kNames[type] : kNames[0];
}

TFieldType FieldTypeFromName(const std::string& name) {
  // The match is exact and case-sensitive, so "ftstring" falls through to ftUnknown.
  for (int i = 0; i < kFieldTypeCount; ++i)
    if (name == kNames[i]) return static_cast<TFieldType>(i);
  return ftUnknown;
}

bool IsDateTimeType(TFieldType t) {
  return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp || t == ftTimeStampOffset;
}
bool IsNumberType(TFieldType t) {
  switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint: case ftShortint: return true;
    default: return false;
  }
}
bool IsBlobType(TFieldType t) { return t == ftVarBytes || t == ftBlob || t == ftGraphic || t == ftOraBlob; }
bool IsMemoType(TFieldType t) { return t == ftMemo || t == ftFmtMemo || t == ftOraClob || t == ftWideMemo; }

}  // namespace velmora
