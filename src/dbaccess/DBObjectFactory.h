#pragma once
//! The per-side factory of a database kind: owns the kind's logon (with its
//! connection), the dictionary and the script executor; and creates any
//! kind-specific class by the name rule
//! "U" + kind + suffix + "." + "T" + kind + suffix (DBKindClassName), where a
//! provider name is accepted in place of the kind word.
//!
//! Table creators belong to the schema layer, which creates them with the
//! same rule (suffix "TableCreator"); logon forms belong to the GUI (see
//! DBLogonUI.h). Final. One thread at a time.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBLogon.h"
#include "dbaccess/SqlExecutor.h"

namespace velmora {

class TDBObjectFactory {
 public:
  //! Creates the logon, then the dictionary and the executor for its
  //! connection. Throws the registry's errors for an unknown kind.
  explicit TDBObjectFactory(const std::string& kind);
  //! Frees the executor, the dictionary, then the logon (which disconnects).
  ~TDBObjectFactory();
  TDBObjectFactory(const TDBObjectFactory&) = delete;
  TDBObjectFactory& operator=(const TDBObjectFactory&) = delete;

  //! The kind word: "DB2", "MsSql", "Postgres" or "Sqlite".
  const std::string& GetKind() const { return Kind_; }
  TDBDictionary& GetDictionary() { return *Dictionary_; }
  TDBLogon& GetLogon() { return *Logon_; }
  TSqlExecutor& GetSqlExecutor() { return *Executor_; }
  TDBConnection& GetConnection() { return Logon_->Connection(); }
  //! A number no other factory of this process has, also not one made later
  //! at the same address (caches keyed by the factory compare it).
  std::uint64_t Serial() const { return Serial_; }

  //! Class-level creators. Each throws "Can not find class type: <name>" or
  //! "Cast Error: TObject to <expected>, Real type: <actual>".
  static std::unique_ptr<TDBDictionary> CreateDictionary(TDBConnection& connection);
  static std::unique_ptr<TDBHelper> CreateHelper(const std::string& kindOrProvider);
  static std::unique_ptr<TDBLogonOption> CreateLogonOption(const std::string& kindOrProvider);
  //! Every command-line name a logon option of a supported kind reads, for
  //! either side or none, lower case ("source_database", "pg_port", "port").
  static std::set<std::string> LogonArgumentNames();
  //! A disconnected connection whose provider name is DBKindToProviderName(kind).
  static std::unique_ptr<TDBConnection> CreateConnection(const std::string& kindOrProvider);
  static std::unique_ptr<TDBLogon> CreateLogon(const std::string& kindOrProvider);
  static std::unique_ptr<TSqlExecutor> CreateSqlExecutor(TDBConnection& connection);

 private:
  std::string Kind_;
  std::uint64_t Serial_;
  std::unique_ptr<TDBLogon> Logon_;
  std::unique_ptr<TDBDictionary> Dictionary_;
  std::unique_ptr<TSqlExecutor> Executor_;
};

//! What the main window asks of one side. Holds the factory (not owned).
class TDBFacade {
 public:
  explicit TDBFacade(TDBObjectFactory& factory) : Factory_(&factory) {}
  //! Disconnects; true when the connection is no longer connected.
  bool Logoff();
  bool IsConnected() const;
  std::string GetConnectionDescription() const;

 private:
  TDBObjectFactory* Factory_;
};

}  // namespace velmora
