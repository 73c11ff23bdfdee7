#include "session/ConvertItem.h"

#include <cstdio>

#include "base/DBConvertGlobalStore.h"
#include "base/DBGlobalStore.h"
#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBObjectFactory.h"
#include "engine/readers/DBConvertObjectFactory.h"
#include "engine/writers/SqlWriter.h"
#include "engine/writers/UniDBWriter.h"
#include "schema/TableStruct.h"
#include "session/AutoColumnMap.h"
#include "session/ConvertSession.h"
#include "session/models/TableDestOptions.h"
#include "session/models/TableSourceOptions.h"

namespace velmora {

namespace {
void Step(const std::string& text, bool alsoCmdline = false) {
  TLog::Logger().Debug(text);
  if (alsoCmdline) TLog::GetLogger("cmdline").Debug(text);
}

// Puts the automatic column map of an item whose destination lists no
// target columns into the source's chosen columns and the destination's
// entries while the item is prepared, and takes it out again when the
// scope ends, so that a session saved after a run stores what it stored.
class TAutoColumnMapScope {
 public:
  TAutoColumnMapScope(TSourceOptions& source, TDestOptions& dest, TDataWriter* keptWriter)
      : Source_(source), Dest_(dest) {
    auto* table = dynamic_cast<TTableDestOptions*>(&dest);
    if (!table || !dest.DestFieldNames.empty() || !dest.NeedsData()) return;
    if (table->TableColumns().empty()) table->Refresh();
    if (table->TableColumns().empty()) return;  // no table to map to: the writer reports it
    std::vector<std::string> kept;
    if (keptWriter) kept = keptWriter->GetFieldNames();
    TAutoColumnMap map = MapColumnsAutomatically(source, *table, keptWriter ? &kept : nullptr);
    Indexes_ = source.SelectedColumnIndexes;
    Names_ = source.SelectedColumnNames;
    AllChosenFor_ = source.AllChosenFor;
    DestBefore_ = {dest.DateFormats, dest.NullIfs, dest.FlaggedFields};
    Active_ = true;
    source.ClearSelection();
    dest.ClearFields();
    for (std::size_t i = 0; i < map.SourceIndexes.size(); ++i) {
      source.ChooseColumn(map.SourceIndexes[i], source.OriginColumnNames[map.SourceIndexes[i]]);
      dest.AddDestItemRaw({map.Targets[i], "", "", false});
    }
    source.FillTableStruct();
    // Said where the map differs from writing the columns in table order,
    // which such sessions did before.
    bool inOrder = true;
    const std::vector<TColumnInfo>& columns = table->TableColumns();
    for (std::size_t i = 0; inOrder && i < map.Targets.size(); ++i)
      inOrder = i < columns.size() && columns[i].Name == map.Targets[i];
    const std::string text = "No column map is stored for " + dest.GetItemCaption() +
                             "; the columns are mapped by name: " + Describe(source, map);
    if (inOrder) {
      TLog::Logger().Debug(text);
    } else {
      TLog::Logger().Info(text);
      TLog::GetLogger("cmdline").Info(text);
    }
  }
  ~TAutoColumnMapScope() {
    if (!Active_) return;
    Source_.SelectedColumnIndexes = Indexes_;
    Source_.SelectedColumnNames = Names_;
    Source_.AllChosenFor = AllChosenFor_;
    Dest_.ClearFields();
    Dest_.DateFormats = std::move(DestBefore_.DateFormats);
    Dest_.NullIfs = std::move(DestBefore_.NullIfs);
    Dest_.FlaggedFields = std::move(DestBefore_.FlaggedFields);
  }
  TAutoColumnMapScope(const TAutoColumnMapScope&) = delete;
  TAutoColumnMapScope& operator=(const TAutoColumnMapScope&) = delete;

 private:
  TSourceOptions& Source_;
  TDestOptions& Dest_;
  bool Active_ = false;
  std::vector<int> Indexes_;
  std::vector<std::string> Names_;
  std::string AllChosenFor_;
  struct {
    TDestOptions::TNameValues DateFormats, NullIfs;
    std::vector<std::string> FlaggedFields;
  } DestBefore_;

  static std::string Describe(const TSourceOptions& source, const TAutoColumnMap& map) {
    std::vector<std::string> pairs;
    for (std::size_t i = 0; i < map.SourceIndexes.size(); ++i)
      pairs.push_back(source.OriginColumnNames[map.SourceIndexes[i]] + " -> " + map.Targets[i]);
    return Join(pairs, ", ");
  }
};
}  // namespace

TConvertItem::TConvertItem() = default;
TConvertItem::~TConvertItem() = default;

std::int64_t TConvertItem::GetErrorsToAllow() const { return Session_ ? Session_->MiscOptions().ErrorsToAllow : 50; }

bool TConvertItem::KeepsStartedWriter() const {
  const TDestOptions& d = Session_->DestSetOptions().Dest();
  return d.KeepWriter && !d.FirstItem && WriterStarted_ && Writer_;
}

bool TConvertItem::KeepsWriterOpen() const {
  const TDestOptions& d = Session_->DestSetOptions().Dest();
  return d.KeepWriter && !d.LastItem;
}

bool TConvertItem::SharesWriter() const {
  const TDestOptions& d = Session_->DestSetOptions().Dest();
  return d.KeepWriter && !(d.FirstItem && d.LastItem);
}

void TConvertItem::FinishSharedWriter() {
  if (!WriterStarted_ || !Writer_ || !Session_->DestSetOptions().Dest().KeepWriter) return;
  WriterStarted_ = false;
  Step("TConvertItem.FinishSharedWriter DataWriter.AfterWork");
  Writer_->AfterWork();
}

void TConvertItem::Prepare() {
  if (!Session_) throw Exception("TConvertItem.Prepare: no session");
  TSourceOptions& source = Session_->SourceSetOptions().Source();
  TDestOptions& dest = Session_->DestSetOptions().Dest();

  Step("SourceOptions.PrepareConvert", true);
  source.Prepare();

  // A session that lists no target columns is mapped here, for this run
  // only: the models are left as they were loaded.
  TAutoColumnMapScope autoMap(source, dest, KeepsStartedWriter() && Writer_ ? Writer_ : nullptr);

  Step("SourceOptions.DataReader");
  PrepareReader(source);

  if (!KeepsStartedWriter()) {
    Step("DestOptions.PrepareConvert");
    Step("DestOptions.DataWriter");
    PrepareWriter(dest);
  }

  Step("ConfigDataReaderWithConvertRowsSelectOptions");
  ApplyRowWindow();
  ApplyReadAhead();

  if (Writer_->NeedInitBySourceTableStruct()) {
    Step("FDataWriter.InitBySourceTableStruct");
    if (!SourceDBObjectFactory) throw Exception("No source database: the source object factory is absent");
    SourceStruct_ = std::make_unique<TDBTableStruct>();
    SourceStruct_->SetFactory(*SourceDBObjectFactory);
    source.FillDBTableStruct(*SourceStruct_);
    Writer_->InitBySourceTableStruct(*SourceStruct_);
  }

  // The writer resolves "auto detect" formats from the source's sample. The
  // sample is read for every run (not only for sessions of several items):
  // a single item loaded from a file would otherwise keep a format nobody
  // resolved and fail every date.
  if (Writer_->NeedReadSourceSample()) {
    Step("FDataWriter.ReadSourceSample");
    TSampleRows sample = source.SampleRows;
    // The sample holds every source column; the writer sees the chosen ones.
    if (!source.SelectedColumnIndexes.empty()) {
      TSampleRows picked;
      for (const auto& row : sample) {
        std::vector<std::string> r;
        for (int idx : source.SelectedColumnIndexes)
          r.push_back(idx >= 0 && idx < static_cast<int>(row.size()) ? row[idx] : std::string());
        picked.push_back(std::move(r));
      }
      sample = std::move(picked);
    }
    Writer_->ReadSourceSample(sample);
  }

  TLog::Logger().Debug(source.GetDescription());
  TLog::Logger().Debug(dest.GetDescription());
  TLog::Logger().Debug(Reader_->GetDescription());
  TLog::Logger().Debug(Writer_->GetWriterDescription());
}

void TConvertItem::PrepareReader(TSourceOptions& source) {
  if (!SourceConvertObjectFactory) throw Exception("No source database: the source convert object factory is absent");
  Prefetch_.reset();
  ColumnReader_.reset();
  RowReader_.reset();
  DBReader_ = SourceConvertObjectFactory->NewDataReader();
  DBReader_->SourceType = source.SourceKind();
  DBReader_->SQL = source.BuildRunSql();
  if (auto* table = dynamic_cast<TTableSourceOptions*>(&source)) {
    DBReader_->SchemaName = table->Schema();
    DBReader_->TableName = table->Table();
  }
  Reader_ = DBReader_.get();
  OriginCount_ = static_cast<int>(source.OriginColumnNames.size());
  SelectedCount_ = static_cast<int>(source.SelectedColumnIndexes.size());
  // A table source selects the chosen columns in its statement; a query's
  // columns are picked from its result.
  if (source.SourceKind() == "Query" && !source.SelectedColumnIndexes.empty()) {
    bool all = SelectedCount_ == OriginCount_;
    for (int i = 0; all && i < SelectedCount_; ++i) all = source.SelectedColumnIndexes[i] == i;
    if (!all) {
      ColumnReader_ = std::make_unique<TPartColumnDataReader>(Reader_);
      for (int idx : source.SelectedColumnIndexes) ColumnReader_->ColumnMap.push_back(std::to_string(idx));
      Reader_ = ColumnReader_.get();
    }
  }
}

void TConvertItem::PrepareWriter(TDestOptions& dest) {
  WriterStarted_ = false;
  auto* table = dynamic_cast<TTableDestOptions*>(&dest);
  if (!table) throw Exception("The destination of this session cannot be written: " + dest.ClassName());
  if (!DestDBObjectFactory) throw Exception("No target database: the target object factory is absent");
  DestStruct_ = std::make_unique<TDBTableStruct>();
  DestStruct_->SetFactory(*DestDBObjectFactory);
  table->FillDBTableStruct(*DestStruct_);
  const std::string sqlFile = Trim(table->TableOptions().SaveToSqlFile);
  if (!sqlFile.empty()) {
    // The statements go to a file instead of the target database; the target's
    // structure still decides the statements' columns and value forms.
    auto writer = std::make_unique<TSqlWriter>();
    writer->SetFileName(sqlFile);
    if (!Trim(table->TableOptions().SqlToSqlEncoding).empty())
      writer->SetEncoding(table->TableOptions().SqlToSqlEncoding);
    writer->SetTableStruct(*DestStruct_);
    OwnWriter_ = std::move(writer);
  } else {
    if (!DestConvertObjectFactory) throw Exception("No target database: the target convert object factory is absent");
    auto writer = DestConvertObjectFactory->NewDataWriter();
    writer->SetTableStruct(*DestStruct_);
    OwnWriter_ = std::move(writer);
  }
  Writer_ = OwnWriter_.get();
}

void TConvertItem::ApplyRowWindow() {
  const TConvertRowsSelectOptions& rows = Session_->RowsSelectOptions();
  if (LowerCase(rows.LoadRowsType) != "part") return;
  // The source's count is known once the reader is open: the skip is checked
  // against it in DoAfterDataReaderOpen.
  RowReader_ = std::make_unique<TPartRowDataReader>(Reader_);
  RowReader_->FirstRow = rows.SkipRows + 1;
  RowReader_->LoadRows = rows.LoadRows;
  Reader_ = RowReader_.get();
}

void TConvertItem::ApplyReadAhead() {
  // Reading and converting the source overlaps with writing the target.
  Prefetch_ = std::make_unique<TPrefetchReader>(Reader_);
  Reader_ = Prefetch_.get();
}

void TConvertItem::DoAfterDataReaderOpen() {
  BadFile_.SetReader(Reader_);
  if (RowReader_) {
    // Refused before the target is touched. A count that could not be
    // measured is checked by the window as it skips (the same message).
    const std::int64_t count = RowReader_->Inner->IgnoreRecordCount() ? -1 : RowReader_->Inner->GetRecordCount();
    const std::int64_t skip = RowReader_->FirstRow - 1;
    if (count > 0 && count <= skip) throw Exception(SkipRowsError(skip, count));
  }
  int readCount = Reader_->GetFieldCount();
  int writeCount = static_cast<int>(Writer_->GetFieldNames().size());
  if (writeCount < readCount) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "ReadColumnCount: %d > WriteColumnCount: %d, SourceOptions.SelectedColumnCount: %d, "
                  "SourceOptions.OriginColumnCount: %d. ",
                  readCount, writeCount, SelectedCount_, OriginCount_);
    throw Exception(buf);
  }
}

}  // namespace velmora
