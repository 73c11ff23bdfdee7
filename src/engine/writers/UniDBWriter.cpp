/*
 * Drives a database load through a write executor. BeforeWork checks the target, describes its
 * columns with an empty query, and builds a channel and an executor for the chosen strategy, with
 * conversion hooks, a failure reporter and, for a replacing load, the statements that empty the
 * table. The row calls only forward to the executor and do nothing while there is none. AfterWork
 * and AbortWork take the executor out, finish or abort it, and keep its counts so that they can
 * still be read.
 */
#include "engine/writers/UniDBWriter.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/ParamTranslator.h"
#include "engine/writers/OdbcWriteChannel.h"
#include "schema/SqlCreator.h"
#include "schema/TableStruct.h"

namespace velmora {

TUniDBWriter::~TUniDBWriter() = default;

TOdbcTargetDialect TUniDBWriter::Dialect() const {
  return TOdbcTargetDialect::ForKind(Connection_ ? Connection_->Kind() : std::string());
}

std::string TUniDBWriter::GetDescription() {
  if (!TableStruct_) return "To Table: ";
  return "To Table: " + (Connection_ ? Connection_->Helper().QualifyName(TableStruct_->Schema, TableStruct_->TableName)
                                     : TableStruct_->TableName);
}

bool TUniDBWriter::IsKeyedWrite() const {
  // The mode is compared in lower case, so "Upsert" counts; without a table structure the write is
  // not keyed.
  std::string m = LowerCase(TableStruct_ ? TableStruct_->WriteMode : std::string());
  return m == "update" || m == "upsert";
}

std::string TUniDBWriter::ChooseWriteMode() { return ForcedMode_.empty() ? "batch" : ForcedMode_; }

std::vector<TColumnBinding> TUniDBWriter::DescribeColumns() {
  const std::vector<std::string>& names = TableStruct_->FieldNames;
  TDBHelper& helper = Connection_->Helper();
  // "where 1=0" returns no rows: the query only makes the driver describe the columns, in the
  // order of names, so column i of the result matches names[i].
  std::string sql = "select " + helper.QuoteNameList(names) + " from " +
                    helper.QualifyName(TableStruct_->Schema, TableStruct_->TableName) + " where 1=0";
  odbc::Statement st(Connection_->Handle());
  try {
    st.ExecDirect(sql);
  } catch (const std::exception& e) {
    throw Exception(sql + "\r\n" + e.what());
  }
  std::vector<TColumnBinding> cols(names.size());
  const std::vector<std::string> keys = IsKeyedWrite() ? TableStruct_->KeyFields() : std::vector<std::string>();
  for (std::size_t i = 0; i < names.size(); ++i) {
    TColumnBinding& c = cols[i];
    c.Name = names[i];
    // If the driver describes fewer columns, the rest keep their default size and scale.
    const odbc::ColumnDesc* d = i < st.Columns().size() ? &st.Columns()[i] : nullptr;
    // The type comes from the structure, else from the driver's SQL type, else it is ftString.
    c.Type = TableStruct_->FieldType(names[i]);
    if (c.Type == ftUnknown && d) c.Type = FieldTypeOfSqlType(d->SqlType, d->DecimalDigits);
    if (c.Type == ftUnknown) c.Type = ftString;
    if (d) {
      // Where declared sizes are no limits (SQLite), binding with them could cut values.
      c.Size = helper.ColumnSizesAreLimits() ? d->Size : 0;
      c.Scale = d->DecimalDigits;
    }
    c.NullText = TableStruct_->NullValues.Value(names[i]);
    // Keys count only for update and upsert; names are compared trimmed and without regard to
    // case.
    c.IsKey = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameText(Trim(k), names[i]); });
    c.CheckLength = ChecksTextLength();
  }
  return cols;
}

std::unique_ptr<TWriteChannel> TUniDBWriter::MakeChannel(const std::string& mode,
                                                         const std::vector<TColumnBinding>& cols) {
  auto channel = std::make_unique<TOdbcWriteChannel>(Connection_->Handle(), Dialect(), Trim(TableStruct_->Schema),
                                                     Trim(TableStruct_->TableName), cols);
  // Plain writes leave the statement to the channel; keyed writes hand it the builder's statement.
  if (IsKeyedWrite()) {
    // UPDATE or upsert from the statement builder, with bare markers mapped to columns.
    std::string sql = SqlCreator_->GetWriteSQL();
    TTranslatedSql translated = TranslateNamedParams(sql);
    const std::vector<std::string>& params = SqlCreator_->ParamNames();
    std::vector<int> columnOf;
    for (const std::string& marker : translated.Markers) {
      // Each marker maps to its index among the builder's parameter names: markers (name, id) with
      // parameters (id, name) give columnOf (1, 0). For a repeated name the last one wins, and an
      // unknown marker throws with the SQL.
      int found = -1;
      for (std::size_t i = 0; i < params.size(); ++i)
        if (SameText(params[i], marker)) found = static_cast<int>(i);
      if (found < 0) throw Exception("Parameter \"" + marker + "\" not found\r\n" + sql);
      columnOf.push_back(found);
    }
    channel->SetStatement(translated.Sql, std::move(columnOf));
  }
  return channel;
}

void TUniDBWriter::BeforeWork() {
  // The counters are reset so that a writer reused for another load does not report the last
  // load's rows.
  RowIndex_ = 0;
  FinishedCommitted_ = FinishedInDoubt_ = 0;
  FinishedStopped_ = {};
  CheckFailed_ = false;
  if (GetFieldNames().empty()) throw Exception("FieldNames is not init.");
  if (!Connection_) throw Exception("The writer has no connection");
  CheckBeforeLoad();
  // A check that sets CheckFailed_ leaves the writer with no executor, so the row calls do
  // nothing.
  if (CheckFailed_) return;
  SqlCreator_->SetUseValueExpressions(false);
  SqlCreator_->Prepare();
  BeforeLoad();
  WriteMode_ = ChooseWriteMode();
  std::vector<TColumnBinding> cols = DescribeColumns();
  AdjustColumnBindings(cols);
  std::unique_ptr<TWriteChannel> channel = MakeChannel(WriteMode_, cols);
  // Any mode but one_by_one, including copy, uses the batch executor; the channel made above
  // carries the difference.
  if (WriteMode_ == "one_by_one")
    Executor_ = std::make_unique<TOneByOneExecutor>(std::move(channel), cols);
  else
    Executor_ = std::make_unique<TBatchExecutor>(std::move(channel), cols);
  TValueHooks hooks;
  TSqlCreator* creator = SqlCreator_.get();
  hooks.ParseNumber = NumberParserOf(*creator);
  // An exception from the builder becomes a false result, with its message as the reason.
  hooks.FormatDate = [creator](int col, std::string_view text, std::string& out, std::string& reason) {
    try {
      creator->FormatDateInto(static_cast<std::size_t>(col), text, out);
      return true;
    } catch (const std::exception& e) {
      reason = e.what();
      return false;
    }
  };
  Executor_->SetHooks(std::move(hooks));
  Executor_->SetCommitCount(Connection_->Helper().GetCommitCount());
  Executor_->SetReport(
      [this, creator](const TRowFailure& f) {
        // A date that did not read by its column's format went to the server
        // as it stands; a refused row says so, with the value and the format.
        if (f.Stage != fsWrite || !f.Values) return ReportFailure(f);
        std::string notes;
        for (int c = 0; c < f.Values->ColumnCount(); ++c) {
          const TDataValue v = f.Values->Value(f.RowInBlock, c);
          if (v.IsNull() || v.IsBytes()) continue;
          std::string note = creator->DateValueNote(static_cast<std::size_t>(c), v.Data());
          if (!note.empty()) notes += "\r\n" + note;
        }
        if (notes.empty()) return ReportFailure(f);
        TRowFailure noted = f;
        noted.Message += notes;
        return ReportFailure(noted);
      },
      HasRowFailureHandler());
  // A replacing load empties the table only once everything that can be
  // checked without rows has passed (the columns, the statements), and
  // where the kind allows it inside the first transaction: a load that
  // cannot start, or that fails before its first commit, keeps the old rows.
  // Truncating may be refused (rights, foreign keys): deleting follows.
  if (LowerCase(TableStruct_->WriteMode) == "replace")
    Executor_->SetEmptyStatements({SqlCreator_->GetTruncateSQL(), SqlCreator_->GetDeleteSQL()});
  // The executor is prepared last, after its hooks, commit count, reporter and emptying statements
  // are set.
  Executor_->Prepare();
}

void TUniDBWriter::BeginRecord() {
  if (Executor_) Executor_->BeginRow(NextTag_);
}

void TUniDBWriter::SetValue(int i, const TDataValue& value) {
  if (Executor_) Executor_->SetValue(i, value);
}

TValuePreparer* TUniDBWriter::ValuePreparer() { return Executor_ ? Executor_->Preparer() : nullptr; }

void TUniDBWriter::SetPreparedValue(int i, const TDataValue& value, const TBoundValue& bound) {
  if (Executor_) Executor_->SetPreparedValue(i, value, bound);
}

void TUniDBWriter::SetPreparedEncoding(const TDataValue& encoded) {
  if (Executor_) Executor_->SetEncodedRow(encoded);
}

bool TUniDBWriter::SetPreparedRow(const TPreparedRow& row) { return Executor_ && Executor_->SetPreparedRow(row); }

void TUniDBWriter::Write() {
  if (!Executor_) return;
  Executor_->Write();
  // A row is counted only after the executor's Write returns.
  ++RowIndex_;
}

void TUniDBWriter::EndItem() {
  // The executor learns that a source has ended before the base class's EndItem runs.
  if (Executor_) Executor_->EndSource();
  TDataWriter::EndItem();
}

void TUniDBWriter::SettleWrites() {
  if (Executor_) Executor_->SettleWindow();
}

// During a load this is the executor's count; afterwards it is the saved one.
std::int64_t TUniDBWriter::RowsCommitted() const { return Executor_ ? Executor_->RowsCommitted() : FinishedCommitted_; }

std::int64_t TUniDBWriter::RowsInDoubt() const { return Executor_ ? Executor_->RowsInDoubt() : FinishedInDoubt_; }

void TUniDBWriter::AfterWork() {
  if (Executor_) {
    // The executor is taken out first, so the writer holds none even when Finish throws; its
    // counts are saved on both paths.
    std::unique_ptr<TDBWriteExecutor> ex = std::move(Executor_);
    try {
      ex->Finish();
    } catch (...) {
      FinishedCommitted_ = ex->RowsCommitted();
      FinishedInDoubt_ = ex->RowsInDoubt();
      FinishedStopped_ = ex->StoppedRows();
      throw;
    }
    FinishedCommitted_ = ex->RowsCommitted();
    // A finished load has nothing in doubt.
    FinishedInDoubt_ = 0;
  }
  // AfterLoad runs only when Finish succeeded, and also when BeforeWork made no executor.
  AfterLoad();
}

void TUniDBWriter::AbortWork() noexcept {
  if (!Executor_) return;
  std::unique_ptr<TDBWriteExecutor> ex = std::move(Executor_);
  // The counts are read before Abort.
  FinishedCommitted_ = ex->RowsCommitted();
  FinishedInDoubt_ = ex->RowsInDoubt();
  FinishedStopped_ = ex->StoppedRows();
  ex->Abort();
}

}  // namespace velmora
