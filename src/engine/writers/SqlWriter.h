#pragma once
//! Saves the rows as an SQL script instead of running them: one statement per
//! row (the target's INSERT, UPDATE or upsert with every value written as a
//! literal by the statement builder), preceded by a DELETE of the table for a
//! replacing load. Encodings and the ".bak" copy as for every flat file.
//!
//! A NULL value is written as null; bytes as the target kind's binary
//! literal (X'..', 0x.., '\x..'::bytea). Values of number and binary columns
//! are checked and converted as a database run binds them (TValueBinder): a
//! value such a run refuses fails its row instead of reaching the script.
//!
//! One thread.

#include <memory>
#include <string>
#include <vector>

#include "engine/writers/FileWriter.h"
#include "engine/writers/ValueBinder.h"

namespace velmora {

class TDBTableStruct;
class TSqlCreator;

class TSqlWriter : public TFlatFileWriter {
 public:
  TSqlWriter();
  ~TSqlWriter() override;
  //! The target structure (not owned); its column names become FieldNames.
  void SetTableStruct(TDBTableStruct& tableStruct);
  TSqlCreator& SqlCreator() { return *SqlCreator_; }

  //! Opens the file; writes the DELETE for a "replace" load; builds the row
  //! statement. Throws Exception (file system, statement builder).
  void BeforeWork() override;
  void BeginRecord() override;
  //! Throws EInputError when a number, boolean or date does not parse (the
  //! row fails), naming the column as a database run does.
  void SetValue(int i, const TDataValue& value) override;
  //! Throws Exception on a write error.
  void Write() override;
  //! Takes the source's names and types; the statement builder gets the types.
  void InitBySourceTableStruct(TTableStruct& source) override;
  bool NeedReadSourceSample() override { return true; }
  void ReadSourceSample(const TSampleRows& sample) override;

 private:
  TDBTableStruct* TableStruct_ = nullptr;
  std::unique_ptr<TSqlCreator> SqlCreator_;
  std::string StatementTemplate_;
  std::string RowText_;
  std::vector<TColumnBinding> Columns_;
  TValueBinder Binder_;
  TValueHooks Hooks_;
};

}  // namespace velmora
