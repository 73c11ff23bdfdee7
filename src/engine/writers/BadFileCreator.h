#pragma once
//! The bad-record file: rows that failed while their values were set or while
//! they were written, kept as UTF-8 comma-separated text (with a byte-order
//! mark) so that the user can see and repair them.
//!
//! One file per source item, created at the first rejected row and deleted at
//! the end of the item when no row was rejected. The previous run's file is
//! kept beside it as the same name + ".bak". Each line holds the source row's
//! values in column order, each in double quotes (inner quotes doubled,
//! carriage returns as blanks, line feeds dropped); a NULL is an empty field
//! without quotes; bytes are upper-case hexadecimal.
//!
//! The file never stops a conversion, but a rejected row it cannot keep is
//! lost data: errors of creating, writing or closing it are logged at error
//! level ("Create bad file error: ", "Write bad file error: ", "Close bad file
//! error: "), the first is kept (WriteError) with the count of rows not kept,
//! and a file that failed is not deleted at the end. Each row is flushed to
//! the file as it is written, so that a failure is met at the row it hits.
//!
//! Owned by the convert item; the reader is not owned. One thread.

#include <cstdint>
#include <string>

#include "engine/DataValue.h"
#include "engine/writers/TxtWriter.h"

namespace velmora {

class TDataReader;

//! The folder "Velmora" under the user's documents folder, ending in "/";
//! nothing is created.
std::string BadFileFolderPath();
//! BadFileFolderPath, created when missing. Throws Exception when it cannot
//! be created.
std::string BadFileFolder();
//! The file name (without folder) of a source's bad-record file: the
//! lower-cased table name + "_bad.csv". The name is made safe as a single
//! file name: "/", "\", control characters and a leading "." become "_", and
//! it is cut to a length every file system takes. A query source (empty table
//! name) gets "query_" + 8 hexadecimal digits of a hash of its statement, so
//! that two queries do not overwrite each other's rejected rows.
std::string BadFileBaseName(const std::string& tableName, const std::string& querySql = {});

class TBadFileCreator {
 public:
  TBadFileCreator();
  //! Takes the opened reader: the file name, header flag and column names.
  void SetReader(TDataReader* reader);
  //! Starts an item: no row written yet.
  void StartCreate();
  //! Writes the reader's current row.
  void WriteRow();
  //! Writes a row as a writer received it (for failures reported after the
  //! reader has moved on, see TRowFailure).
  void WriteValues(const TRowBlock& values, int row);
  //! Closes the file; deletes it when no row was written. Never throws.
  void EndCreate();
  bool HasRows() const { return HasRows_; }
  //! The first failure of this item's file ("" when none), and how many
  //! rejected rows could not be kept in it.
  const std::string& WriteError() const { return Error_; }
  std::int64_t RowsNotKept() const { return RowsNotKept_; }
  const std::string& FileName() const { return FileName_; }

 private:
  TDataReader* Reader_ = nullptr;
  std::string FileName_;
  int ColumnCount_ = 0;
  bool IsOpen_ = false;
  bool HasRows_ = false;
  TTxtWriter Writer_;
  std::string Error_;
  std::int64_t RowsNotKept_ = 0;
  bool Failed_ = false;  // the file was begun and a write or close failed
  bool EnsureOpen();
  void Fail(const char* what, const std::exception& e);
};

}  // namespace velmora
