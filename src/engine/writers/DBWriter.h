#pragma once
//! A row sink that is a database table: the target structure and its
//! statement builder.

#include <memory>

#include "engine/writers/DataWriter.h"

namespace velmora {

class TDBTableStruct;
class TSqlCreator;

class TDBWriter : public TDataWriter {
 public:
  TDBWriter();
  ~TDBWriter() override;
  //! The target structure (not owned); also given to the statement builder.
  void SetTableStruct(TDBTableStruct& tableStruct);
  TDBTableStruct* TableStruct() const { return TableStruct_; }
  TSqlCreator& SqlCreator() { return *SqlCreator_; }

  //! The structure's column names (empty without a structure).
  std::vector<std::string> GetFieldNames() override;
  bool NeedInitBySourceTableStruct() override { return false; }
  //! True when some column's date format is "auto detect".
  bool NeedReadSourceSample() override;
  //! Replaces every "auto detect" format by the one detected from the sample.
  //! Throws Exception "TTableStruct.ReadSourceSample, FieldName: ..." when a
  //! column lies beyond the sample.
  void ReadSourceSample(const TSampleRows& sample) override;

 protected:
  TDBTableStruct* TableStruct_ = nullptr;
  std::unique_ptr<TSqlCreator> SqlCreator_;
};

}  // namespace velmora
