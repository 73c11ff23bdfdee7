#include "engine/writers/SqlWriter.h"

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "schema/SqlCreator.h"
#include "schema/TableStruct.h"

namespace velmora {

TSqlWriter::TSqlWriter() : SqlCreator_(std::make_unique<TSqlCreator>()) {}
TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTableStruct(TDBTableStruct& tableStruct) {
  TableStruct_ = &tableStruct;
  SqlCreator_->SetTableStruct(tableStruct);
  FieldNames_ = tableStruct.FieldNames;
}

void TSqlWriter::InitBySourceTableStruct(TTableStruct& source) {
  TFileWriter::InitBySourceTableStruct(source);
  SqlCreator_->SetFieldTypes(FieldTypes_);
}

void TSqlWriter::ReadSourceSample(const TSampleRows& sample) { SqlCreator_->ReadSourceSample(sample); }

void TSqlWriter::BeforeWork() {
  if (!TableStruct_) throw Exception("TSqlWriter has no target table");
  OpenFile();
  if (LowerCase(TableStruct_->WriteMode) == "replace") WriteText(SqlCreator_->GetDeleteSQL() + ";\r\n");
  StatementTemplate_ = SqlCreator_->GetWriteSQL() + ";\r\n";
}

void TSqlWriter::BeginRecord() { RowText_ = StatementTemplate_; }

void TSqlWriter::SetValue(int i, const TDataValue& value) {
  std::string text = value.IsNull() ? std::string("null") : value.DisplayText();
  RowText_ = SqlCreator_->InlineValue(RowText_, static_cast<std::size_t>(i), text);
}

void TSqlWriter::Write() { WriteText(RowText_); }

}  // namespace velmora
