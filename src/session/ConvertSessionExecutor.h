#pragma once
//! Runs every item of a session in order with one converter, keeps going
//! when an item fails, and ends with a summary written through the outputer.
//!
//! Threads: Execute runs on one thread; Stop may be called from another (it
//! only sets flags). The outcome counters are read after Execute returns.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/ConvertItem.h"
#include "session/ConvertOutputer.h"
#include "session/GridDataConverter.h"

namespace velmora {

class TConvertSession;
class TRunState;

//! Item-level display of a session of several items (the window's grid or
//! bar); all optional.
class TBatchOutputer {
 public:
  virtual ~TBatchOutputer() = default;
  virtual void SetItemSource(const std::string& name) = 0;
  virtual void SetItemStatus(const std::string& word) = 0;
  virtual void SetItemRecords(std::int64_t n) = 0;
  virtual void SetItemDest(const std::string& name) = 0;
  virtual void StartBatch() = 0;
  virtual void SetItemCount(int n) = 0;
  virtual void FinishBatch(std::int64_t total) = 0;
  virtual void ShowNotice(const std::string& text) = 0;
};

class TSessionExecutor {
 public:
  virtual ~TSessionExecutor() = default;
  virtual void SetSession(TConvertSession* session) { Session_ = session; }
  void SetOutputer(TOutputer* outputer) { Outputer_ = outputer; }
  virtual bool Execute() = 0;
  virtual void Stop() = 0;

 protected:
  TConvertSession* Session_ = nullptr;
  TOutputer* Outputer_ = nullptr;
};

class TConvertSessionExecutor : public TSessionExecutor {
 public:
  TConvertSessionExecutor();
  void SetSession(TConvertSession* session) override;
  void SetBatchOutputer(TBatchOutputer* outputer) { BatchOutputer_ = outputer; }
  //! Window mode: also writes the diagnostic copy of the session first.
  bool GUIMode = false;
  //! Runs the items; false when an error outside the item loop ended the run.
  bool Execute() override;
  //! Ends the run after the current row; the summary is still written.
  void Stop() override;
  //! Records the run in a state file (not owned; null: no record) under the
  //! session's key (TRunState::SessionKey). With resume, items the file lists
  //! as done are skipped and items a stopped run began start fresh: a target
  //! table that run created is dropped and created again, a replacing load
  //! empties its target anyway, and an appending load into a table that
  //! already holds rows is refused (its rows would be loaded twice). A table
  //! set copied table by table is resumed per table; any other session as a
  //! whole. A failure to write the file fails the item before it touches
  //! the target.
  void SetRunState(TRunState* state, bool resume, const std::string& sessionKey);

  // The outcome of the last Execute.
  int ItemCount = 0;
  int ItemsAttempted = 0;
  std::int64_t TotalRecords = 0;
  //! The rows this run left in its targets: TotalRecords, and when items
  //! failed, with the rows they committed (for a shared target, what all its
  //! items committed). What "Total Committed Records" says when it is written.
  std::int64_t CommittedRecords = 0;
  //! Rows rejected over all items (in the bad-record files).
  std::int64_t TotalErrors = 0;
  std::vector<std::string> FailedItems;  //!< failed or partly converted
  std::vector<std::string> SucceededItems;
  int ItemsFailedOutright = 0;  //!< items that ended with an error ("Failed")
  bool ErrorLimitReached = false;
  bool WasStopped = false;
  //! Items skipped because the state file lists them as done (resume).
  int ItemsSkipped = 0;
  //! Rows committed in the targets of items that failed (their rows are not
  //! in TotalRecords); -1 when a writer could not tell.
  std::int64_t FailedItemsCommitted = 0;
  //! Items whose bad-record file could not be written: their rejected rows
  //! are not all kept.
  int BadFileFailures = 0;
  //! Items created by the run whose rows are loaded but some of whose
  //! indexes failed: a failed part of the item, which is then not complete.
  int IndexFailures = 0;
  //! Every item ran to its end (or was skipped as done) with nothing failed,
  //! stopped or lost: what a "complete" record in the run state says.
  bool Completed = false;

  //! Called on the executing thread with each item's index before anything is
  //! written about that item, and with -1 after the last item, before the
  //! totals (a run split over processes files each item's lines apart). An
  //! item it returns false for is left to another process: not run, counted
  //! or written about here. The answer for -1 is not used.
  std::function<bool(int)> OnItemBegin;
  //! False: the session is never recorded as complete in the run state, as
  //! when this run copies only part of a table set and other processes the rest.
  bool RecordsCompletion = true;

  TGridDataConverter& Converter() { return Converter_; }

 protected:
  virtual void Convert();

 private:
  TConvertItem Item_;
  TGridDataConverter Converter_;
  TBatchOutputer* BatchOutputer_ = nullptr;
  std::atomic<bool> StopRequested_{false};
  TRunState* RunState_ = nullptr;
  bool Resume_ = false;
  std::string SessionKey_;
  std::int64_t SharedCommitted_ = -1;  // rows committed by a shared target's load, when it failed
  void Output(const std::string& text);
  void ReportFailure(const std::string& message, const std::string& where);
  void ItemDone(const std::string& word);
  //! Says where a failed item stopped and how many of its rows are committed.
  void ReportCommitted(const std::string& itemName);
  //! Commits what the items sharing one target loaded when the last of them
  //! did not (see TConvertItem::FinishSharedWriter); a failure fails the run.
  void FinishSharedWriter();
  //! After the items of a shared target of which some failed: the rows
  //! committed in it by all of them.
  void ReportSharedCommitted();
  //! Reports a bad-record file that could not be written; false then.
  bool CheckBadFile(const std::string& itemName);
  //! Resume: readies item i, which a stopped run began, for a fresh start.
  //! Throws Exception when it must not run again (see SetRunState).
  void PrepareFreshStart(int i, const std::string& unit);
  //! Writes a state record; throws Exception naming the item when it cannot.
  void Record(const std::function<void()>& write, const std::string& itemName);

  // The steps of Convert: a pass over the items, each item skipped as done
  // by a stopped run, or readied, loaded and finished; then the pass ends
  // (shared target, run state) and the summary is written.
  struct TPass;
  enum class TReadied { Ready, Failed, Stopped };
  TPass BeginPass();
  //! Resume: true (and said) for an item the stopped run completed.
  bool SkipDoneItem(const TPass& pass, int i, const std::string& unit);
  //! Prepares item i and its target (fresh start, creation, state record);
  //! a failure is reported and counted. Stopped: a Stop came meanwhile.
  TReadied ReadyItem(TPass& pass, int i, const std::string& unit, std::string& itemName);
  //! Copies the item's rows; false when it failed (reported and counted).
  bool LoadItem(TPass& pass, const std::string& itemName);
  //! Indexes, bad-record file, totals and state record of a loaded item.
  void FinishItem(TPass& pass, const std::string& unit, const std::string& itemName);
  void EndPass(TPass& pass, int itemsRun);
  void WriteSummary(int itemsRun);
};

}  // namespace velmora
