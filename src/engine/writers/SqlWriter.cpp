#include "engine/writers/SqlWriter.h"

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/DBHelper.h"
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
  // Numbers and bytes are checked and converted as a database run binds
  // them, so that the script holds what such a run would have written and a
  // value that run refuses fails its row here (into the bad-record file).
  Columns_.clear();
  for (const std::string& name : TableStruct_->FieldNames) {
    TColumnBinding c;
    c.Name = name;
    c.Type = TableStruct_->FieldTypes.empty() ? ftUnknown : TableStruct_->FieldType(name);
    c.NullText = TableStruct_->NullValues.Value(name);
    Columns_.push_back(std::move(c));
  }
  Hooks_.ParseNumber = NumberParserOf(*SqlCreator_);
}

void TSqlWriter::BeginRecord() { RowText_ = StatementTemplate_; }

void TSqlWriter::SetValue(int i, const TDataValue& value) {
  const auto index = static_cast<std::size_t>(i);
  const TColumnBinding* column = index < Columns_.size() ? &Columns_[index] : nullptr;
  const bool number = column && (IsIntegerType(column->Type) || IsDecimalType(column->Type));
  if (column && (number || value.IsBytes())) {
    TBoundValue bound = Binder_.Convert(i, *column, value, Hooks_);
    if (!bound.Ok) throw EInputError("Column " + column->Name + ": " + bound.Reason);
    std::string literal;
    if (bound.Value.IsNull())
      literal = "null";
    else if (bound.Value.IsBytes())
      literal = SqlCreator_->Helper().BinaryLiteral(bound.Value.Data());
    else if (number)
      literal.assign(bound.Value.Data());  // a plain number: the binder checked it
    if (!literal.empty()) {
      RowText_ = SqlCreator_->InlineLiteral(RowText_, index, literal);
      return;
    }
    // Bytes for a text column: their hexadecimal text, quoted as any text.
    RowText_ = SqlCreator_->InlineValue(RowText_, index, std::string(bound.Value.Data()));
    return;
  }
  std::string text = value.IsNull() ? std::string("null") : value.DisplayText();
  RowText_ = SqlCreator_->InlineValue(RowText_, index, text);
}

void TSqlWriter::Write() { WriteText(RowText_); }

}  // namespace velmora
