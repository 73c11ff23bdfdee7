/*
 * Column subsets map each visible index through ColumnMap to the inner reader; row windows skip
 * leading rows inside HasNext and cap both position and count at LoadRows.
 */
#include "engine/readers/FilterDataReader.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/TextUtils.h"

namespace velmora {

// An index outside ColumnMap or an entry that does not parse gives -1, which callers turn into an
// empty name or a NULL value.
int TPartColumnDataReader::InnerIndex(int i) const {
  long long v = -1;
  if (i < 0 || i >= static_cast<int>(ColumnMap.size()) || !TryParseInteger(ColumnMap[i], v)) return -1;
  return static_cast<int>(v);
}

std::string TPartColumnDataReader::GetFieldName(int i) {
  int k = InnerIndex(i);
  return k < 0 ? std::string() : Inner->GetFieldName(k);
}

TDataValue TPartColumnDataReader::GetValue(int i) {
  int k = InnerIndex(i);
  return k < 0 ? TDataValue() : Inner->GetValue(k);
}

TDataValue TPartColumnDataReader::FilteredValue(int i) {
  int k = InnerIndex(i);
  return k < 0 ? TDataValue() : Inner->FilteredValue(k);
}

bool TPartRowDataReader::HasNext() {
  // With FirstRow 3, inner rows 1 and 2 are read and dropped here.
  while (Inner->GetRecordIndex() < FirstRow) {
    if (!Inner->HasNext()) {
      // A source that ends with rows seen but not enough to skip throws; one that ends with none
      // read just ends.
      const std::int64_t read = Inner->GetRecordIndex() - 1;
      if (read > 0) throw Exception(SkipRowsError(FirstRow - 1, read));
      return false;
    }
    Inner->Next();
  }
  // With FirstRow 3 and LoadRows 2, inner row 5 is window row 3 and stops the window.
  if (GetRecordIndex() > LoadRows) return false;
  return Inner->HasNext();
}

std::string SkipRowsError(std::int64_t skip, std::int64_t total) {
  return "Error: Skip rows (" + std::to_string(skip) + ") >= Total rows (" + std::to_string(total) + ")";
}

std::int64_t TPartRowDataReader::GetRecordCount() {
  std::int64_t inner = Inner->GetRecordCount();
  if (inner < 0 || Inner->IgnoreRecordCount()) return std::max<std::int64_t>(LoadRows, 0);
  // Inner 10, FirstRow 4, LoadRows 5 gives min(7, 5) = 5; FirstRow 12 gives -1, raised to 0.
  return std::max<std::int64_t>(std::min(inner - (FirstRow - 1), LoadRows), 0);
}

TPartColumnDataReader* TPartColumnDataReaderAdapter::Make(TDataReader* inner, std::vector<std::string> columnMap) {
  Last_ = std::make_unique<TPartColumnDataReader>(inner);
  Last_->ColumnMap = std::move(columnMap);
  return Last_.get();
}

}  // namespace velmora
