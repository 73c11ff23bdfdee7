/*
 * Renders bytes as hexadecimal and implements the row operations that copy values into a
 * TRowBlock's single arena.
 */
#include "engine/DataValue.h"

#include <limits>

#include "base/Exception.h"

namespace velmora {

std::string TDataValue::DisplayText() const {
  if (Kind_ != TValueKind::Bytes) return std::string(Data_);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.resize(Data_.size() * 2);
  for (std::size_t i = 0; i < Data_.size(); ++i) {
    auto b = static_cast<unsigned char>(Data_[i]);
    // High nibble first: byte 0x3A gives kDigits[3] then kDigits[10], so "3A".
    out[2 * i] = kDigits[b >> 4];
    out[2 * i + 1] = kDigits[b & 15];
  }
  return out;
}

void TRowBlock::Clear() {
  Rows_ = 0;
  Cells_.clear();
  Arena_.clear();
}

void TRowBlock::Reset(int columnCount) {
  Clear();
  ColumnCount_ = columnCount;
}

int TRowBlock::AddRow() {
  Cells_.resize(Cells_.size() + ColumnCount_);
  return Rows_++;
}

void TRowBlock::Set(int row, int col, const TDataValue& value) {
  if (value.Size() > std::numeric_limits<std::uint32_t>::max())
    throw Exception("A value of " + std::to_string(value.Size()) + " bytes is larger than 4 GB");
  // Each Set appends to the arena and records offset and length; a value stored in the same cell
  // before stays in the arena, unused, until Clear.
  Cell& c = Cells_[static_cast<std::size_t>(row) * ColumnCount_ + col];
  c.Kind = value.Kind();
  c.Offset = Arena_.size();
  c.Length = static_cast<std::uint32_t>(value.Size());
  Arena_.append(value.Data());
}

int TRowBlock::AddRowFrom(const TRowBlock& other, int row) {
  int r = AddRow();
  for (int c = 0; c < ColumnCount_; ++c) Set(r, c, other.Value(row, c));
  return r;
}

}  // namespace velmora
