#pragma once
//! The database row sink over ODBC: prepares the table (truncate or delete
//! for a replacing load) and hands every value and row to its write
//! executor, which converts, batches, commits and finds failing rows.
//!
//! Write strategies (ChooseWriteMode): "batch" (parameter arrays in windows of
//! the commit interval, failed windows replayed row by row; the default),
//! "one_by_one" (one row per call), and for PostgreSQL "copy" (COPY in
//! windows, same replay). All give the same rows, failures, bad-record lines
//! and commit points; see WriteExecutor.h.
//!
//! Values are bound as typed parameters (no conversion expressions around
//! them): a value that does not fit its column fails its row instead of being
//! cut, and dates do not depend on the server's date settings.
//!
//! One thread; the connection is not owned.

#include <memory>
#include <string>

#include "engine/writers/DBWriter.h"
#include "engine/writers/WriteExecutor.h"

namespace velmora {

class TDBConnection;
struct TOdbcTargetDialect;

class TUniDBWriter : public TDBWriter {
 public:
  ~TUniDBWriter() override;
  virtual void SetConnection(TDBConnection& connection) { Connection_ = &connection; }
  TDBConnection* Connection() const { return Connection_; }
  //! Forces a strategy ("batch", "one_by_one", "copy"); empty: the kind's choice.
  void SetWriteMode(const std::string& mode) { ForcedMode_ = mode; }
  const std::string& WriteMode() const { return WriteMode_; }

  //! Throws "FieldNames is not init." without columns; the statement and the
  //! server's message when the table cannot be emptied; Exception from the executor.
  void BeforeWork() override;
  //! Sends what is pending and commits, then AfterLoad. Throws when that fails.
  void AfterWork() override;
  void AbortWork() noexcept override;
  void BeginRecord() override;
  void SetValue(int i, const TDataValue& value) override;
  TValuePreparer* ValuePreparer() override;
  void SetPreparedValue(int i, const TDataValue& value, const TBoundValue& bound) override;
  void SetPreparedEncoding(const TDataValue& encoded) override;
  bool SetPreparedRow(const TPreparedRow& row) override;
  void Write() override;
  void SettleWrites() override;
  void EndItem() override;
  //! "To Table: " + the qualified table name.
  std::string GetDescription() override;

  //! Committed rows of the current or last load (kept after AfterWork and
  //! after a failure).
  std::int64_t RowsCommitted() const override;
  std::int64_t RowsInDoubt() const override;
  TStoppedRows StoppedRows() const override { return Executor_ ? Executor_->StoppedRows() : FinishedStopped_; }
  std::int64_t RowIndex() const { return RowIndex_; }
  bool CheckFailed() const { return CheckFailed_; }
  TDBWriteExecutor* Executor() const { return Executor_.get(); }

 protected:
  virtual std::string ChooseWriteMode();
  virtual void CheckBeforeLoad() {}
  virtual void BeforeLoad() {}
  virtual void AfterLoad() {}
  //! The kind's ODBC details (quoting, savepoints).
  virtual TOdbcTargetDialect Dialect() const;
  //! True where the driver or server could cut an over-long text silently.
  virtual bool ChecksTextLength() const { return false; }
  //! Builds the executor's channel for the strategy; the base knows ODBC.
  virtual std::unique_ptr<TWriteChannel> MakeChannel(const std::string& mode, const std::vector<TColumnBinding>& cols);
  //! The target's columns as bound: types from the structure (else from the
  //! driver's description), sizes and scales from the driver.
  std::vector<TColumnBinding> DescribeColumns();
  //! The kind's checks on the described columns, before the executor is made
  //! (SQL Server: the fraction digits its date-time columns keep).
  virtual void AdjustColumnBindings(std::vector<TColumnBinding>& cols) {}
  bool IsKeyedWrite() const;

  TDBConnection* Connection_ = nullptr;
  std::unique_ptr<TDBWriteExecutor> Executor_;
  std::int64_t RowIndex_ = 0;
  std::int64_t FinishedCommitted_ = 0;  // of the executor AfterWork released
  std::int64_t FinishedInDoubt_ = 0;
  TStoppedRows FinishedStopped_;
  bool CheckFailed_ = false;
  std::string WriteMode_ = "batch";
  std::string ForcedMode_;
};

}  // namespace velmora
