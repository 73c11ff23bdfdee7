#pragma once
//! Values in PostgreSQL's binary COPY form, for the column types whose binary
//! form is plain to write. The server reads binary input with much less work
//! than text (dates, timestamps and numbers above all), and bytea goes as it
//! is instead of as hexadecimal.
//!
//! A value is encoded only when its text is in the plain form that the
//! server's text input reads to exactly the value encoded here: "-12.50" for a
//! numeric, "2024-02-29 13:05:00.25" for a timestamp, "1.5e-07" for a double.
//! Any other spelling (blanks around it, a "+" sign, "Infinity", a time zone,
//! more than six fraction digits, a year before 1 or after 9999 ...) is not
//! encoded: the caller leaves it to the server's text input, so what is stored
//! never depends on which form was sent. The server still applies the
//! column's length, precision and scale to binary input as it does to text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/DataValue.h"

namespace velmora {

enum class TPgBinaryType : std::uint8_t {
  None,  // no binary form here: the table goes in text
  Bool,
  Bytea,
  Int2,
  Int4,
  Int8,
  Float4,
  Float8,
  Numeric,
  Text,  // text, varchar, bpchar
  Date,
  Time,
  Timestamp,
  Uuid,
};

//! The binary form for a column of the type with this OID; None when there
//! is none here (domains, arrays, time zones, user types ...).
TPgBinaryType PgBinaryTypeOf(unsigned typeOid);

//! Appends one field of a binary COPY row: its length as a 32-bit big-endian
//! integer, then its bytes (length -1 and nothing else for NULL). Returns
//! false, with nothing appended, when the value is not in a form encoded
//! here: bytes for a non-bytea column, text for bytea, or a text that is not
//! in the plain form of its type (see above).
bool AppendPgBinaryField(std::string& out, TPgBinaryType type, const TDataValue& value);
//! For a text or bytea field, whose bytes travel as they are: appends its
//! length alone and returns its bytes, for a caller that sends them from
//! where they lie (large objects). Nothing appended and nothing returned for
//! any other field: NULL, another type, the wrong kind of value for the
//! column, or more bytes than a field can hold.
std::optional<std::string_view> AppendPgRawFieldLength(std::string& out, TPgBinaryType type, const TDataValue& value);

}  // namespace velmora
