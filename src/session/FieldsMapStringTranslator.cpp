/*
 * Encodes and decodes column-mapping texts. Each field is escaped so that ";" and "|" inside names
 * cannot split rows or fields. The translator walks the source model's columns and pairs each
 * chosen column with the destination entry at its position in the choice list. In the other
 * direction it rebuilds both models from a text.
 */
#include "session/FieldsMapStringTranslator.h"

#include <algorithm>

#include "base/Exception.h"

namespace velmora {

namespace {
// The escapes of a field, in the brace form the session files already use
// for line breaks. "{" itself is escaped, so an encoded field holds "{" only
// at the start of an escape and decoding is unambiguous.
constexpr const char* kEscapes[][2] = {{"{<lb>}", "{"}, {"{<sc>}", ";"}, {"{<bar>}", "|"}};
}  // namespace

std::string EscapeMapField(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Example: "a;b{c" becomes "a{<sc>}b{<lb>}c".
    if (c == '{')
      out += kEscapes[0][0];
    else if (c == ';')
      out += kEscapes[1][0];
    else if (c == '|')
      out += kEscapes[2][0];
    else
      out += c;
  }
  return out;
}

std::string UnescapeMapField(const std::string& text) {
  // A text without "{" holds no escape and is returned as it is.
  if (text.find('{') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == '{') {
      for (const auto& e : kEscapes) {
        // A "{" that starts no escape, as in "{x}", is copied through one character at a time.
        if (text.compare(i, std::char_traits<char>::length(e[0]), e[0]) == 0) {
          out += e[1];
          i += std::char_traits<char>::length(e[0]);
          matched = true;
          break;
        }
      }
    }
    if (!matched) out += text[i++];
  }
  return out;
}

std::string FieldMapRowsToText(const std::vector<TFieldMapRow>& rows) {
  std::vector<std::string> parts;
  for (const TFieldMapRow& row : rows) {
    parts.push_back(ini::FlagText(row.Included) + ";" + EscapeMapField(row.Source) + ";" +
                    EscapeMapField(row.Target) + ";" + EscapeMapField(row.Format) + ";" + ini::FlagText(row.Flag));
  }
  return Join(parts, "|");
}

std::vector<TFieldMapRow> FieldMapRowsFromText(const std::string& text) {
  std::vector<TFieldMapRow> rows;
  // A blank or whitespace-only text gives no rows rather than one malformed row.
  if (Trim(text).empty()) return rows;
  std::vector<std::string> parts = Split(text, "|");
  for (std::size_t n = 0; n < parts.size(); ++n) {
    std::vector<std::string> fields = Split(parts[n], ";");
    // Fields past the fifth are ignored. Fewer than three throw, with the row numbered from 1.
    if (fields.size() < 3) {
      throw EInputError("Invalid column mapping row " + std::to_string(n + 1) + " \"" + parts[n] +
                        "\": expected included;source column;target column[;format[;flag]]");
    }
    TFieldMapRow row;
    row.Included = ini::ParseFlag(fields[0]);
    row.Source = UnescapeMapField(fields[1]);
    row.Target = UnescapeMapField(fields[2]);
    if (fields.size() > 3) row.Format = UnescapeMapField(fields[3]);
    if (fields.size() > 4) row.Flag = ini::ParseFlag(fields[4]);
    rows.push_back(row);
  }
  return rows;
}

std::string TFieldsMapStringTranslator::ToMappingText() const {
  std::vector<TFieldMapRow> rows;
  const auto& chosen = Source_.SelectedColumnIndexes;
  for (std::size_t i = 0; i < Source_.OriginColumnNames.size(); ++i) {
    TFieldMapRow row;
    row.Source = Source_.OriginColumnNames[i];
    // A column absent from the chosen list is written as excluded, with empty target and format
    // and the flag false.
    auto at = std::find(chosen.begin(), chosen.end(), static_cast<int>(i));
    row.Included = at != chosen.end();
    if (row.Included) {
      // Target entries are added in choice order, so the entry of column i
      // sits at the position of i among the chosen columns.
      int k = static_cast<int>(at - chosen.begin());
      // With chosen indexes [3,1], column 1 reads entry 1 and column 3 reads entry 0.
      row.Target = Dest_.GetDestField(k);
      row.Format = Dest_.GetDateFormat(k);
      row.Flag = Dest_.IsFlagged(k);
    }
    rows.push_back(row);
  }
  return FieldMapRowsToText(rows);
}

void TFieldsMapStringTranslator::FromMappingText(const std::string& text) {
  std::vector<TFieldMapRow> rows = FieldMapRowsFromText(text);
  Source_.ClearSelection();
  Dest_.ClearFields();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TFieldMapRow& row = rows[i];
    if (!row.Included) continue;
    // Skipped rows still count, so a row's position stays its column index.
    Source_.ChooseColumn(static_cast<int>(i), row.Source);
    // NullIf is not part of the text, so the entries get an empty one.
    Dest_.AddDestItem({row.Target, row.Format, "", row.Flag});
  }
}

}  // namespace velmora
