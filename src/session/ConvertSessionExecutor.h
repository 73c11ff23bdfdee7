#pragma once
//! Runs every item of a session in order with one converter, keeps going
//! when an item fails, and ends with a summary written through the outputer.
//!
//! Threads: Execute runs on one thread; Stop may be called from another (it
//! only sets flags). The outcome counters are read after Execute returns.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "session/ConvertItem.h"
#include "session/ConvertOutputer.h"
#include "session/GridDataConverter.h"

namespace velmora {

class TConvertSession;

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

  // The outcome of the last Execute.
  int ItemCount = 0;
  int ItemsAttempted = 0;
  std::int64_t TotalRecords = 0;
  //! Rows rejected over all items (in the bad-record files).
  std::int64_t TotalErrors = 0;
  std::vector<std::string> FailedItems;  //!< failed or partly converted
  std::vector<std::string> SucceededItems;
  int ItemsFailedOutright = 0;  //!< items that ended with an error ("Failed")
  bool ErrorLimitReached = false;
  bool WasStopped = false;

  TGridDataConverter& Converter() { return Converter_; }

 protected:
  virtual void Convert();

 private:
  TConvertItem Item_;
  TGridDataConverter Converter_;
  TBatchOutputer* BatchOutputer_ = nullptr;
  std::atomic<bool> StopRequested_{false};
  void Output(const std::string& text);
  void ReportFailure(const std::string& message, const std::string& where);
  void ItemDone(const std::string& word);
};

}  // namespace velmora
