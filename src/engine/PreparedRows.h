#pragma once
//! Rows a reader converted and encoded ahead, handed to a writer whole and
//! by reference (TDataReader::PreparedRow, TDataWriter::SetPreparedRow).

#include <memory>
#include <string_view>

#include "engine/DataValue.h"

namespace velmora {

//! Rows read ahead whose values all converted (TValuePreparer::Prepare) and
//! that were encoded (EncodeRow). A writer may keep a reference to such a row
//! instead of copying its values: the rows stay valid and unchanged for as
//! long as any reference to the object is held, also after the reader that
//! made them moved on or was closed. Read by one thread at a time.
class TPreparedRows {
 public:
  virtual ~TPreparedRows() = default;
  virtual int Columns() const = 0;
  //! Row r's value of column c as the converter writes it (the reader's FilteredValue).
  virtual TDataValue Written(int r, int c) const = 0;
  //! That value as the preparer converted it.
  virtual TDataValue Converted(int r, int c) const = 0;
  //! The row as the preparer encoded it (never empty).
  virtual std::string_view Encoding(int r) const = 0;
};

//! One row of a TPreparedRows, and the reference that keeps it.
struct TPreparedRow {
  std::shared_ptr<const TPreparedRows> Rows;
  int Row = -1;
};

}  // namespace velmora
