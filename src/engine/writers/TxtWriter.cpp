/*
 * Builds each row as one text line in RowText_, one field at a time through AppendField, and
 * writes it with CR LF; BeforeWork can first write the column names, always quoted.
 */
#include "engine/writers/TxtWriter.h"

namespace velmora {

void TTxtWriter::BeforeWork() {
  OpenFile();
  if (!WriteHeader_) return;
  RowText_.clear();
  for (int i = 0; i < ColumnCount(); ++i) AppendField(i, FieldNames_[i], true);
  RowText_ += "\r\n";
  WriteText(RowText_);
}

void TTxtWriter::BeginRecord() { RowText_.clear(); }

void TTxtWriter::AppendField(int i, std::string_view text, bool quoted) {
  if (quoted) RowText_ += QuoteChar_;
  for (char c : text) {
    // Only a double quote is escaped, by doubling it; any other quote character is written as it
    // is.
    if (c == QuoteChar_ && QuoteChar_ == '"') {
      RowText_ += "\"\"";
    } else if (FlattenLineBreaks_ && c == '\r') {
      RowText_ += ' ';
    } else if (FlattenLineBreaks_ && c == '\n') {
      // dropped: the row must stay on one line
    } else {
      RowText_ += c;
    }
  }
  if (quoted) RowText_ += QuoteChar_;
  // With three columns, fields 0 and 1 always get a delimiter, and field 2 gets one only when
  // TrailingDelimiter_ is set.
  if (i < ColumnCount() - 1 || TrailingDelimiter_) RowText_ += Delimiter_;
}

void TTxtWriter::SetValue(int i, const TDataValue& value) {
  bool quoted = true;
  if (value.IsNull()) {
    quoted = false;
  } else if (!QuoteAll_ && i < static_cast<int>(TypeFieldNames_.size())) {
    auto it = FieldTypes_.find(TypeFieldNames_[i]);
    // Without QuoteAll_, only columns whose type is a number are left unquoted; a column of
    // unknown type stays quoted.
    quoted = !(it != FieldTypes_.end() && IsNumberType(it->second));
  }
  if (value.IsBytes())
    AppendField(i, value.DisplayText(), quoted);
  else
    AppendField(i, value.Data(), quoted);
}

void TTxtWriter::Write() {
  RowText_ += "\r\n";
  WriteText(RowText_);
}

}  // namespace velmora
