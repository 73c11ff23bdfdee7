/*
 * Drives a conversion through its pages. The constructor gets a session from the factory, creates
 * the pages for the session's source and target types, builds a view configuration that binds
 * controllers to them, and connects the dialog and run-page buttons. Next dispatches by page index
 * to a per-page step that validates and saves that page's controller before moving on; on the
 * summary page it commits everything and starts the run, whose Finished signal lands in RunEnded.
 * SourceKey records what the source holds, so the target side is rebuilt only when it really
 * changed. The subclasses supply only their step lists, and NewWizard maps type names to them.
 */
#include "wizard/ConvertWizard.h"

#include <QGuiApplication>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "session/models/QuerySourceOptions.h"
#include "session/models/TableSourceOptions.h"
#include "dbaccess/dialogs/Prompter.h"
#include "wizard/WizardSupport.h"
#include "wizard/controllers/ConvertExecuteController.h"
#include "wizard/controllers/FieldMapController.h"
#include "wizard/controllers/ItemMapController.h"
#include "wizard/controllers/SummaryControllers.h"
#include "wizard/controllers/TableSourceController.h"
#include "wizard/pages/DestPages.h"
#include "wizard/pages/SourcePages.h"

namespace velmora {

TConvertWizard::TConvertWizard(const std::string& convertType, const TConvertSessionObjectFactory& factory,
                               TSessionManager* manager, QWidget* parent)
    : Factory_(factory) {
  // Kept so the destructor can put the application's display name back.
  OldDisplayName_ = QGuiApplication::applicationDisplayName();
  Session_ = factory.NewSession(TConvertTypeOptions::FromConvertType(convertType));
  const TConvertTypeOptions& type = Session_->ConvertTypeOptions();
  Dialog_ = std::make_unique<TWizardDialog>(parent);
  // Pages in order: source, target, (item map), summary, run.
  QWidget* source = nullptr;
  if (type.SourceType == "Table")
    source = new TOpenTableDlg(Dialog_.get());
  else if (type.SourceType == "Query")
    source = new TOpenQueryDlg(Dialog_.get());
  else
    source = new TSelectSourceDBSchemaDlg(Dialog_.get());
  const bool sets = TConvertTypeOptions::IsSetType(type.SourceType) && TConvertTypeOptions::IsSetType(type.DestType);
  // The set target page is used only when both sides are set types; otherwise the single-table
  // target page.
  QWidget* dest = sets ? static_cast<QWidget*>(new TSelectDestDBSchemaDlg(Dialog_.get()))
                       : static_cast<QWidget*>(new TSetTableDlg(Dialog_.get()));
  // The page order fixes the indexes: source 0, target 1, item map 2 when present, then summary at
  // count-2 and run at count-1. With an item map that is 5 pages, summary 3 and run 4; without
  // one, 4 pages, summary 2 and run 3.
  Pages_ = {source, dest};
  if (type.IsNToN()) {
    ItemMap_ = new TItemMapDlg(Dialog_.get());
    Pages_.push_back(ItemMap_);
  }
  Summary_ = new TSummaryDlg(type.DestType == "Table", Dialog_.get());
  Run_ = new TOutputDlg(TConvertTypeOptions::IsSetType(type.SourceType),
                        type.IsNToN() ? QStringLiteral("View Last") : QStringLiteral("View"), Dialog_.get());
  Pages_.push_back(Summary_);
  Pages_.push_back(Run_);
  for (QWidget* p : Pages_) Dialog_->AddPage(p);
  Config_ = std::make_unique<TConvertSessionViewConfiguration>(
      *Session_, TWizardPages{source, dest, ItemMap_, Summary_, Run_}, manager);

  connect(Dialog_->btnNext, &QPushButton::clicked, this, &TConvertWizard::Next);
  connect(Dialog_->btnBack, &QPushButton::clicked, this, &TConvertWizard::Back);
  connect(Run_->btnBack, &QPushButton::clicked, this, &TConvertWizard::Back);
  connect(Run_->btnStop, &QPushButton::clicked, this, &TConvertWizard::Stop);
  connect(Run_->btnSaveSession, &QPushButton::clicked, this, [this] { SaveSession(); });
  connect(Run_->btnView, &QPushButton::clicked, this, &TConvertWizard::View);
  connect(Run_->btnClose, &QPushButton::clicked, this, [this] { RequestClose(); });
  // CanClose always answers false: when closing is allowed, RequestClose itself closes the dialog
  // through CloseNow.
  Dialog_->CanClose = [this] { return RequestClose(), false; };
  connect(&Config_->Execution(), &TConvertSessionExecuteController::Finished, this, &TConvertWizard::RunEnded);
  if (auto* items = Config_->NToNItemMap()) {
    connect(&Config_->Execution(), &TConvertSessionExecuteController::ItemDone, this,
            [items](const QString& source, const QString& result, qint64 rows) {
              // Each finished item writes its result and row count into every grid row whose
              // Source string equals the reported source.
              const auto& list = items->Grid().Rows();
              for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i].Source == source.toStdString())
                  items->Grid().SetResult(static_cast<int>(i), result.toStdString(), std::to_string(rows));
              }
            });
  }
}

TConvertWizard::~TConvertWizard() {
  // The run first: its thread uses the session and the controllers.
  if (Config_ && IsRunning()) {
    Config_->Stop();
    WaitForRun(60000);
  }
  // Reset explicitly to fix the order: the controllers go before the dialog that owns their pages,
  // and the session goes last because the controllers point into its models.
  Config_.reset();
  Dialog_.reset();
  Session_.reset();
  QGuiApplication::setApplicationDisplayName(OldDisplayName_);
}

void TConvertWizard::Show(int page) {
  Dialog_->ShowPage(page);
  const bool run = page == RunPageIndex();
  // On the run page the dialog's navigation is hidden; that page has its own Back, Stop and Close
  // buttons.
  Dialog_->ShowNavigation(!run);
  // The first page has nowhere to go back to.
  Dialog_->btnBack->setVisible(page > 0);
  // The summary is rebuilt each time it is shown, so it reflects what the earlier pages saved.
  if (page == SummaryPage()) FillSummary();
}

void TConvertWizard::Open() {
  Dialog_->SetSteps(Steps());
  // This is the baseline key, so a first Next with an untouched source does not rebuild the target
  // side.
  LastSourceKey_ = SourceKey();
  Show(0);
  Dialog_->show();
}

int TConvertWizard::ShowFresh() {
  Open();
  return RunModal(*Dialog_);
}

void TConvertWizard::LoadSession(const std::string& file) {
  TLog::Logger().Debug("Load session file: " + file);
  Dialog_->SetSteps(Steps());
  Config_->LoadSessionFile(file);
  // The key is taken after loading, so Back and then Next with an unchanged source keep the loaded
  // mapping.
  LastSourceKey_ = SourceKey();
  Show(SummaryPage());
  Dialog_->show();
}

int TConvertWizard::ShowSession(const std::string& file) {
  LoadSession(file);
  return RunModal(*Dialog_);
}

std::string TConvertWizard::SourceKey() const {
  const TSourceSetOptions& set = Session_->SourceSetOptions();
  if (auto* n = dynamic_cast<const TNItemSourceSetOptions*>(&set)) {
    auto* choice = dynamic_cast<const TSchemaChoiceOptions*>(&n->Choice());
    // A set source gives its schema followed by each chosen item on its own line: schema S with
    // items A and B gives "S\nA\nB". A choice that is not a schema choice starts with an empty
    // schema.
    std::string key = choice ? choice->Schema() : std::string();
    for (const auto& item : n->Choice().GetItems()) key += "\n" + item;
    return key;
  }
  const TSourceOptions& s = set.Source();
  // A query source is keyed by its SQL text, a table source by "schema\ntable", and any other
  // source by its item name.
  if (auto* q = dynamic_cast<const TQuerySourceOptions*>(&s)) return q->Sql();
  if (auto* t = dynamic_cast<const TTableSourceOptions*>(&s)) return t->Schema() + "\n" + t->Table();
  return s.GetItemName();
}

void TConvertWizard::Next() {
  try {
    const int page = CurrentPage();
    if (page == SourcePage())
      SourceNext();
    else if (page == DestPage())
      DestNext();
    else if (page == ItemMapPage())
      ItemMapNext();
    else if (page == SummaryPage())
      StartRun();
  } catch (const std::exception& e) {
    // An exception from any step is shown in an error box, and the current page stays.
    Prompter().Error(Dialog_.get(), AppTitle(), QString::fromStdString(e.what()));
  }
}

void TConvertWizard::SourceNext() {
  TDataConvertController& source = Config_->SourceController();
  // On failure nothing is saved and the page does not change.
  if (!source.ValidateAll()) return;
  source.SaveAll();
  // A source changed since the target side was last built (a query typed,
  // tables ticked) rebuilds it before it is shown; an unchanged one keeps
  // what the person mapped.
  std::string key = SourceKey();
  if (key != LastSourceKey_) {
    // The source's change is announced only when the key really differs, and the new key becomes
    // the baseline.
    source.NotifyChanged(nullptr);
    LastSourceKey_ = key;
  }
  Show(DestPage());
}

void TConvertWizard::DestNext() {
  TDataConvertController& dest = Config_->DestController();
  TDataConvertController& fields = Config_->FieldMapController();
  // Target and field map share the target page, so both must pass before either is stored.
  if (!dest.ValidateAll() || !fields.ValidateAll()) return;
  dest.SaveAll();
  fields.Commit();
  Show(ItemMap_ ? ItemMapPage() : SummaryPage());
}

void TConvertWizard::ItemMapNext() {
  TDataConvertController& items = Config_->ItemMapController();
  if (!items.ValidateAll()) return;
  items.SaveAll();
  Show(SummaryPage());
}

void TConvertWizard::FillSummary() {
  Summary_->Summary()->setPlainText(QString::fromStdString(Session_->GetDescription()));
  if (Config_->Preview()) Config_->Preview()->Refill();
}

void TConvertWizard::StartRun() {
  // Everything is checked before the page changes: a session opened at the
  // summary was never checked page by page.
  if (!Config_->Mapper().ValidateAll()) return;
  Config_->Commit();
  Show(RunPageIndex());
  Run_->SetRunning(true);
  // False means the run did not start; RunEnded(false) resets the run page and emits RunFinished,
  // as a run that ended would.
  if (!Config_->Execute()) RunEnded(false);
}

void TConvertWizard::RunEnded(bool ok) {
  Run_->SetRunning(false);
  if (auto* items = Config_->NToNItemMap()) {
    try {
      // AfterRun errors are only logged, so the result and row columns are still shown and
      // RunFinished is still emitted.
      items->AfterRun();
    } catch (const std::exception& e) {
      TLog::Logger().Error(std::string("TNToNItemMapController.AfterRun, ") + e.what());
    }
    items->UI().grdTables->setColumnHidden(TItemMapModel::colResult, false);
    items->UI().grdTables->setColumnHidden(TItemMapModel::colRows, false);
  }
  emit RunFinished(ok);
}

void TConvertWizard::Back() {
  // While a run goes, Back does nothing; on page 0 it stays put.
  if (IsRunning()) return;
  const int page = CurrentPage();
  if (page > 0) Show(page - 1);
}

bool TConvertWizard::IsRunning() const { return Config_->Execution().IsRunning(); }

bool TConvertWizard::WaitForRun(int timeoutMs) { return Config_->Execution().WaitForFinished(timeoutMs); }

void TConvertWizard::Stop() { Config_->Stop(); }

bool TConvertWizard::SaveSession() {
  if (IsRunning()) return false;
  bool saved = Config_->SaveSession();
  // Only a successful save writes the file name into the run page's output text.
  if (saved) Run_->findChild<QPlainTextEdit*>(QStringLiteral("memOutput"))->appendPlainText(
      QStringLiteral("Session saved: ") + QString::fromStdString(Session_->FileName));
  return saved;
}

void TConvertWizard::View() {
  try {
    Config_->ViewResult();
  } catch (const std::exception& e) {
    Prompter().Error(Dialog_.get(), AppTitle(), QString::fromStdString(e.what()));
  }
}

bool TConvertWizard::RequestClose() {
  // Closed_ makes any later request, such as the close box after Close, return true without
  // closing again.
  if (Closed_) return true;
  if (IsRunning()) {
    Prompter().Warning(Dialog_.get(), AppTitle(),
                       QStringLiteral("A conversion is running. Press Stop first, then close the wizard."));
    return false;
  }
  // Only the run page asks about saving; a save that was wanted but did not happen keeps the
  // wizard open.
  if (CurrentPage() == RunPageIndex() && !Config_->CloseQuery()) return false;
  Closed_ = true;
  Dialog_->CloseNow();
  return true;
}

std::vector<std::pair<QString, QString>> T1To1Wizard::Steps() const {
  // The step lists have 4 entries for the 4-page wizards and 5 for the N-to-N wizard, one per page
  // in page order.
  return {{"Source", "Config Source"}, {"Target", "Set Target"}, {"Summary", "Summary"}, {"Convert", "Convert Data"}};
}

std::vector<std::pair<QString, QString>> TNTo1Wizard::Steps() const {
  return {{"Open Source", "Open Source Set"}, {"Target", "Set Target"}, {"Summary", "Summary"}, {"Convert", "Convert Data"}};
}

std::vector<std::pair<QString, QString>> TNToNWizard::Steps() const {
  return {{"Open Source", "Open Source Set"},
          {"Target", "Set Target Set"},
          {"Map", "Map Items"},
          {"Summary", "Summary"},
          {"Convert", "Convert Data"}};
}

std::unique_ptr<TConvertWizard> NewWizard(const std::string& convertType, const TConvertSessionObjectFactory& factory,
                                          TSessionManager* manager, QWidget* parent) {
  // Type names are matched exactly; any other name throws before a wizard is built.
  if (convertType == "TableToTable" || convertType == "QueryToTable")
    return std::make_unique<T1To1Wizard>(convertType, factory, manager, parent);
  if (convertType == "TableSetToTable") return std::make_unique<TNTo1Wizard>(convertType, factory, manager, parent);
  if (convertType == "TableSetToTableSet") return std::make_unique<TNToNWizard>(convertType, factory, manager, parent);
  throw Exception("Unknown conversion type: " + convertType);
}

}  // namespace velmora
