#include "session/ConvertSessionExecutor.h"

#include <cstdio>

#include "base/DBGlobalStore.h"
#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBQuery.h"
#include "engine/writers/DataWriter.h"
#include "session/ConvertSession.h"
#include "session/RunState.h"
#include "session/RunSummary.h"
#include "session/models/ItemMapColumnOptions.h"
#include "session/models/ItemMapOptions.h"
#include "session/models/TableDestOptions.h"

namespace velmora {

TConvertSessionExecutor::TConvertSessionExecutor() { Converter_.SetConvertItem(&Item_); }

void TConvertSessionExecutor::SetSession(TConvertSession* session) {
  TSessionExecutor::SetSession(session);
  Item_.SetSession(session);
}

void TConvertSessionExecutor::Output(const std::string& text) {
  if (Outputer_) Outputer_->OutputLine(text);
  TLog::Logger().Debug(text);
}

bool TConvertSessionExecutor::Execute() {
  ItemCount = 0;
  ItemsAttempted = 0;
  TotalRecords = 0;
  CommittedRecords = 0;
  TotalErrors = 0;
  FailedItems.clear();
  SucceededItems.clear();
  ItemsFailedOutright = 0;
  ErrorLimitReached = false;
  // A Stop that came before the run began still ends it.
  WasStopped = StopRequested_.load();
  BadFileFailures = 0;
  Completed = false;
  if (GUIMode && Session_) Session_->WriteDiagnosticCopy();
  bool result = true;
  try {
    if (!Session_) throw Exception("No session to run");
    ItemCount = Session_->ItemCount();
    Item_.ReadSampleForWriter = ItemCount > 1;
    if (BatchOutputer_) {
      BatchOutputer_->StartBatch();
      BatchOutputer_->SetItemCount(ItemCount);
    }
    if (auto* conv = dynamic_cast<TConvertOutputer*>(Outputer_)) conv->AttachStatus(Converter_.Status());
    Convert();
  } catch (const std::exception& e) {
    if (Outputer_) Outputer_->OutputLine(e.what());
    TLog::Logger().Error(std::string("In TConvertSessionExecutor.Execute, ") + e.what());
    result = false;
    StopRequested_ = false;
    Converter_.ClearStop();
  }
  return result;
}

void TConvertSessionExecutor::Stop() {
  StopRequested_ = true;
  WasStopped = true;
  Converter_.Stop();
  Output("Stopped");
}

void TConvertSessionExecutor::ReportFailure(const std::string& message, const std::string& where) {
  Output("Convert Failed");
  Output("ConvertSessionExecutor.Convert " + where + " Exception");
  Output(message);
  if (Trim(message) == "I/O error 32") Output("Please close data file if it is opened in other application.");
  ItemDone("Failed");
  TLog::Logger().Error("In " + where + ", " + message);
}

void TConvertSessionExecutor::ItemDone(const std::string& word) {
  if (!BatchOutputer_) return;
  BatchOutputer_->SetItemSource(Session_->CurrentSourceItemName());
  BatchOutputer_->SetItemStatus(word);
  if (word != "Failed") BatchOutputer_->SetItemRecords(Converter_.Status().SucceededRows);
  BatchOutputer_->SetItemDest(Session_->CurrentDestItemName());
}

void TConvertSessionExecutor::SetRunState(TRunState* state, bool resume, const std::string& sessionKey) {
  RunState_ = state;
  Resume_ = resume && state;
  SessionKey_ = sessionKey;
}

void TConvertSessionExecutor::Record(const std::function<void()>& write, const std::string& itemName) {
  if (!RunState_) return;
  try {
    write();
  } catch (const std::exception& e) {
    throw Exception(WithContext("The run cannot be recorded for a later resume, so " + itemName +
                                    " is not loaded (a resumed run could load it twice)",
                                e));
  }
}

namespace {
std::string InDoubtText(std::int64_t doubt) {
  if (doubt <= 0) return {};
  return " (" + std::to_string(doubt) +
         " more rows were being committed when the connection was lost: they may be saved too)";
}
}  // namespace

void TConvertSessionExecutor::ReportCommitted(const std::string& itemName) {
  // LoopCount counts rows whose step ended; a failure while fetching the next
  // row comes after the current one was handed over.
  const std::int64_t handed = Converter_.LoopCount + (Converter_.CurrentStep == "Next" ? 1 : 0);
  std::string where =
      Converter_.CurrentStep.empty() ? "before its first row" : "after source row " + std::to_string(handed);
  TDataWriter* writer = Item_.DataWriter();
  // A failure of the writer names the rows it was writing, which with rows
  // sent in windows lie before the rows handed over since.
  if (!Converter_.CurrentStep.empty()) {
    const std::string at = Converter_.StoppedRows().Text();
    if (!at.empty()) where = at;
  }
  std::string text = itemName + ": failed " + where;
  if (Item_.SharesWriter()) {
    // Items loading one shared target commit together: the other items'
    // rows are committed (or lost) with this item's, once the set is done
    // (ReportSharedCommitted).
    SharedCommitted_ = 0;
    Output(text);
    TLog::Logger().Error(text);
    return;
  }
  const bool reached = !Converter_.CurrentStep.empty();
  std::int64_t committed = !reached ? 0 : (writer ? writer->RowsCommitted() : -1);
  if (committed >= 0) {
    text += "; rows committed in " + Session_->CurrentDestItemName() + ": " + std::to_string(committed);
    text += InDoubtText(!reached || !writer ? 0 : writer->RowsInDoubt());
    if (FailedItemsCommitted >= 0) FailedItemsCommitted += committed;
  } else {
    FailedItemsCommitted = -1;
  }
  Output(text);
  TLog::Logger().Error(text);
}

void TConvertSessionExecutor::ReportSharedCommitted() {
  if (SharedCommitted_ < 0) return;  // no item of a shared target failed
  TDataWriter* writer = Item_.DataWriter();
  SharedCommitted_ = writer ? writer->RowsCommitted() : -1;
  if (SharedCommitted_ < 0) return;
  std::string text = "Rows committed in " + Session_->CurrentDestItemName() +
                     " by all its tables: " + std::to_string(SharedCommitted_) + InDoubtText(writer->RowsInDoubt());
  Output(text);
  TLog::Logger().Error(text);
}

bool TConvertSessionExecutor::CheckBadFile(const std::string& itemName) {
  const TBadFileCreator& bad = Item_.BadFileCreator();
  if (bad.WriteError().empty()) return true;
  ++BadFileFailures;
  std::string text = itemName + ": the bad-record file " + bad.FileName() + " cannot be written (" + bad.WriteError() +
                     "); " + std::to_string(bad.RowsNotKept()) + " rejected rows are not kept in it";
  Output(text);
  TLog::Logger().Error(text);
  return false;
}

void TConvertSessionExecutor::PrepareFreshStart(int i, const std::string& unit) {
  const TRunState::TItem* rec = RunState_->Find(SessionKey_, unit);
  if (!rec || (!rec->Started && !rec->Created)) return;  // the stopped run never began it
  auto* table = dynamic_cast<TTableDestOptions*>(&Session_->DestSetOptions().Dest());
  if (!table || !DestDBObjectFactory) return;
  if (!Trim(table->TableOptions().SaveToSqlFile).empty()) {
    Output(unit + ": begun by the stopped run; its SQL file is written anew");
    return;
  }
  TDBConnection& conn = DestDBObjectFactory->GetConnection();
  const std::string qualified = conn.Helper().QualifyName(table->Schema(), table->Table());
  auto* nton = dynamic_cast<TNToNItemMapOptions*>(&Session_->ItemMapOptions());
  auto* created = nton ? dynamic_cast<TTableItemMapDestColumnOptions*>(&nton->DestColumns()) : nullptr;
  if (created && created->IsNewTable) return;  // the stopped run did not get as far as creating it
  if (rec->Created && created) {
    // The stopped run made this table: it goes, and is made and loaded again
    // as in a first run (with its indexes after the rows).
    const std::string sql = "drop table " + qualified;
    try {
      conn.ExecSQL(sql);
    } catch (const std::exception& e) {
      throw Exception(WithContext("Cannot drop " + qualified + ", which the stopped run created\r\n" + sql, e));
    }
    Output(unit + ": dropped " + qualified +
           ", which the stopped run created and did not finish; it is created and loaded again");
    Session_->PrepareItem(i);
    return;
  }
  const std::string& load = table->TableOptions().LoadType;
  if (load == "Replace" || load == "Update" || load == "Upsert") {
    Output(unit + ": begun by the stopped run; the " + load + " load runs again from the first row");
    return;
  }
  // Appending again would copy the rows the stopped run committed a second time.
  std::int64_t rows = 0;
  const std::string sql = "select count(*) from " + qualified;
  try {
    TDBQuery q(conn);
    q.SetSQL(sql);
    q.Open();
    rows = q.Eof() ? 0 : std::stoll(q.AsString(std::size_t{0}));
  } catch (const std::exception& e) {
    throw Exception(WithContext("Cannot count the rows of " + qualified + "\r\n" + sql, e));
  }
  if (rows > 0)
    throw Exception(qualified + " holds " + std::to_string(rows) +
                    " rows and the stopped run did not finish loading it; appending again would copy rows twice. "
                    "Empty the table (or load it with Replace) and run again with resume=1.");
  Output(unit + ": begun by the stopped run; " + qualified + " is empty and is loaded from the first row");
}

void TConvertSessionExecutor::FinishSharedWriter() {
  // Several sources into one target: the last item finishes the writer. When
  // it failed, or the run stopped before it, the rows of the items that
  // loaded are committed here; they are not rolled back for another item's failure.
  if (!Item_.WriterStarted()) return;
  try {
    Item_.FinishSharedWriter();
  } catch (const std::exception& e) {
    const std::string dest = Session_->CurrentDestItemName();
    Output("Convert Failed");
    Output(std::string("The rows loaded into ") + dest + " could not be committed\r\n" + e.what());
    TLog::Logger().Error(std::string("In TConvertSessionExecutor.FinishSharedWriter, ") + e.what());
    SharedCommitted_ = 0;
    ++ItemsFailedOutright;
    FailedItems.push_back(dest);
  }
}

// What one pass over the items keeps between its steps.
struct TConvertSessionExecutor::TPass {
  // A table set copied table by table is resumed table by table; any other
  // session shares one target or has one item, and is resumed as a whole.
  TNToNItemMapOptions* NToN = nullptr;
  // The target columns of a table set, which may create its tables.
  TTableItemMapDestColumnOptions* DestColumns = nullptr;
  bool SessionDone = false;  // resume: the stopped run completed the session
  bool AllDone = true;       // every item done (or skipped as done) and recorded
  bool Refused = false;      // the shared target was refused: no later item may load into it
  bool UnitBegun = false;    // the session's unit ("*") is ready and recorded
};

void TConvertSessionExecutor::Convert() {
  TPass pass = BeginPass();
  int i = 0;
  // ItemsAttempted follows the loop, so that a hook called at an item's
  // beginning (OnItemBegin) can tell whether the previous item was run or
  // the run stopped while it was being prepared.
  for (; i < ItemCount && !StopRequested_ && !pass.Refused; ItemsAttempted = ++i) {
    if (OnItemBegin && !OnItemBegin(i)) continue;
    const std::string unit = pass.NToN ? pass.NToN->ItemSourceName(i) : "*";
    if (SkipDoneItem(pass, i, unit)) continue;
    std::string itemName;
    const TReadied readied = ReadyItem(pass, i, unit, itemName);
    if (readied == TReadied::Stopped) break;
    if (readied == TReadied::Failed) continue;
    if (!LoadItem(pass, itemName)) continue;
    FinishItem(pass, unit, itemName);
  }
  EndPass(pass, i);
  WriteSummary(i);
  if (BatchOutputer_) BatchOutputer_->FinishBatch(TotalRecords);
  Session_->ItemMapOptions().AfterRun();
}

TConvertSessionExecutor::TPass TConvertSessionExecutor::BeginPass() {
  TPass pass;
  pass.NToN = dynamic_cast<TNToNItemMapOptions*>(&Session_->ItemMapOptions());
  pass.DestColumns = pass.NToN ? dynamic_cast<TTableItemMapDestColumnOptions*>(&pass.NToN->DestColumns()) : nullptr;
  pass.SessionDone = Resume_ && RunState_->IsComplete(SessionKey_);
  TotalRecords = 0;
  ItemsSkipped = 0;
  FailedItemsCommitted = 0;
  SharedCommitted_ = -1;
  Output("Start Convert");
  return pass;
}

bool TConvertSessionExecutor::SkipDoneItem(const TPass& pass, int i, const std::string& unit) {
  if (!Resume_) return false;
  const TRunState::TItem* rec = RunState_->Find(SessionKey_, unit);
  if (!pass.SessionDone && !(pass.NToN && rec && rec->Done)) return false;
  ++ItemsSkipped;
  if (pass.NToN && rec)
    Output("Skipped " + unit + ": copied completely by the stopped run (" + std::to_string(rec->Rows) + " rows, " +
           std::to_string(rec->Rejected) + " rejected)");
  else if (pass.NToN)
    Output("Skipped " + unit + ": copied completely by the stopped run");
  else if (i == 0)
    Output("Skipped: the session was completed by the stopped run");
  return true;
}

TConvertSessionExecutor::TReadied TConvertSessionExecutor::ReadyItem(TPass& pass, int i, const std::string& unit,
                                                                     std::string& itemName) {
  // The first item of a unit that reaches its target readies and records
  // it: each table of a table set, or the first item of any other session.
  const bool beginsUnit = pass.NToN || !pass.UnitBegun;
  bool freshStartRefused = false;
  try {
    Session_->PrepareItem(i);
    // A Stop that came while the item was prepared ends the run before
    // anything of this item reaches the target.
    if (StopRequested_) return TReadied::Stopped;
    itemName = Session_->CurrentSourceItemName();
    if (itemName.empty()) itemName = unit;
    if (Resume_ && beginsUnit) {
      freshStartRefused = true;
      PrepareFreshStart(i, unit);
      freshStartRefused = false;
    }
    // A target table marked "To Be Created" is created before its rows.
    if (pass.DestColumns && pass.DestColumns->IsNewTable) {
      Record([&] { RunState_->RecordCreated(SessionKey_, unit, Session_->CurrentDestItemName()); }, itemName);
      pass.DestColumns->CreateDestItem();
      for (const std::string& note : pass.DestColumns->CreationNotes()) Output(itemName + ": " + note);
    }
    if (beginsUnit) {
      Record([&] { RunState_->RecordStarted(SessionKey_, unit, Session_->CurrentDestItemName()); }, itemName);
      pass.UnitBegun = true;
    }
    return TReadied::Ready;
  } catch (const std::exception& e) {
    ReportFailure(e.what(), "ConvertSession.ConfigOne(" + std::to_string(i) + ")");
    // An item that failed before it was read is named as the session names it.
    if (itemName.empty()) itemName = Session_->ItemMapOptions().ItemSourceName(i);
    if (itemName.empty()) itemName = "Item on index: " + std::to_string(i);
    FailedItems.push_back(itemName);
    ++ItemsFailedOutright;
    pass.AllDone = false;
    // Items sharing one target must not load into a target refused for them.
    if (!pass.NToN && freshStartRefused) pass.Refused = true;
    return TReadied::Failed;
  }
}

bool TConvertSessionExecutor::LoadItem(TPass& pass, const std::string& itemName) {
  if (!Session_->ShouldConvertItem()) return true;
  // Where a failure happened is read from these; an item that fails before
  // its loop must not show the previous item's.
  Converter_.CurrentStep.clear();
  Converter_.LoopCount = 0;
  Converter_.Status().ErrorCount = 0;
  Converter_.Status().StopMessage.clear();
  try {
    Converter_.Execute();
    return true;
  } catch (const std::exception& e) {
    std::string reason = Converter_.CurrentStep.empty() ? e.what() : Converter_.CurrentStep;
    char buf[512];
    std::snprintf(buf, sizeof buf, "MaybeExceptReason: %s , DataIndex: %lld. ", reason.c_str(),
                  static_cast<long long>(Converter_.LoopCount));
    TLog::Logger().Debug(buf);
    ReportFailure(e.what(), "GridDataConverter.Execute");
    ReportCommitted(itemName);
    CheckBadFile(itemName);
    TotalErrors += Converter_.Status().ErrorCount;
    FailedItems.push_back(itemName);
    ++ItemsFailedOutright;
    pass.AllDone = false;
    return false;
  }
}

void TConvertSessionExecutor::FinishItem(TPass& pass, const std::string& unit, const std::string& itemName) {
  bool indexesOk = true;
  try {
    // A table created for this item gets its indexes after its rows.
    if (pass.DestColumns) pass.DestColumns->CreateDestIndexes();
  } catch (const std::exception& e) {
    // The rows are in, but the table is not what the source has: a failed
    // part of the item, and the run's status says so.
    indexesOk = false;
    ++IndexFailures;
    const std::string text = itemName + ": its rows are loaded, but creating its indexes failed\r\n" + e.what();
    Output(text);
    TLog::Logger().Error(text);
  }
  // Rejected rows the bad-record file could not keep are lost: a resumed
  // run copies the table again.
  const bool badFileOk = !Session_->ShouldConvertItem() || CheckBadFile(itemName);
  const TConvertStatus& st = Converter_.Status();
  TotalRecords += st.SucceededRows;
  TotalErrors += st.ErrorCount;
  if (!st.StopMessage.empty()) ErrorLimitReached = true;
  const bool complete = !Converter_.IsStopped() && st.StopMessage.empty() && badFileOk && indexesOk;
  if (!complete) pass.AllDone = false;
  if (complete && pass.NToN && RunState_) {
    try {
      RunState_->RecordDone(SessionKey_, unit, Session_->CurrentDestItemName(), st.SucceededRows, st.ErrorCount);
    } catch (const std::exception& e) {
      // The rows are in; a resumed run will load this table again from the start.
      Output(e.what());
      TLog::Logger().Error(e.what());
      pass.AllDone = false;
    }
  }
  if (Converter_.IsStopped() || st.ErrorCount > 0 || !indexesOk) {
    FailedItems.push_back(itemName);
    ItemDone("Partly");
  } else {
    SucceededItems.push_back(itemName);
    ItemDone("Success");
  }
}

void TConvertSessionExecutor::EndPass(TPass& pass, int itemsRun) {
  FinishSharedWriter();
  ReportSharedCommitted();
  ItemsAttempted = itemsRun;
  if (itemsRun < ItemCount) pass.AllDone = false;
  StopRequested_ = false;
  Converter_.ClearStop();
  if (OnItemBegin) OnItemBegin(-1);
  Completed = pass.AllDone && ItemsFailedOutright == 0;
  if (RunState_ && Completed && RecordsCompletion) {
    try {
      if (!pass.NToN && !pass.SessionDone)
        RunState_->RecordDone(SessionKey_, "*", Session_->CurrentDestItemName(), TotalRecords, TotalErrors);
      RunState_->RecordComplete(SessionKey_);
    } catch (const std::exception& e) {
      Output(e.what());
      TLog::Logger().Error(e.what());
    }
  }
}

void TConvertSessionExecutor::WriteSummary(int itemsRun) {
  TRunSummary summary;
  summary.Word = RunUnitWord(Session_->ConvertTypeOptions());
  summary.ItemCount = ItemCount;
  summary.ItemsRun = itemsRun;
  summary.ItemsSkipped = ItemsSkipped;
  summary.TotalRecords = TotalRecords;
  summary.ItemsFailedOutright = ItemsFailedOutright;
  summary.SharedCommitted = SharedCommitted_;
  summary.FailedItemsCommitted = FailedItemsCommitted;
  summary.FailedItems = FailedItems;
  CommittedRecords = summary.CommittedRecords();
  WriteRunSummary(summary, [this](const std::string& line) { Output(line); });
}

}  // namespace velmora
