/*
 * Holds one ODBC connection of a provider, together with its settings, a lazily created kind
 * helper and the transaction state. Connect asks the installed builder for the connection string,
 * sets up the handle from the helper's driver quirks and connects. For SQLite it also records the
 * connection in a process-wide set, which SqliteConnectionsTo counts under a mutex and Disconnect
 * leaves. StartTransaction, Commit and Rollback turn autocommit off and back on around
 * InTransaction_, and the savepoint methods run the helper's statements only inside a transaction.
 */
#include "dbaccess/DBConnection.h"

#include <sys/stat.h>

#include <mutex>
#include <set>

#include "base/Exception.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBUtils.h"
#include "dbaccess/odbc/OdbcError.h"
#include "dbaccess/odbc/Statement.h"

namespace velmora {

namespace {
// The connected SQLite connections of the process.
std::mutex gSqliteMutex;
// Each connection adds itself here in Connect and removes itself in Disconnect, which the
// destructor runs, so the set never outlives a connection it names.
std::set<const TDBConnection*> gSqliteConnections;

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  // A path that cannot be stat'ed matches nothing, so SqliteConnectionsTo counts 0 for a file that
  // does not exist.
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
}  // namespace

int TDBConnection::SqliteConnectionsTo(const std::string& file) {
  std::lock_guard<std::mutex> lock(gSqliteMutex);
  int n = 0;
  for (const TDBConnection* c : gSqliteConnections)
    if (SameFile(c->Database, file)) ++n;
  return n;
}

TDBConnection::TDBConnection(std::string providerName) : ProviderName_(std::move(providerName)) {}

TDBConnection::~TDBConnection() { Disconnect(); }

std::string TDBConnection::Kind() const { return ProviderNameToDBKind(ProviderName_); }

std::string TDBConnection::SpecificOption(const std::string& name, const std::string& def) const {
  auto it = SpecificOptions.find(name);
  return it == SpecificOptions.end() ? def : it->second;
}

std::string TDBConnection::BuildConnectionString() const {
  if (!Builder_) throw Exception("No connection settings for " + ProviderName_);
  return Builder_(*this);
}

void TDBConnection::Connect() {
  std::string cs = BuildConnectionString();
  InTransaction_ = false;
  Handle_.SetLoginTimeout(LoginTimeout_);
  // A provider without registered kind classes (a bare connection in a test
  // or tool) has no driver quirks to know of: the wide API then.
  bool narrow = false;
  try {
    narrow = !Helper().DriverHasWideApi();
  } catch (const Exception&) {
  }
  Handle_.SetNarrowApi(narrow);
  Handle_.SetRefuseWritingWith(Kind() == "Sqlite");
  // The namer is cleared first so that one installed by an earlier Connect does not linger when
  // this kind needs none.
  Handle_.SetResultNamer(nullptr);
  try {
    if (Helper().DriverMisnamesResultColumns())
      Handle_.SetResultNamer([this](const std::string& sql) {
        // Errors are swallowed and an empty list is returned, so the driver's own column names
        // stand.
        try {
          return Helper().ResultColumnNames(*this, sql);
        } catch (const std::exception&) {
          return std::vector<std::string>();
        }
      });
  } catch (const Exception&) {
  }
  try {
    Handle_.Connect(cs);
  } catch (...) {
    // The string holds the password, so it is overwritten before it goes away, on the failing path
    // as on the successful one.
    std::fill(cs.begin(), cs.end(), '\0');
    throw;
  }
  std::fill(cs.begin(), cs.end(), '\0');
  if (Kind() == "Sqlite") {
    std::lock_guard<std::mutex> lock(gSqliteMutex);
    gSqliteConnections.insert(this);
  }
}

void TDBConnection::Disconnect() noexcept {
  {
    std::lock_guard<std::mutex> lock(gSqliteMutex);
    gSqliteConnections.erase(this);
  }
  Handle_.Disconnect();
  InTransaction_ = false;
}

void TDBConnection::StartTransaction() {
  if (!Connected()) throw Exception("Not connected");
  if (InTransaction_) throw Exception("Already in a transaction");
  Handle_.SetAutoCommit(false);
  InTransaction_ = true;
}

void TDBConnection::Commit() {
  if (!InTransaction_) return;
  // The flag is cleared only after a successful commit, so a failed commit leaves the transaction
  // open for Rollback.
  Handle_.Commit();
  InTransaction_ = false;
  Handle_.SetAutoCommit(true);
}

void TDBConnection::Rollback() {
  if (!InTransaction_) return;
  // The flag is cleared before the rollback, so the object is out of the transaction even when the
  // rollback fails. Autocommit is then restored as far as possible before the error is rethrown.
  InTransaction_ = false;
  try {
    Handle_.Rollback();
  } catch (...) {
    try {
      Handle_.SetAutoCommit(true);
    } catch (...) {
    }
    throw;
  }
  Handle_.SetAutoCommit(true);
}

// Any name serves as the probe; only whether the helper returns a statement at all matters.
bool TDBConnection::SupportsSavepoints() { return !Helper().GetSavepointSQL("x").empty(); }

namespace {
void RunSavepointSql(TDBConnection& c, const std::string& sql) {
  if (!c.InTransaction()) throw Exception("Savepoints need an open transaction");
  if (sql.empty()) throw Exception(c.ProviderName() + " has no savepoints");
  c.ExecSQL(sql);
}
}  // namespace

void TDBConnection::Savepoint(const std::string& name) { RunSavepointSql(*this, Helper().GetSavepointSQL(name)); }

void TDBConnection::RollbackToSavepoint(const std::string& name) {
  RunSavepointSql(*this, Helper().GetRollbackToSavepointSQL(name));
}

void TDBConnection::ReleaseSavepoint(const std::string& name) {
  if (!InTransaction()) throw Exception("Savepoints need an open transaction");
  std::string sql = Helper().GetReleaseSavepointSQL(name);
  if (!sql.empty()) ExecSQL(sql);  // kinds without RELEASE keep the savepoint to the end
}

std::string TDBConnection::ServerVersion() const {
  if (!Connected()) throw Exception("Not connected");
  return Handle_.DbmsName() + " " + Handle_.DbmsVersion();
}

long long TDBConnection::ExecSQL(const std::string& sql) {
  if (!Connected()) throw Exception("Not connected");
  odbc::Statement st(Handle_);
  st.ExecDirect(sql);
  return st.RowCount();
}

TDBHelper& TDBConnection::Helper() {
  if (!Helper_) Helper_ = TDBObjectFactory::CreateHelper(ProviderName_);
  return *Helper_;
}

}  // namespace velmora
