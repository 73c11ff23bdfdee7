#pragma once
//! The column-mapping text of one table and its translation to and from a
//! pair of models. A mapping text is one row per source column, joined by
//! "|"; a row is its fields joined by ";" (see EscapeMapField): included ("-1"/"0"), source
//! column, target column, format, flag ("-1"/"0"). Rows of three fields
//! (no format, flag false) and of four (flag false) are read too; booleans
//! read as "True"/"False" or an integer (non-zero true).

#include <string>
#include <vector>

#include "session/models/DestOptions.h"
#include "session/models/SourceOptions.h"

namespace velmora {

//! One row of a mapping: a source column and where it goes.
struct TFieldMapRow {
  bool Included = false;
  std::string Source;
  std::string Target;
  std::string Format;
  std::string NullIf;  // not part of the mapping text
  bool Flag = false;
  bool operator==(const TFieldMapRow&) const = default;
};

//! A name, target or format as a field of the mapping text: "{", ";" and
//! "|" become "{<lb>}", "{<sc>}" and "{<bar>}", so that a column named
//! "a;b" or "x|y" survives. Texts written before these escapes hold none of
//! them and read back unchanged.
std::string EscapeMapField(const std::string& text);
//! The reverse of EscapeMapField; any other "{" stays as it is.
std::string UnescapeMapField(const std::string& text);

//! The text of rows (fields escaped with EscapeMapField).
std::string FieldMapRowsToText(const std::vector<TFieldMapRow>& rows);
//! The rows of a text (an empty text has none). Throws EInputError
//! "Invalid column mapping row <n> \"<row>\": ..." for a row of fewer than
//! three fields.
std::vector<TFieldMapRow> FieldMapRowsFromText(const std::string& text);

//! Translates between a mapping text and a source/destination model pair;
//! owns neither model.
class TFieldsMapStringTranslator {
 public:
  TFieldsMapStringTranslator(TSourceOptions& source, TDestOptions& dest) : Source_(source), Dest_(dest) {}

  //! One row per source column (OriginColumnNames), in order; a chosen
  //! column carries the target entry that was added for it.
  std::string ToMappingText() const;
  //! Replaces the source's chosen columns and the destination's entries by
  //! the text's included rows (each row's position is its column index).
  //! Throws EInputError for a malformed text.
  void FromMappingText(const std::string& text);

 private:
  TSourceOptions& Source_;
  TDestOptions& Dest_;
};

}  // namespace velmora
