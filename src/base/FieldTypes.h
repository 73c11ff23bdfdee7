#pragma once
//! The platform field types (52 values in fixed order; their numbers appear in
//! stored texts) and the four classes over them.

#include <cstdint>
#include <string>

namespace velmora {

enum TFieldType : std::uint8_t {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
  ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
  ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet,
  ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar,
  ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended, ftConnection, ftParams,
  ftStream, ftTimeStampOffset, ftObject, ftSingle
};
constexpr int kFieldTypeCount = 52;

//! "ftUnknown" .. "ftSingle"; "ftUnknown" for a value out of range.
const char* FieldTypeName(int type);
//! The type of a name ("ftString"); ftUnknown when the name is not one.
TFieldType FieldTypeFromName(const std::string& name);

//! {ftDate, ftTime, ftDateTime, ftTimeStamp, ftTimeStampOffset}
bool IsDateTimeType(TFieldType t);
//! {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc, ftLargeint, ftShortint}
bool IsNumberType(TFieldType t);
//! {ftVarBytes, ftBlob, ftGraphic, ftOraBlob}
bool IsBlobType(TFieldType t);
//! {ftMemo, ftFmtMemo, ftOraClob, ftWideMemo}
bool IsMemoType(TFieldType t);
//! Binary or text large object.
inline bool IsLobType(TFieldType t) { return IsBlobType(t) || IsMemoType(t); }

}  // namespace velmora
