#pragma once
//! Turns a received value into the value a target column takes, before it is
//! bound: NULL markers to NULL, numbers to exact number text, booleans to
//! "1"/"0", dates through the column's format, bytes kept as bytes.
//!
//! Nothing loses precision or meaning on the way: integers and decimals stay
//! exact text (never a double), a boolean that is not one of the boolean
//! words fails, a text longer than the column fails instead of being cut.
//! Failures are returned (Try form), since bad values are expected data.
//!
//! Pure apart from the hooks; one thread.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/FieldTypes.h"
#include "engine/DataValue.h"

namespace velmora {

//! The column types the binder takes numbers for as integers, as decimals,
//! and bytes for.
bool IsIntegerType(TFieldType t);
bool IsDecimalType(TFieldType t);
bool IsBinaryType(TFieldType t);

//! One target column as the writer binds it.
struct TColumnBinding {
  std::string Name;
  TFieldType Type = ftString;
  //! Characters (text) or bytes (binary) the column holds; 0 when unbounded or unknown.
  std::size_t Size = 0;
  //! Digits after the decimal point (decimals), fraction digits (times).
  int Scale = 0;
  //! A text that stands for NULL in this column (compared in upper case); empty: none.
  std::string NullText;
  //! Whether an over-long text is refused here (kinds whose driver or server
  //! could cut it silently) rather than left to the server.
  bool CheckLength = false;
  //! Fraction digits a date-time column keeps where the server would round or
  //! cut the others silently: a value whose digits beyond it are not all zero
  //! fails. -1: not checked here.
  int FractionLimit = -1;
  //! A key column of an update or upsert: a value that comes out NULL fails
  //! its row, as no row can be matched by a NULL key (an upsert would insert
  //! the row again on every run).
  bool IsKey = false;
};

//! Optional conversions of the table's statement builder: a number text in
//! the column's notation to plain SQL notation, and a date text by the
//! column's format to "yyyy-mm-dd hh:nn:ss[.fraction]". When the text does
//! not parse, each sets the reason and returns false; otherwise the result
//! is in out, a buffer kept from value to value.
struct TValueHooks {
  using TextHook = std::function<bool(int column, std::string_view text, std::string& out, std::string& reason)>;
  TextHook ParseNumber;
  TextHook FormatDate;
};

//! The converted value: its kind and characters (owned by the binder's scratch
//! buffer until the next call), or a failure reason.
struct TBoundValue {
  bool Ok = true;
  TDataValue Value;
  std::string Reason;
};

//! Converts a writer's values ahead of it, on the thread that reads the
//! source (see TDataReader::SetPreparer), so that the writer's thread only
//! stores and sends them. Prepare gives what the writer's SetValue would
//! make of the value: it is called from one thread at a time, row by row and
//! column by column in the order the converter sets them, and never while
//! the writer converts a value itself.
class TSqlCreator;
//! The number hook that parses by the SQL creator's per-column number
//! formats; a text it refuses fails with the creator's reason.
TValueHooks::TextHook NumberParserOf(TSqlCreator& creator);

class TValuePreparer {
 public:
  virtual ~TValuePreparer() = default;
  //! Columns that Prepare takes (0 to Columns() - 1).
  virtual int Columns() const = 0;
  //! The converted value; its characters are valid until the next call.
  virtual TBoundValue Prepare(int col, const TDataValue& value) = 0;
  //! Appends a row whose values all converted (the Columns() values Prepare
  //! gave, in order) as the writer will send it, and returns true; false
  //! (out unchanged) when the writer encodes the row itself when it sends it.
  virtual bool EncodeRow(const std::vector<TDataValue>& values, std::string& out) { return false; }
};

class TValueBinder {
 public:
  //! True for the texts that stand for NULL in any column: "null" and "(null)" (exact case).
  static bool IsNullMarker(std::string_view text) { return text == "null" || text == "(null)"; }
  //! The empty markers of number and date columns: "", "-", "--", "N/A" (any case).
  static bool IsEmptyMarker(std::string_view trimmed);
  //! The date texts that mean "no date": the empty markers, "null", and the zero dates.
  static bool IsNullDate(std::string_view trimmed);
  //! A plain decimal number: optional sign, digits, optional fraction, optional exponent.
  static bool IsPlainNumber(std::string_view text);

  //! Converts value for column col (binding b). The returned view is valid until the next call.
  TBoundValue Convert(int col, const TColumnBinding& b, const TDataValue& value, const TValueHooks& hooks);

 private:
  TBoundValue ConvertValue(int col, const TColumnBinding& b, const TDataValue& value, const TValueHooks& hooks);
  std::string Scratch_;
  std::string Number_;
};

}  // namespace velmora
