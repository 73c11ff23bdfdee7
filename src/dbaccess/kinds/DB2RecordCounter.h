#pragma once
//! Counts the rows of a DB2 query and tells DB2 version 6 servers apart
//! (their CLI cannot count an open result). The DB2 reader uses it.
//!
//! One thread at a time; the connection (not owned) must outlive the counter.

#include <string>

namespace velmora {

class TDBConnection;

class TDB2RecordCounter {
 public:
  TDB2RecordCounter() = default;
  explicit TDB2RecordCounter(TDBConnection& connection) : Connection_(&connection) {}

  //! Binds the counter to a connection; forgets the cached version.
  void SetConnection(TDBConnection& connection);
  //! VERSIONNUMBER of SYSIBM.SYSVERSIONS as text (first row), cached once
  //! read. Errors are logged at error level and give "" (then not cached).
  std::string GetServerVersion();
  //! True when the version text names version 6 ("" is not version 6).
  bool IsVersion6();
  //! Rows of "select count(1) from (" + SQL + ")". Returns -1 (unknown) when
  //! the count fails, after logging the reason at error level: a count of 0
  //! would make a mistyped query look like an empty source.
  long long CountRows(const std::string& sql);

  //! The counting statement for a query (a trailing ";" is dropped).
  static std::string CountSQL(const std::string& sql);

 private:
  TDBConnection* Connection_ = nullptr;
  std::string ServerVersion_;
};

}  // namespace velmora
