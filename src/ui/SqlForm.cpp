/*
 * The query window: a SQL editor above a stacked grid/info panel, with a status line below. Run
 * takes the selection or the whole text, expands DEFINE values, prompts for macros, and then takes
 * one of two paths. The query path runs one statement through a TStatementRunner, reads the first
 * block and the edit target on the worker, and shows the rows through TQueryResultModel. The
 * script path runs a TDBSqlExecutor and reports affected rows as it goes. Both pass a work lambda
 * and a done callback to Worker_->Run; each done path ends in Finish, which clears the running
 * state and emits RunFinished. Run does nothing until Bind has supplied a factory and worker.
 */
#include "ui/SqlForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <atomic>

#include "base/Log.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBLogon.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/SqlExecutor.h"
#include "dbaccess/SqlScriptSplitter.h"
#include "dbaccess/StatementRunner.h"
#include "dbaccess/dialogs/DBWorker.h"
#include "dbaccess/dialogs/Prompter.h"
#include "session/RecentFilesList.h"
#include "ui/DefinedValuesParser.h"
#include "ui/PanDBGrid.h"
#include "ui/QueryResultModel.h"
#include "ui/TextViewerForm.h"

namespace velmora {
namespace {

const QString kSqlFilter = QStringLiteral("Sql file (*.sql)");

// Each call builds a fresh list object on the "SqlFileList" key; it is used both for reading the
// entries and for adding one.
TRecentFilesList SqlMruList() {
  TRecentFilesList list;
  list.SetKey(TRecentFilesList::KeyOf("SqlFileList"));
  return list;
}

// What a query run brings back from the worker.
struct TQueryAnswer {
  // Shared by shared_ptr between the worker lambda, which fills it, and the done callback, which
  // reads it on the GUI thread after the work ends.
  bool HasResult = false;
  long long Affected = -1;
  long long Count = -1;  // -1: not counted
  std::vector<TResultRow> Rows;
  std::string Schema, Table;
  std::vector<std::string> Keys;
  QString ReadOnlyReason;
};

}  // namespace

// Example: "-- list\n select * from t" skips the comment up to the newline, then the blanks, and
// tests "select", giving true. An unclosed comment gives false, so that text takes the script
// path.
bool TSqlForm::TakesQueryPath(const QString& text) {
  // The first word after blanks and comments: a comment line above a
  // SELECT must not turn it into a script whose rows nobody sees.
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i].isSpace()) {
      ++i;
    } else if (text.mid(i, 2) == QStringLiteral("--")) {
      i = text.indexOf(u'\n', i);
      if (i < 0) return false;
    } else if (text.mid(i, 2) == QStringLiteral("/*")) {
      i = text.indexOf(QStringLiteral("*/"), i + 2);
      if (i < 0) return false;
      i += 2;
    } else {
      break;
    }
  }
  // Only the first six letters are compared, after lower-casing.
  const QString rest = text.mid(i).left(6).toLower();
  return rest.startsWith(QStringLiteral("select")) || rest.startsWith(QStringLiteral("pragma"));
}

TSqlForm::TSqlForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SqlForm"));
  setWindowTitle(QStringLiteral("Query"));

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("tlbSql"));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QStyle* s = style();
  TbLoad_ = new QToolButton(bar);
  TbLoad_->setObjectName(QStringLiteral("tbLoad"));
  TbLoad_->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
  TbLoad_->setText(QStringLiteral("Open"));
  TbLoad_->setToolTip(QStringLiteral("Open Sql File"));
  TbLoad_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // A click on the button opens a file; its arrow shows the recent-files menu.
  TbLoad_->setPopupMode(QToolButton::MenuButtonPopup);
  TbLoad_->setMenu(new QMenu(TbLoad_));
  bar->addWidget(TbLoad_);
  QAction* save = bar->addAction(s->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save"));
  save->setObjectName(QStringLiteral("tbSave"));
  save->setToolTip(QStringLiteral("Save Sql"));
  save->setShortcut(QKeySequence::Save);
  // Limited to this form and its children, so several query windows do not fight over Ctrl+S, F8
  // and F5.
  save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  QAction* clear = bar->addAction(s->standardIcon(QStyle::SP_DialogResetButton), QStringLiteral("Clear"));
  clear->setObjectName(QStringLiteral("actClear"));
  clear->setToolTip(QStringLiteral("Clear Text"));
  bar->addSeparator();
  ActRun_ = bar->addAction(s->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("Run"));
  ActRun_->setObjectName(QStringLiteral("actRunSql"));
  ActRun_->setToolTip(QStringLiteral("Execute"));
  ActRun_->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
  ActRun_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  ActCancel_ = bar->addAction(s->standardIcon(QStyle::SP_MediaStop), QStringLiteral("Cancel"));
  ActCancel_->setObjectName(QStringLiteral("actCancelSql"));
  ActCancel_->setToolTip(QStringLiteral("Cancel the running statement"));
  ActCancel_->setEnabled(false);
  bar->addSeparator();
  QAction* wrap = bar->addAction(QStringLiteral("Wrap"));
  wrap->setObjectName(QStringLiteral("btnWrap"));
  wrap->setToolTip(QStringLiteral("Word Wrap"));
  wrap->setCheckable(true);

  Editor_ = new QsciScintilla(this);
  Editor_->setObjectName(QStringLiteral("edtSql"));
  auto* lexer = new QsciLexerSQL(Editor_);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  lexer->setDefaultFont(mono);
  lexer->setFont(mono);
  Editor_->setLexer(lexer);
  Editor_->setUtf8(true);
  Editor_->setMarginsFont(mono);
  // Wide enough for five-digit line numbers.
  Editor_->setMarginWidth(0, QStringLiteral("00000"));
  Editor_->setMarginLineNumbers(0, true);
  Editor_->setAutoIndent(true);

  Grid_ = new TPanDBGrid(this);
  // The worker is parented to the form and outlives Bind; the model gives the grid something to
  // show before Bind.
  Model_ = new TQueryResultModel(*new TDBWorker(this), this);  // replaced at Bind
  Grid_->SetResultModel(Model_);
  PnlGrid_ = new QWidget(this);
  PnlGrid_->setObjectName(QStringLiteral("pnlGrid"));
  auto* nav = new QToolBar(PnlGrid_);
  nav->setObjectName(QStringLiteral("navGrid"));
  nav->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ActPost_ = nav->addAction(QStringLiteral("Post"));
  ActPost_->setObjectName(QStringLiteral("actPost"));
  ActPost_->setToolTip(QStringLiteral("Post the edits to the database"));
  ActCancelEdits_ = nav->addAction(QStringLiteral("Cancel Edits"));
  ActCancelEdits_->setObjectName(QStringLiteral("actCancelEdits"));
  LblReadOnly_ = new QLabel(PnlGrid_);
  LblReadOnly_->setObjectName(QStringLiteral("lblReadOnly"));
  nav->addWidget(LblReadOnly_);
  auto* gridBox = new QVBoxLayout(PnlGrid_);
  gridBox->setContentsMargins(0, 0, 0, 0);
  gridBox->setSpacing(0);
  gridBox->addWidget(nav);
  gridBox->addWidget(Grid_, 1);
  MemInfo_ = new QPlainTextEdit(this);
  MemInfo_->setObjectName(QStringLiteral("memInfo"));
  MemInfo_->setReadOnly(true);
  auto* pnlInfo = new QWidget(this);
  pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
  auto* infoBox = new QVBoxLayout(pnlInfo);
  infoBox->setContentsMargins(0, 0, 0, 0);
  infoBox->addWidget(MemInfo_);
  Panels_ = new QStackedWidget(this);
  Panels_->addWidget(PnlGrid_);
  Panels_->addWidget(pnlInfo);
  // The info panel (index 1) shows first; ShowGridPanel maps true to the grid at index 0.
  Panels_->setCurrentIndex(1);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(Editor_);
  split->addWidget(Panels_);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 2);
  Status_ = new QLabel(this);
  Status_->setObjectName(QStringLiteral("SqlStatusBar"));
  Status_->setFrameShape(QFrame::StyledPanel);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  box->addWidget(bar);
  box->addWidget(split, 1);
  box->addWidget(Status_);

  // The grid's pop-up menu.
  auto* pmGrid = new QMenu(Grid_);
  pmGrid->setObjectName(QStringLiteral("pmGrid"));
  QAction* font = pmGrid->addAction(QStringLiteral("Font"));
  QAction* copy = pmGrid->addAction(QStringLiteral("Copy"));
  copy->setToolTip(QStringLiteral("Copy From Grid"));
  copy->setShortcut(QKeySequence::Copy);
  // Added to the grid so Ctrl+C works while the grid has focus, even with the menu closed.
  copy->setShortcutContext(Qt::WidgetShortcut);
  Grid_->addAction(copy);
  QAction* paste = pmGrid->addAction(QStringLiteral("Paste"));
  paste->setToolTip(QStringLiteral("Paste To Grid"));
  pmGrid->setToolTipsVisible(true);
  Grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid_, &QWidget::customContextMenuRequested, this,
          [this, pmGrid](const QPoint& p) { pmGrid->popup(Grid_->viewport()->mapToGlobal(p)); });
  connect(font, &QAction::triggered, this, [this]() {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, Grid_->font(), this);
    if (ok) Grid_->setFont(f);
  });
  connect(copy, &QAction::triggered, this, [this]() { Grid_->CopySelection(); });
  connect(paste, &QAction::triggered, this, &TSqlForm::Paste);
  connect(Grid_, &QAbstractItemView::doubleClicked, this, &TSqlForm::ShowCellValue);

  connect(TbLoad_, &QToolButton::clicked, this, &TSqlForm::OpenFile);
  connect(save, &QAction::triggered, this, &TSqlForm::SaveFile);
  connect(clear, &QAction::triggered, this, [this]() { Editor_->clear(); });
  connect(ActRun_, &QAction::triggered, this, &TSqlForm::Run);
  connect(ActCancel_, &QAction::triggered, this, &TSqlForm::Cancel);
  connect(wrap, &QAction::toggled, this,
          [this](bool on) { Editor_->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone); });
  // Only an error is reported, in the info panel; a successful post shows nothing here.
  connect(ActPost_, &QAction::triggered, this, [this]() {
    Model_->Post([this](const QString& error) {
      if (!error.isEmpty()) ShowError(error);
    });
  });
  connect(ActCancelEdits_, &QAction::triggered, this, [this]() { Model_->CancelEdits(); });
  UpdateRecentMenu();
  setFocusProxy(Editor_);
}

// Only asks the current runner or executor to stop; Finish is not called here.
TSqlForm::~TSqlForm() {
  // A statement still running is stopped; the worker ends it and frees it.
  Cancel();
}

void TSqlForm::Bind(TDBObjectFactory& factory, TDBWorker& worker) {
  Factory_ = &factory;
  Worker_ = &worker;
  // The new model is handed to the grid before the old one is deleted, so the grid never holds a
  // deleted model. FetchFailed is connected only to this model.
  auto* model = new TQueryResultModel(worker, this);
  Grid_->SetResultModel(model);
  delete Model_;
  Model_ = model;
  connect(Model_, &TQueryResultModel::FetchFailed, this, [this](const QString& e) { ShowError(e); });
}

void TSqlForm::SetSql(const QString& text) { Editor_->setText(text); }
QString TSqlForm::Sql() const { return Editor_->text(); }
QString TSqlForm::InfoText() const { return MemInfo_->toPlainText(); }
bool TSqlForm::GridShown() const { return Panels_->currentWidget() == PnlGrid_; }
QString TSqlForm::StatusText() const { return Status_->text(); }

// InfoError_ is remembered so AddInfoLine and DeleteFirstInfoLine keep the colour: red for errors,
// otherwise the form's normal text colour.
void TSqlForm::SetInfoText(const QString& text, bool error) {
  InfoError_ = error;
  MemInfo_->setPlainText(text);
  QPalette p = MemInfo_->palette();
  p.setColor(QPalette::Text, error ? QColor(Qt::red) : palette().color(QPalette::Text));
  MemInfo_->setPalette(p);
}

void TSqlForm::AddInfoLine(const QString& line) {
  const QString text = MemInfo_->toPlainText();
  // Example: empty text plus "a" gives "a"; "a" plus "b" gives "a\nb".
  SetInfoText(text.isEmpty() && MemInfo_->document()->blockCount() <= 1 ? line : text + "\n" + line, InfoError_);
}

void TSqlForm::DeleteFirstInfoLine() {
  const QString text = MemInfo_->toPlainText();
  const qsizetype eol = text.indexOf(u'\n');
  // Drops everything up to and including the first newline, e.g. "Executing...\nx" becomes "x";
  // text without a newline becomes empty.
  SetInfoText(eol < 0 ? QString() : text.mid(eol + 1), InfoError_);
}

void TSqlForm::ShowGridPanel(bool grid) { Panels_->setCurrentIndex(grid ? 0 : 1); }

QString TSqlForm::SecondsText() const {
  // Up to 15 significant digits, so 1234 ms shows as "1.234".
  return QString::number(static_cast<double>(Timer_.elapsed()) / 1000.0, 'g', 15);
}

void TSqlForm::ShowError(const QString& message) {
  // Set before adding, so the whole info text turns red. The message is followed by a blank line
  // and the info panel is brought forward.
  InfoError_ = true;
  AddInfoLine(message);
  AddInfoLine(QString());
  ShowGridPanel(false);
}

void TSqlForm::Run() {
  // Guards against a second run while one is going, and against runs before Bind.
  if (Running_ || !Factory_ || !Worker_) return;
  QString text = Editor_->hasSelectedText() ? Editor_->selectedText() : Editor_->text();
  TLog::Logger().Debug("TSqlForm.Run: " + text.toStdString());
  Affected_ = 0;
  ProgressLines_ = 0;
  Timer_.start();
  Status_->clear();
  // Drops the previous result before anything else is shown.
  Model_->Clear();
  LblReadOnly_->clear();
  SetInfoText(QStringLiteral("Executing..."), false);
  ShowGridPanel(false);

  // Definitions, then macros; the DEFINE lines never reach the database.
  const auto definitions = TDefinedValuesParser::Definitions(text);
  text = TDefinedValuesParser::Substitute(text, definitions);
  text = TDefinedValuesParser::RemoveDefineLines(text);
  std::vector<std::pair<QString, QString>> values;
  for (const QString& macro : TDefinedValuesParser::Macros(text)) {
    // Each macro is asked for in turn; a cancelled prompt inserts an empty string.
    std::optional<QString> answer = Prompter().GetText(this, QStringLiteral("Set Value"),
                                                       QStringLiteral("Enter value for \"") + macro + "\"", QString());
    values.emplace_back(macro, answer.value_or(QString()));
  }
  if (!values.empty()) text = TDefinedValuesParser::ReplaceMacros(text, values);
  // LastRunText_ holds the text after substitution, i.e. what is sent to the database.
  LastRunText_ = text;

  // Finish undoes each of these four steps on every done path.
  Running_ = true;
  ActRun_->setEnabled(false);
  ActCancel_->setEnabled(true);
  Editor_->setCursor(Qt::BusyCursor);
  if (TakesQueryPath(text))
    RunQuery(text.trimmed(), false);
  else
    RunScript(text);
}

void TSqlForm::Cancel() {
  // Both are checked; a run has only one of them set, and both are empty between runs.
  if (auto r = Runner_) r->Cancel();
  if (auto e = Executor_) e->Cancel();
}

void TSqlForm::Finish() {
  Running_ = false;
  // With the pointers reset, a late done callback fails its current-run check and returns.
  Runner_.reset();
  Executor_.reset();
  ActRun_->setEnabled(true);
  ActCancel_->setEnabled(false);
  Editor_->unsetCursor();
  emit RunFinished();
}

void TSqlForm::RunQuery(const QString& sql, bool retried) {
  TDBObjectFactory* factory = Factory_;
  const std::string text = sql.toStdString();
  const QString lower = sql.toLower();
  const bool countAllowed = !lower.startsWith(QStringLiteral("pragma")) && !lower.contains(QStringLiteral(" pivot"));
  auto runner = std::make_shared<TStatementRunner>(factory->GetConnection());
  Runner_ = runner;
  auto answer = std::make_shared<TQueryAnswer>();
  Worker_->Run(
      this,
      [factory, runner, answer, text, countAllowed]() {
        TDBDictionary& dict = factory->GetDictionary();
        const bool counting = countAllowed && dict.CanUseRecordCount(text);
        answer->HasResult = runner->Run(text);
        if (!answer->HasResult) {
          answer->Affected = runner->AffectedRows();
          return;
        }
        runner->Fetch(TQueryResultModel::kBlockRows, answer->Rows);
        if (counting) {
          TDBQuery count(factory->GetConnection());
          count.SetSQL(text);
          answer->Count = count.CountRecords();  // -1 when it fails: the count is left out
        }
        // Editable only when the rows come from one table with a key.
        auto table = SingleTableOf(text);
        if (!table) {
          answer->ReadOnlyReason = QStringLiteral("Read-only: the result does not come from one table.");
          return;
        }
        // A statement without a schema uses the dictionary's default schema, but only where the
        // dictionary supports schemas.
        answer->Schema = table->first.empty() && dict.SupportsSchemas() ? dict.GetDefaultSchema() : table->first;
        answer->Table = table->second;
        try {
          std::unique_ptr<TTableInfo> info = dict.GetTableInfo(answer->Schema, answer->Table);
          answer->Keys = info->PrimaryKeyColumns();
          if (answer->Keys.empty())
            answer->ReadOnlyReason = QStringLiteral("Read-only: table ") + QString::fromStdString(answer->Table) +
                                     QStringLiteral(" has no primary key.");
        } catch (const std::exception& e) {
          answer->ReadOnlyReason = QStringLiteral("Read-only: ") + QString::fromUtf8(e.what());
        }
      },
      [this, runner, answer, sql, retried](const QString& error) {
        // Drops the callback of a run that is no longer current, whether after Finish or after a
        // newer run.
        if (runner != Runner_) return;
        DeleteFirstInfoLine();
        if (!error.isEmpty()) {
          // On exactly this error text the whole query is run once more with retried set; a second
          // failure is shown as usual.
          if (error.trimmed() == QStringLiteral("Invalid expression") && !retried) {
            SetInfoText(QStringLiteral("Executing..."), false);
            RunQuery(sql, true);
            return;
          }
          ShowError(error);
          Finish();
          return;
        }
        if (!answer->HasResult) {
          // A negative count is shown as 0.
          Affected_ = std::max<long long>(answer->Affected, 0);
          AddInfoLine(QString::number(Affected_) + QStringLiteral(" Affected"));
          AddInfoLine(SecondsText() + QStringLiteral(" seconds. "));
          Finish();
          return;
        }
        // The rows move into the model, and the runner stays open, shared with the model for later
        // block fetches.
        Model_->SetResult(runner, std::move(answer->Rows));
        // No key columns means a null factory, so the model stays read-only and keeps the reason,
        // e.g. "Read-only: table T has no primary key."
        Model_->SetEditTarget(answer->Keys.empty() ? nullptr : Factory_, answer->Schema, answer->Table, answer->Keys,
                              answer->ReadOnlyReason);
        LblReadOnly_->setText(Model_->Editable() ? QStringLiteral("Editable: edits are posted by key.")
                                                 : Model_->ReadOnlyReason());
        ActPost_->setEnabled(Model_->Editable());
        ActCancelEdits_->setEnabled(Model_->Editable());
        Grid_->setEditTriggers(Model_->Editable() ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                  : QAbstractItemView::NoEditTriggers);
        ShowGridPanel(true);
        Grid_->NarrowColumns(200);
        // Example: "42 record(s)  0.5 second(s)"; without a count only the seconds are shown.
        Status_->setText((answer->Count >= 0 ? QString::number(answer->Count) + QStringLiteral(" record(s)  ") : QString()) +
                         SecondsText() + QStringLiteral(" second(s)"));
        Finish();
      });
}

void TSqlForm::RunScript(const QString& sql) {
  TDBObjectFactory* factory = Factory_;
  auto executor = std::make_shared<TDBSqlExecutor>(factory->GetConnection());
  // The window keeps its session: no reconnect after the script.
  executor->SetReconnectAfterScript(false);
  auto total = std::make_shared<std::atomic<long long>>(0);
  QPointer<TSqlForm> self(this);
  // Called while Execute runs inside the worker lambda, so the total is atomic, the update is
  // queued to qApp, and the QPointer drops it if the form is gone. Only statements with no result
  // and a positive count add to the total.
  executor->SetStatementDone([total, self](const TScriptStatement&, long long affected, bool hasResult) {
    if (hasResult || affected <= 0) return;
    const long long now = (*total += affected);
    // Progress shows only when the running total is an exact multiple of 1000: totals 500 then
    // 1000 show "1000", while 999 then 1001 show nothing.
    if (now % 1000 != 0) return;
    QMetaObject::invokeMethod(
        qApp,
        [self, now]() {
          if (!self) return;
          ++self->ProgressLines_;
          self->SetInfoText(QStringLiteral("Executing... ") + QString::number(now) + QStringLiteral(" Affected"), false);
        },
        Qt::QueuedConnection);
  });
  Executor_ = executor;
  const std::string text = sql.toStdString();
  auto dead = std::make_shared<bool>(false);
  Worker_->Run(
      this,
      [factory, executor, text, dead]() {
        try {
          executor->Execute(text);
        } catch (...) {
          // Reconnect only a connection that is really gone, so the other
          // windows of the side keep their results.
          TDBLogon& logon = factory->GetLogon();
          *dead = !logon.Connection().Connected();
          if (!*dead) {
            std::string test = logon.Connection().Helper().GetTestSQL();
            if (!test.empty()) {
              try {
                TStatementRunner probe(logon.Connection());
                probe.Run(test);
              } catch (const std::exception&) {
                *dead = true;
              }
            }
          }
          if (*dead) logon.CheckConnection();
          throw;
        }
      },
      [this, executor, total](const QString& error) {
        if (executor != Executor_) return;
        // Read even on error, so Affected_ keeps the rows done before the failure.
        Affected_ = total->load();
        DeleteFirstInfoLine();
        if (!error.isEmpty()) {
          ShowError(error);
          Finish();
          return;
        }
        AddInfoLine(QString::number(Affected_) + QStringLiteral(" Affected"));
        AddInfoLine(SecondsText() + QStringLiteral(" seconds. "));
        ShowGridPanel(false);
        Finish();
      });
}

void TSqlForm::ShowCellValue(const QModelIndex& index) {
  // An editable grid uses double-click to edit, so the viewer opens only for read-only results,
  // and only for memo or binary columns.
  if (!index.isValid() || Model_->Editable()) return;
  if (Model_->IsMemoColumn(index.column()) || Model_->IsBinaryColumn(index.column()))
    TTextViewerForm::Show(this, Model_->ColumnTitle(index.column()), Model_->CellText(index.row(), index.column()));
}

void TSqlForm::Paste() {
  const QModelIndex index = Grid_->currentIndex();
  if (!index.isValid()) return;
  if (!Model_->Editable()) {
    Prompter().Information(this, AppTitle(), Model_->ReadOnlyReason());
    return;
  }
  // The whole clipboard text goes into the current cell as one value.
  Model_->setData(index, QApplication::clipboard()->text());
}

bool TSqlForm::LoadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Prompter().Error(this, AppTitle(), QStringLiteral("Cannot open \"") + path + "\": " + file.errorString());
    return false;
  }
  // The file is read whole and taken as UTF-8.
  Editor_->setText(QString::fromUtf8(file.readAll()));
  return true;
}

void TSqlForm::OpenFile() {
  const QString path = Prompter().OpenFileName(this, QStringLiteral("Open Sql File"), QString(), kSqlFilter);
  // A path is added to the recent list only after it loads.
  if (path.isEmpty() || !LoadFile(path)) return;
  AddRecent(path);
}

void TSqlForm::SaveFile() {
  // With an empty editor nothing happens, not even the file prompt.
  if (Editor_->text().isEmpty()) return;
  QString path = Prompter().SaveFileName(this, QStringLiteral("Save Sql"), QString(), kSqlFilter);
  if (path.isEmpty()) return;
  // ".sql" is added only when the chosen name has no suffix at all.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".sql");
  QFile file(path);
  // Both a failed open and a failed write (result -1) report the file's error text.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Editor_->text().toUtf8()) < 0) {
    Prompter().Error(this, AppTitle(), QStringLiteral("Cannot write \"") + path + "\": " + file.errorString());
    return;
  }
  file.close();
  AddRecent(path);
  Prompter().Information(this, AppTitle(), QStringLiteral("Sql File \"") + path + QStringLiteral("\" Saved"));
}

void TSqlForm::AddRecent(const QString& path) {
  try {
    SqlMruList().Add(QFileInfo(path).absoluteFilePath().toStdString());
  } catch (const std::exception& e) {
    // A failed save of the list is only logged; the menu is rebuilt anyway.
    TLog::Logger().Warn(std::string("Recent SQL files not saved: ") + e.what());
  }
  UpdateRecentMenu();
}

void TSqlForm::UpdateRecentMenu() {
  QMenu* menu = TbLoad_->menu();
  menu->clear();
  for (const std::string& f : SqlMruList().Files()) {
    const QString path = QString::fromStdString(f);
    QAction* a = menu->addAction(path);
    // Each entry loads its file and, when the load succeeds, adds the path to the list again.
    connect(a, &QAction::triggered, this, [this, path]() {
      if (LoadFile(path)) AddRecent(path);
    });
  }
  // With no recent files the menu is disabled.
  menu->setEnabled(!menu->isEmpty());
}

}  // namespace velmora
