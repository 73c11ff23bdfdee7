#pragma once
//! The item being converted: takes the session's current source and
//! destination options and makes the reader and the writer of the item, and
//! the bad-record file.
//!
//! Readers and writers come from the source and target convert object
//! factories of the global stores; the target structure is bound to the
//! target database object factory. When several sources share one target
//! (KeepWriter), the writer made for the first item serves the later ones.
//!
//! One thread (the converter's).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/readers/DBReader.h"
#include "engine/readers/FilterDataReader.h"
#include "engine/readers/PrefetchReader.h"
#include "engine/writers/BadFileCreator.h"
#include "engine/writers/DataWriter.h"

namespace velmora {

class TConvertSession;
class TDBTableStruct;
class TSourceOptions;
class TDestOptions;

class TConvertItem {
 public:
  TConvertItem();
  ~TConvertItem();

  //! The session whose current item is converted (not owned).
  void SetSession(TConvertSession* session) { Session_ = session; }
  TConvertSession* Session() const { return Session_; }
  //! True when the session has several items: the writer then resolves
  //! "auto detect" formats from each item's sample.
  bool ReadSampleForWriter = false;

  //! Prepares the current item: source options, reader (with the column and
  //! row windows), destination options and writer. Throws Exception with the
  //! step's context on failure.
  void Prepare();
  //! After the reader opened: binds it to the bad-record file, refuses a row
  //! window that skips the whole source ("Error: Skip rows (S) >= Total rows
  //! (N)") and checks that the writer takes every column the reader gives.
  void DoAfterDataReaderOpen();
  //! The item's error limit ("ErrorsToAllow").
  std::int64_t GetErrorsToAllow() const;

  TDataReader* DataReader() const { return Reader_; }
  TDataWriter* DataWriter() const { return Writer_; }
  TBadFileCreator& BadFileCreator() { return BadFile_; }
  //! True when this item shares the writer of an earlier item that started
  //! it, and must not start it again (BeforeWork) / when a later item shares
  //! the writer and this one must not finish it (AfterWork).
  bool KeepsStartedWriter() const;
  bool KeepsWriterOpen() const;
  //! True when the items of the session share one writer (several sources
  //! into one target) and there is more than one of them.
  bool SharesWriter() const;
  //! Whether the writer was started (BeforeWork) and not yet finished
  //! (AfterWork). An item sharing the writer starts it afresh when the items
  //! before it never did (each failed before its first row).
  bool WriterStarted() const { return WriterStarted_; }
  void SetWriterStarted(bool started) { WriterStarted_ = started; }
  //! Finishes a shared writer that the last item left open (it failed, or the
  //! run was stopped before it): commits the rows of the items that loaded.
  //! Nothing when no writer is open. Throws as AfterWork does.
  void FinishSharedWriter();

 private:
  TConvertSession* Session_ = nullptr;
  std::unique_ptr<TDBReader> DBReader_;
  std::unique_ptr<TPartColumnDataReader> ColumnReader_;
  std::unique_ptr<TPartRowDataReader> RowReader_;
  //! Reads ahead on its own thread; declared after the readers it wraps so
  //! that it stops before they go.
  std::unique_ptr<TPrefetchReader> Prefetch_;
  TDataReader* Reader_ = nullptr;
  std::unique_ptr<TDBTableStruct> DestStruct_;
  std::unique_ptr<TDBTableStruct> SourceStruct_;
  std::unique_ptr<TDataWriter> OwnWriter_;
  TDataWriter* Writer_ = nullptr;
  TBadFileCreator BadFile_;
  bool WriterStarted_ = false;
  int SelectedCount_ = 0;
  int OriginCount_ = 0;

  void PrepareReader(TSourceOptions& source);
  void PrepareWriter(TDestOptions& dest);
  void ApplyRowWindow();
  void ApplyReadAhead();
};

}  // namespace velmora
