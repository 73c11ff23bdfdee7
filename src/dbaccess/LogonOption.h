#pragma once
//! The logon option base: the password values shared by every logon, moved
//! between the settings store (remembered logons), INI sections and
//! command-line pairs. Passwords are enciphered when stored (PasswordCipher.h)
//! and never logged.
//!
//! Virtual operations in the family's slot order; derived classes call the
//! inherited operation first, then handle their own values.

#include <string>
#include <vector>

#include "base/RttiUtil.h"

namespace velmora {

//! The name=value pairs of a command line ("db2_username=joe").
using TCmdParams = std::vector<std::string>;

//! The value of the first name that has a non-empty value among names
//! (case-insensitive names), trimmed; "" when none.
std::string CmdParamValue(const TCmdParams& pairs, const std::vector<std::string>& names);

class TLogonOption : public TObject {
 public:
  std::string Password;
  bool SavePassword = false;
  bool PasswordEncrypted = false;
  std::string ErrorMessage;

  //! "Software\Quillbay\" + key word + "List" (key word: GetDBType with
  //! "PostgreSQL" -> "Postgres", "SQL Server" -> "SqlServer").
  virtual std::string GetListRegistryKey() const = 0;
  //! Checks the fields; on failure sets ErrorMessage and returns false.
  virtual bool Validate() = 0;
  //! Remembered logon Name in the settings store. Throws what the store and
  //! the cipher throw ("Error: not a Hex String").
  virtual void LoadFromRegistry(const std::string& name);
  //! Writes the logon under Name (the store's file has mode 0600).
  virtual void SaveToRegistry(const std::string& name);
  //! Reads the section of an INI file (the name expanded to a full path).
  virtual void LoadFromIni(const std::string& fileName, const std::string& section);
  //! Writes the section (the file is created with mode 0600: it holds a password).
  virtual void SaveToIni(const std::string& fileName, const std::string& section);
  virtual std::string GetTypeName() const = 0;
  virtual void LoadFromCmdParams(const TCmdParams& pairs) = 0;
  //! The pairs that LoadFromCmdParams reads back, each as " name=\"value\"".
  virtual std::string GetCmdParams() const = 0;
  //! A text for the log; never holds a password.
  virtual std::string GetDescription() const { return {}; }

  // Non-virtual (final).
  //! List key + "\" + EncodeLogonName(name).
  std::string GetLogonKey(const std::string& name) const;
  //! The remembered logon names (sub-keys without "LastTime"), decoded.
  void GetSavedLogonNames(std::vector<std::string>& names) const;
  //! "Last" + role + "Server" in the list key (role "Source", "Dest" or "").
  std::string ReadLastLogonName(const std::string& role) const;
  void WriteLastLogonName(const std::string& name, const std::string& role) const;
};

//! Every "\" replaced by "//".
std::string EncodeLogonName(const std::string& name);
//! "//" -> "\" then "_$slash$_" -> "\".
std::string DecodeLogonName(const std::string& name);
//! "Software\Quillbay\" + key word + "List" for a GetDBType text.
std::string ListRegistryKeyForDBType(const std::string& dbType);

}  // namespace velmora
