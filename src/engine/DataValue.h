#pragma once
//! The value that crosses reader -> converter -> writer, and a block of rows
//! that holds such values without an allocation per value.
//!
//! A value is one of three things: NULL, text (UTF-8) or bytes. A database
//! NULL stays NULL all the way to the writer (it is never turned into an
//! empty text), and binary data stays bytes (never hexadecimal text), so a
//! copy keeps exactly what the source held.
//!
//! TDataValue is a view: it does not own its characters. A value handed out by
//! a reader stays valid until the reader moves to another row; a value taken
//! from a TRowBlock stays valid until the block is cleared or grows. Whoever
//! keeps a value longer copies it (TRowBlock::Add does).
//!
//! Not thread-safe; one object per thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class TValueKind : std::uint8_t { Null, Text, Bytes };

//! A non-owning NULL / text / bytes value.
class TDataValue {
 public:
  //! The NULL value.
  constexpr TDataValue() = default;
  static constexpr TDataValue Null() { return TDataValue(); }
  static constexpr TDataValue Text(std::string_view text) { return TDataValue(TValueKind::Text, text); }
  static constexpr TDataValue Bytes(std::string_view bytes) { return TDataValue(TValueKind::Bytes, bytes); }

  TValueKind Kind() const { return Kind_; }
  bool IsNull() const { return Kind_ == TValueKind::Null; }
  bool IsText() const { return Kind_ == TValueKind::Text; }
  bool IsBytes() const { return Kind_ == TValueKind::Bytes; }
  //! The characters or bytes; empty for NULL.
  std::string_view Data() const { return Data_; }
  std::size_t Size() const { return Data_.size(); }

  //! The text a person reads: text as it is, bytes as upper-case hexadecimal
  //! (two digits per byte), NULL as the empty text. For messages, the
  //! bad-record file and SQL literals; never for writing data back.
  std::string DisplayText() const;

  //! Readers hand the same characters twice (a value and the value as it is
  //! written) for most values: those are equal without reading them.
  friend bool operator==(const TDataValue& a, const TDataValue& b) {
    return a.Kind_ == b.Kind_ && a.Data_.size() == b.Data_.size() &&
           (a.Data_.data() == b.Data_.data() || a.Data_ == b.Data_);
  }

 private:
  constexpr TDataValue(TValueKind kind, std::string_view data) : Kind_(kind), Data_(data) {}
  TValueKind Kind_ = TValueKind::Null;
  std::string_view Data_;
};

//! Rows of values in one character arena. Clear keeps the capacity, so a
//! reader or writer that reuses one block for every batch allocates only
//! while the block grows to its largest batch.
class TRowBlock {
 public:
  explicit TRowBlock(int columnCount = 0) : ColumnCount_(columnCount) {}

  //! Drops every row; the number of columns stays; memory is kept.
  void Clear();
  //! Drops every row and sets the number of columns.
  void Reset(int columnCount);

  int ColumnCount() const { return ColumnCount_; }
  int RowCount() const { return ColumnCount_ ? Rows_ : 0; }
  //! Characters held by all values (for callers that bound a batch by size).
  std::size_t ByteSize() const { return Arena_.size(); }

  //! Starts a new row whose values are all NULL; returns its index.
  int AddRow();
  //! Copies the value into column col of row row (a row added before).
  void Set(int row, int col, const TDataValue& value);
  //! Removes the last row (its characters stay in the arena until Clear).
  void DropLastRow() {
    if (Rows_ > 0) Cells_.resize(Cells_.size() - ColumnCount_), --Rows_;
  }
  //! Copies a whole row of another block (same column count) and returns its index.
  int AddRowFrom(const TRowBlock& other, int row);

  //! The value; valid until the block is cleared or another value is stored.
  TDataValue Value(int row, int col) const {
    const Cell& c = Cells_[static_cast<std::size_t>(row) * ColumnCount_ + col];
    return c.Kind == TValueKind::Null
               ? TDataValue()
               : (c.Kind == TValueKind::Text ? TDataValue::Text(View(c)) : TDataValue::Bytes(View(c)));
  }

 private:
  struct Cell {
    std::size_t Offset = 0;
    std::uint32_t Length = 0;
    TValueKind Kind = TValueKind::Null;
  };
  std::string_view View(const Cell& c) const { return std::string_view(Arena_.data() + c.Offset, c.Length); }
  int ColumnCount_;
  int Rows_ = 0;  // kept, not divided out of Cells_ at every look
  std::vector<Cell> Cells_;
  std::string Arena_;
};

}  // namespace velmora
