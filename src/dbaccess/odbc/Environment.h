#pragma once
//! The ODBC environment handle (ODBC 3.80 behaviour).
//!
//! One environment serves the whole process (Shared()); connections keep a
//! reference to it, so it must outlive them. Move-only.

#include <sql.h>

#include <string>

namespace velmora::odbc {

class Environment {
 public:
  //! Allocates the handle and sets ODBC 3 behaviour. Throws OdbcError.
  Environment();
  ~Environment();
  Environment(Environment&& other) noexcept;
  Environment& operator=(Environment&& other) noexcept;
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  SQLHENV Handle() const { return Handle_; }

  //! The process-wide environment, created on first use (thread-safe start),
  //! after UseShippedDriverList().
  static Environment& Shared();

 private:
  SQLHENV Handle_ = SQL_NULL_HENV;
};

//! The odbcinst.ini the program ships (its driver entries have the drivers'
//! own logs off), or "" when none is found. First found wins:
//! $VELMORA_ODBCSYSINI/odbcinst.ini, <executable folder>/../etc/odbcinst.ini,
//! /usr/share/velmora/etc/odbcinst.ini, the source tree's etc/ (development).
std::string ShippedDriverListFile();

//! Points unixODBC at the program's driver list, unless the user set
//! ODBCSYSINI or ODBCINSTINI (then nothing changes). The list is the system's odbcinst.ini
//! (so drivers the user registered there, DB2 and SQL Server, stay known)
//! with the shipped entries in place of the system's entries of the same
//! name, and "CommLog"/"Debug" set to 0 in every PostgreSQL driver entry:
//! Debian's entry turns the PostgreSQL driver's protocol log on, which writes
//! each session to a world-readable /tmp/psqlodbc_*.log. The merged file is
//! written to the "odbc" subfolder of AppDataPath() (folder mode 0700) and
//! ODBCSYSINI set to that folder. Returns the folder, or "" when it could not
//! be written (reason at warn level; the system list then applies).
//! Called once by Environment::Shared() before the environment exists;
//! later calls return the first result. Must run before other threads start.
std::string UseShippedDriverList();

//! Records a driver in the program's own driver list: the section name with
//! "Driver=" library goes into "user-drivers.ini" beside the merged list
//! (replacing an entry of that name), which is merged over the system's and
//! the shipped entries at every start; the merged list this process uses is
//! updated at once. Never touches the user's PATH or the system's list.
//! Throws Exception when the file cannot be written.
void RegisterUserDriver(const std::string& name, const std::string& library);
//! The user's own driver entries, in the "odbc" subfolder of AppDataPath().
std::string UserDriverListFile();

}  // namespace velmora::odbc
