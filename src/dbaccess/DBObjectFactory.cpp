/*
 * Builds one side's logon, dictionary and script executor, and resolves kind-specific classes by
 * name through TRttiUtil. Each factory takes a serial from an atomic process-wide counter.
 * TDBFacade only forwards to the factory's logon, connection and dictionary.
 */
#include "dbaccess/DBObjectFactory.h"

#include <atomic>

#include "base/DBKinds.h"
#include "base/RttiUtil.h"
#include "dbaccess/DBLogonOption.h"
#include "dbaccess/DBUtils.h"

namespace velmora {

namespace {
// Atomic so factories built on different threads get distinct serials; the pre-increment means the
// first serial is 1 and 0 is never given out.
std::atomic<std::uint64_t> g_factorySerial{0};
}  // namespace

TDBObjectFactory::TDBObjectFactory(const std::string& kind) : Kind_(kind), Serial_(++g_factorySerial) {
  Logon_ = CreateLogon(kind);
  // Dictionary and executor hold the logon's connection, so the logon must outlive both.
  Dictionary_ = CreateDictionary(Logon_->Connection());
  Executor_ = CreateSqlExecutor(Logon_->Connection());
}

TDBObjectFactory::~TDBObjectFactory() {
  // The users of the connection go before the logon that owns it and disconnects on destruction.
  Executor_.reset();
  Dictionary_.reset();
  Logon_.reset();
}

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TDBConnection& connection) {
  // The class is chosen from the connection's provider name, not from a kind word.
  auto d = TRttiUtil::CreateObjectByName<TDBDictionary>(DBKindClassName(connection.ProviderName(), "DBDictionary"));
  d->SetConnection(connection);
  return d;
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateHelper(const std::string& kindOrProvider) {
  return TRttiUtil::CreateObjectByName<TDBHelper>(DBKindClassName(kindOrProvider, "DBHelper"));
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateLogonOption(const std::string& kindOrProvider) {
  return TRttiUtil::CreateObjectByName<TDBLogonOption>(DBKindClassName(kindOrProvider, "DBLogonOption"));
}

std::set<std::string> TDBObjectFactory::LogonArgumentNames() {
  std::set<std::string> names;
  for (const std::string& kind : SupportedDBKinds()) {
    std::unique_ptr<TDBLogonOption> option = CreateLogonOption(kind);
    // Each kind is asked under all three sides; the set folds duplicates such as "port" from every
    // kind.
    for (const char* side : {"", "source_", "dest_"}) {
      option->SetCmdSide(side);
      for (const std::string& name : option->CmdParamNames()) names.insert(name);
    }
  }
  return names;
}

std::unique_ptr<TDBConnection> TDBObjectFactory::CreateConnection(const std::string& kindOrProvider) {
  // The round trip turns a kind or a provider name into the canonical provider name.
  return std::make_unique<TDBConnection>(DBKindToProviderName(ProviderNameToDBKind(kindOrProvider)));
}

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateLogon(const std::string& kindOrProvider) {
  return std::make_unique<TDBLogon>(ProviderNameToDBKind(kindOrProvider));
}

std::unique_ptr<TSqlExecutor> TDBObjectFactory::CreateSqlExecutor(TDBConnection& connection) {
  return std::make_unique<TDBSqlExecutor>(connection);
}

bool TDBFacade::Logoff() {
  Factory_->GetLogon().Logoff();
  // Read after logging off; also true for a connection that was never open.
  return !Factory_->GetConnection().Connected();
}

bool TDBFacade::IsConnected() const { return Factory_->GetConnection().Connected(); }

std::string TDBFacade::GetConnectionDescription() const { return Factory_->GetDictionary().GetConnectionDescription(); }

}  // namespace velmora
