#include "session/GridDataConverter.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "engine/readers/DataReader.h"
#include "engine/writers/BadFileCreator.h"
#include "engine/writers/DataWriter.h"
#include "session/ConvertItem.h"

namespace velmora {

namespace {
void Debug(const std::string& text) { TLog::Logger().Debug(text); }
}  // namespace

// ---- TIterativeConverter

bool TIterativeConverter::Execute() {
  try {
    Init();
    StartConvert();
    LoopCount = 0;
    CurrentStep = "HasNext";
    while (HasNext() && !ShouldStop()) {
      CurrentStep = "ConvertOneRecord";
      ConvertOneRecord();
      CurrentStep = "DoAfterConvertOneRecord";
      DoAfterConvertOneRecord();
      CurrentStep = "Next";
      Next();
      ++LoopCount;
      CurrentStep = "HasNext";
    }
    EndConvert();
  } catch (...) {
    Done();
    throw;
  }
  Done();
  return true;
}

void TIterativeConverter::StartConvert() {
  LimitReached_ = false;
  LoggedErrors = 0;
  LastProgress_ = 0;
  CalcTotalRows();
  Status_.Start();
}

void TIterativeConverter::EndConvert() {
  if (!Stopped_) Status_.FixTotal();
  Status_.End();
}

bool TIterativeConverter::ShouldStop() {
  if (Stopped_) return true;
  if (LimitReached_) return true;
  if (MaxErrors > 0 && Status_.ErrorCount > MaxErrors) {
    LimitReached_ = true;
    Status_.StopMessage = "Maxinum error count (" + std::to_string(MaxErrors) + ") exceeded. ";
    TLog::Logger().Info(Status_.StopMessage);
    Status_.FireStop();
    return true;
  }
  if (!IgnoreRecordCount() && GetRecordIndex() > Status_.TotalRows) return true;
  return false;
}

void TIterativeConverter::RecordError(const std::string& text, const std::string& message) {
  Status_.ErrorText = text + "\r\n" + message;
  Status_.FireError();
  if (LoggedErrors <= 4) {
    TLog::Logger().Error(message);
    ++LoggedErrors;
  }
}

void TIterativeConverter::ReportError(const std::string& message, std::int64_t recordIndex) {
  Status_.ErrorText = "On record index " + std::to_string(recordIndex) + ", " + message;
  Status_.FireError();
  TLog::Logger().Error(message);
}

void TIterativeConverter::MaybeProgress() {
  // Asked after every row: a report every 200 ms needs no finer clock.
  const double now = TConvertStatus::CoarseNow();
  if (LastProgress_ == 0 || now - LastProgress_ >= 200) {
    LastProgress_ = now;
    Status_.FireProgress();
  }
}

// ---- TGridDataConverter

void TGridDataConverter::Init() {
  // The previous item's reader and writer are freed when the item prepares
  // the next ones: Done must not reach them when that preparing fails.
  Reader_ = nullptr;
  Writer_ = nullptr;
  BadFile_ = nullptr;
  Preparing_ = false;
  ItemEnded_ = false;
  StoppedRows_ = {};
  if (!Item_) throw Exception("TGridDataConverter.Init: no convert item");
  Debug("TGridDataConverter.Init ConvertItem.Prepare");
  Item_->Prepare();
  Debug("TGridDataConverter.Init DataReader");
  Reader_ = Item_->DataReader();
  Debug("TGridDataConverter.Init DataWriter");
  Writer_ = Item_->DataWriter();
  Debug("TGridDataConverter.Init BadFileCreator");
  BadFile_ = &Item_->BadFileCreator();
  MaxErrors = Item_->GetErrorsToAllow();
  Status_.SourceDesc = Reader_->GetSourceDesc();
  Status_.DestDesc = Writer_->GetDescription();
  Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: True");
  Debug("TGridDataConverter.Init DataReader.Open");
  Reader_->Open();
  Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
  Item_->DoAfterDataReaderOpen();
  Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
  BadFile_->StartCreate();
  FieldCount_ = Reader_->GetFieldCount();
  StopRow_ = -1;
  LastRow_ = 0;
  ItemEnded_ = false;
  Writer_->SetRowFailureHandler([this](const TRowFailure& f) { return OnFailure(f); });
}

void TGridDataConverter::CalcTotalRows() {
  Status_.TotalRows = Reader_->GetRecordCount();
  Debug("CalcTotalRows: " + std::to_string(Status_.TotalRows));
}

bool TGridDataConverter::IgnoreRecordCount() {
  // An unknown count (-1) means: read to the end of the data. Stopping at a
  // count that could not be measured would copy nothing and report success.
  return Reader_->IgnoreRecordCount() || Status_.TotalRows < 0;
}

std::int64_t TGridDataConverter::GetRecordIndex() { return Reader_ ? Reader_->GetRecordIndex() : 0; }

void TGridDataConverter::StartConvert() {
  TIterativeConverter::StartConvert();
  try {
    if (!Item_->KeepsStartedWriter()) {
      Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
      Writer_->BeforeWork();
      Item_->SetWriterStarted(true);
    }
    // The reader converts the rows it reads ahead, on its own thread.
    if (TValuePreparer* preparer = Writer_->ValuePreparer()) Preparing_ = Reader_->SetPreparer(preparer);
    Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
    if (!IgnoreRecordCount() && Status_.TotalRows > 0) Reader_->GotoIndex(1);
    Debug("TGridDataConverter.StartConvert Done");
  } catch (const std::exception& e) {
    ReportError(e.what());
    throw Exception(e.what());
  }
}

bool TGridDataConverter::HasNext() { return Reader_->HasNext(); }

void TGridDataConverter::Next() {
  // A failed fetch ends the item: the reader cannot go on, and going on would
  // hand the previous row out again.
  Reader_->Next();
}

bool TGridDataConverter::ShouldStop() {
  if (Writer_ && Writer_->StopRequested()) LimitReached_ = true;
  return TIterativeConverter::ShouldStop();
}

void TGridDataConverter::ConvertOneRecord() {
  std::int64_t position = Reader_->GetRecordIndex();
  Writer_->SetRecordTag(position);
  Writer_->BeginRecord();
  // A row that the reader converted and encoded whole goes to the writer in
  // one call, by reference; any other row goes value by value.
  bool taken = false;
  if (Preparing_ && Reader_->PreparedRow(PreparedRow_)) {
    taken = Writer_->SetPreparedRow(PreparedRow_);
    PreparedRow_.Rows.reset();
  }
  bool allPrepared = Preparing_;
  for (int i = 0; i < FieldCount_ && !taken; ++i) {
    TDataValue value;
    try {
      value = Reader_->FilteredValue(i);
    } catch (const std::exception& e) {
      Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" + std::to_string(i) + ")");
      // The rows before this one are counted first, also those of a window
      // the writer has not judged yet.
      Writer_->SettleWrites();
      if (Writer_->StopRequested()) return;  // the load stopped at an earlier row
      ++Status_.ErrorCount;
      RecordError("Read Data Error, at: " + Reader_->GetPositionText(), e.what());
      return;
    }
    try {
      if (Preparing_ && Reader_->PreparedValue(i, Prepared_)) {
        Writer_->SetPreparedValue(i, value, Prepared_);
      } else {
        allPrepared = false;
        Writer_->SetValue(i, value);
      }
    } catch (const std::exception& e) {
      // A writer that checks values as they are set (the SQL-file writer)
      // throws here; the row is abandoned and goes to the bad file whole.
      TRowFailure f;
      f.Stage = fsSetValue;
      f.Tag = position;
      f.Column = i;
      f.Message = e.what();
      OnFailure(f);
      return;
    }
  }
  if (allPrepared && !taken) {
    const TDataValue encoded = Reader_->PreparedEncoding();
    if (!encoded.IsNull()) Writer_->SetPreparedEncoding(encoded);
  }
  try {
    Writer_->Write();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // With a failure handler the writer reports refused rows through it; what
    // it throws ends the load (lost connection, failed commit, a file that
    // cannot be written). Counting that as one bad row would put a good row
    // into the bad-record file and go on losing every later row.
    // The row named is the one being written when the failure came: with
    // rows sent in windows, one handed over before the current one.
    if (Writer_->HasRowFailureHandler()) {
      std::string at = Writer_->StoppedRows().Text();
      if (at.empty()) at = "at source row " + std::to_string(position);
      throw Exception("The load stopped " + at + "\r\n" + e.what());
    }
    TRowFailure f;
    f.Stage = fsWrite;
    f.Tag = position;
    f.Message = e.what();
    OnFailure(f);
  }
}

bool TGridDataConverter::OnFailure(const TRowFailure& f) {
  ++Status_.ErrorCount;
  std::string position = " Row " + std::to_string(f.Tag);
  bool current = Reader_ && Reader_->GetRecordIndex() == f.Tag;
  std::string text;
  if (f.Stage == fsSetValue) {
    Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(f.Column) + ")");
    std::string value;
    if (f.Values && f.Column >= 0 && f.Column < f.Values->ColumnCount())
      value = f.Values->Value(f.RowInBlock, f.Column).DisplayText();
    else if (current && f.Column >= 0)
      value = Reader_->GetValue(f.Column).DisplayText();
    std::string name = (f.Column >= 0 && f.Column < FieldCount_) ? Reader_->GetFieldName(f.Column) : std::string();
    text = "Set Value Error, at" + position + ", Col: " + std::to_string(f.Column) + " [" + name + "]" +
           ", Value: " + value;
    // The whole source row goes to the bad file, also the values after the
    // one that failed.
    if (current)
      BadFile_->WriteRow();
    else if (f.Values)
      BadFile_->WriteValues(*f.Values, f.RowInBlock);
  } else {
    if (Status_.ErrorCount < 20)
      Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write" + position + ": " + f.Message);
    else if (Status_.ErrorCount == 20)
      Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
    text = "Write Data Error, at: " + position + "\r\n";
    if (f.Values) {
      for (int i = 0; i < f.Values->ColumnCount(); ++i) {
        std::string v = Trim(f.Values->Value(f.RowInBlock, i).DisplayText());
        text += "Col: " + std::to_string(i) + "  Value: " + v + "  Length: " + std::to_string(v.size()) + "\r\n";
      }
      BadFile_->WriteValues(*f.Values, f.RowInBlock);
    } else if (current) {
      for (int i = 0; i < FieldCount_; ++i) {
        std::string v = Trim(Reader_->GetValue(i).DisplayText());
        text += "Col: " + std::to_string(i) + "  Value: " + v + "  Length: " + std::to_string(v.size()) + "\r\n";
      }
      BadFile_->WriteRow();
    }
  }
  RecordError(text, f.Message);
  if (MaxErrors > 0 && Status_.ErrorCount > MaxErrors && !LimitReached_) {
    LimitReached_ = true;
    StopRow_ = f.Tag;
    Status_.StopMessage = "Maxinum error count (" + std::to_string(MaxErrors) + ") exceeded. ";
    TLog::Logger().Info(Status_.StopMessage);
    Status_.FireStop();
    return false;
  }
  return true;
}

void TGridDataConverter::UpdateSucceeded(std::int64_t position) {
  std::int64_t done = StopRow_ >= 0 ? StopRow_ : position;
  std::int64_t s = done - Status_.ErrorCount;
  Status_.SucceededRows = s < 0 ? 0 : s;
}

void TGridDataConverter::DoAfterConvertOneRecord() {
  LastRow_ = Reader_->GetRecordIndex();
  UpdateSucceeded(LastRow_);
  MaybeProgress();
}

void TGridDataConverter::EndConvert() {
  std::int64_t lastRow = LastRow_;
  // After the loop the reader may stand past the rows the load took (it
  // reads ahead of a window, or on to its end when the error limit stopped
  // the load in a window judged late): reports name the row where the load
  // ended, known once the writer has judged every row.
  auto endRow = [&] { return StopRow_ >= 0 ? StopRow_ : lastRow; };
  // The writer's conversions end with the rows: the reader may have read
  // ahead of where the load stopped, and the writer is finished below.
  if (Preparing_) {
    Reader_->SetPreparer(nullptr);
    Preparing_ = false;
  }
  try {
    ItemEnded_ = true;
    if (!Item_->KeepsWriterOpen()) {
      Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
      Item_->SetWriterStarted(false);
      Writer_->AfterWork();
    } else {
      // The next item writes on: this item's rows still pending go out now,
      // so that their failures count for this item, and an error limit it
      // reached ends with it.
      Debug("TGridDataConverter.EndConvert DataWriter.EndItem");
      Writer_->EndItem();
    }
    Debug("TGridDataConverter.EndConvert Done");
  } catch (const std::exception& e) {
    UpdateSucceeded(lastRow);
    StoppedRows_ = Writer_->StoppedRows();
    ReportError(e.what(), StoppedRows_.First >= 0 ? StoppedRows_.First : endRow());
    throw Exception(e.what());
  }
  // Failures found while the last rows were sent count now.
  UpdateSucceeded(lastRow);
  if (BadFile_->HasRows()) ReportError("Please see the Bad File: " + BadFile_->FileName() + ".", endRow());
  TIterativeConverter::EndConvert();
}

void TGridDataConverter::Done() {
  // The reader's producer converts rows with the writer's preparer; it stops
  // using it before the writer can let it go (a failed load aborts its work
  // below, which frees the preparer's column bindings).
  if (Reader_ && Preparing_) Reader_->SetPreparer(nullptr);
  if (Writer_ && !ItemEnded_) StoppedRows_ = Writer_->StoppedRows();
  if (Writer_ && !ItemEnded_ && Item_->WriterStarted() && Item_->SharesWriter()) {
    // The item failed; later items write on with its writer. Its rows handed
    // over are written as they would have been row by row, and their
    // failures still count for it and go to its bad-record file.
    ItemEnded_ = true;
    try {
      Writer_->EndItem();
    } catch (const std::exception& e) {
      Debug(std::string("TGridDataConverter.Done DataWriter.EndItem: ") + e.what());
    }
  }
  if (Writer_ && !ItemEnded_ && !Item_->SharesWriter()) {
    // The item failed with a writer of its own (also one that failed while
    // it started): its open transaction, and the locks it holds, end now
    // rather than when the session is freed.
    Item_->SetWriterStarted(false);
    Writer_->AbortWork();
  }
  if (BadFile_) BadFile_->EndCreate();
  Preparing_ = false;
  if (Reader_) Reader_->Close();
  if (Writer_) Writer_->SetRowFailureHandler(nullptr);
}

}  // namespace velmora
