#pragma once
//! Delimited text: one line per row, values between quote characters.
//!
//! A NULL value is written as an empty field without quotes, so that it stays
//! apart from an empty text (written as two quote characters); binary values
//! are written as upper-case hexadecimal.
//!
//! Not thread-safe.

#include <string>

#include "engine/writers/FileWriter.h"

namespace velmora {

class TTxtWriter : public TFlatFileWriter {
 public:
  void SetDelimiter(const std::string& delimiter) { Delimiter_ = delimiter; }
  void SetQuoteChar(char quote) { QuoteChar_ = quote; }
  void SetWriteHeader(bool on) { WriteHeader_ = on; }
  void SetTrailingDelimiter(bool on) { TrailingDelimiter_ = on; }
  void SetQuoteAll(bool on) { QuoteAll_ = on; }
  void SetFlattenLineBreaks(bool on) { FlattenLineBreaks_ = on; }

  //! Opens the file (see TFlatFileWriter) and writes the header line when asked.
  void BeforeWork() override;
  void BeginRecord() override;
  using TDataWriter::SetValue;
  void SetValue(int i, const TDataValue& value) override;
  //! Writes the row and CR LF. Throws Exception on a write error.
  void Write() override;

 private:
  std::string RowText_;
  std::string Delimiter_ = ",";
  char QuoteChar_ = '"';
  bool WriteHeader_ = false;
  bool TrailingDelimiter_ = false;
  bool QuoteAll_ = true;
  bool FlattenLineBreaks_ = true;
  int ColumnCount() const { return static_cast<int>(FieldNames_.size()); }
  void AppendField(int i, std::string_view text, bool quoted);
};

}  // namespace velmora
