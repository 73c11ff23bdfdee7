#include "session/ConvertSessionExecutor.h"

#include <cstdio>

#include "base/Log.h"
#include "base/TextUtils.h"
#include "session/ConvertSession.h"
#include "session/models/ItemMapColumnOptions.h"
#include "session/models/ItemMapOptions.h"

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
  TotalErrors = 0;
  FailedItems.clear();
  SucceededItems.clear();
  ItemsFailedOutright = 0;
  ErrorLimitReached = false;
  WasStopped = false;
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

void TConvertSessionExecutor::Convert() {
  // Sessions of this system read table sets; the unit word follows the
  // source's store type and falls back to "tables" for a table set.
  const TConvertTypeOptions& type = Session_->ConvertTypeOptions();
  std::string word = "files";
  if (type.SourceStoreType == "TableSet" || type.SourceType == "TableSet")
    word = "tables";
  else if (type.SourceStoreType == "MongoCollectionSet")
    word = "collections";

  TotalRecords = 0;
  Output("Start Convert");
  int i = 0;
  for (; i < ItemCount && !StopRequested_; ++i) {
    std::string itemName;
    try {
      Session_->PrepareItem(i);
      itemName = Session_->CurrentSourceItemName();
      // A target table marked "To Be Created" is created before its rows.
      if (auto* nton = dynamic_cast<TNToNItemMapOptions*>(&Session_->ItemMapOptions()))
        if (auto* dest = dynamic_cast<TTableItemMapDestColumnOptions*>(&nton->DestColumns()))
          if (dest->IsNewTable) dest->CreateDestItem();
    } catch (const std::exception& e) {
      ReportFailure(e.what(), "ConvertSession.ConfigOne(" + std::to_string(i) + ")");
      if (itemName.empty()) itemName = "Item on index: " + std::to_string(i);
      FailedItems.push_back(itemName);
      ++ItemsFailedOutright;
      continue;
    }
    if (Session_->ShouldConvertItem()) {
      try {
        Converter_.Execute();
      } catch (const std::exception& e) {
        std::string reason = Converter_.CurrentStep.empty() ? e.what() : Converter_.CurrentStep;
        char buf[512];
        std::snprintf(buf, sizeof buf, "MaybeExceptReason: %s , DataIndex: %lld. ", reason.c_str(),
                      static_cast<long long>(Converter_.LoopCount));
        TLog::Logger().Debug(buf);
        ReportFailure(e.what(), "GridDataConverter.Execute");
        TotalErrors += Converter_.Status().ErrorCount;
        FailedItems.push_back(itemName);
        ++ItemsFailedOutright;
        continue;
      }
    }
    try {
      // A table created for this item gets its indexes after its rows.
      if (auto* nton = dynamic_cast<TNToNItemMapOptions*>(&Session_->ItemMapOptions()))
        if (auto* dest = dynamic_cast<TTableItemMapDestColumnOptions*>(&nton->DestColumns())) dest->CreateDestIndexes();
    } catch (const std::exception& e) {
      TLog::Logger().Debug("ConvertSession.AfterConvertOne(" + std::to_string(i) + "): " + e.what());
      Output(e.what());
    }
    const TConvertStatus& st = Converter_.Status();
    TotalRecords += st.SucceededRows;
    TotalErrors += st.ErrorCount;
    if (!st.StopMessage.empty()) ErrorLimitReached = true;
    if (Converter_.IsStopped() || st.ErrorCount > 0) {
      FailedItems.push_back(itemName);
      ItemDone("Partly");
    } else {
      SucceededItems.push_back(itemName);
      ItemDone("Success");
    }
  }
  ItemsAttempted = i;
  StopRequested_ = false;
  Output("Total Convert Records: " + std::to_string(TotalRecords));
  Output("End Convert");
  if (ItemCount > 1) {
    int n = i;
    int f = static_cast<int>(FailedItems.size());
    Output("Total " + std::to_string(ItemCount) + " " + word);
    Output("Converted " + std::to_string(n) + " " + word);
    Output("Succeeded " + std::to_string(n - f) + " " + word);
    Output("Failed (partly) " + std::to_string(f) + " " + word);
    if (f > 0) {
      Output("Failed (partly) " + word + ":");
      for (const auto& name : FailedItems) Output(name);
    }
  }
  if (BatchOutputer_) BatchOutputer_->FinishBatch(TotalRecords);
  Session_->ItemMapOptions().AfterRun();
}

}  // namespace velmora
