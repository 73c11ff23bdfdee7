/*
 * Holds the target table structure without owning it and passes it to the statement builder this
 * writer owns; the field-name and sample calls quietly do nothing until a structure is set.
 */
#include "engine/writers/DBWriter.h"

#include "schema/SqlCreator.h"
#include "schema/TableStruct.h"

namespace velmora {

TDBWriter::TDBWriter() : SqlCreator_(std::make_unique<TSqlCreator>()) {}
TDBWriter::~TDBWriter() = default;

void TDBWriter::SetTableStruct(TDBTableStruct& tableStruct) {
  TableStruct_ = &tableStruct;
  SqlCreator_->SetTableStruct(tableStruct);
}

std::vector<std::string> TDBWriter::GetFieldNames() {
  return TableStruct_ ? TableStruct_->FieldNames : std::vector<std::string>{};
}

// With no structure no sample is requested, which matches ReadSourceSample skipping the call in
// that case.
bool TDBWriter::NeedReadSourceSample() { return TableStruct_ && TableStruct_->HasAutoDetectFormats(); }

void TDBWriter::ReadSourceSample(const TSampleRows& sample) {
  if (TableStruct_) TableStruct_->ReadSourceSample(sample);
}

}  // namespace velmora
