/*
 * Moves the shared password fields of a logon between the settings store and INI sections, and
 * supplies the name and key texts both paths use. The registry paths build the key from the
 * derived class's GetListRegistryKey plus the encoded logon name, then use LogonStore's typed
 * readers and writers; the INI paths use TMyIniFile directly. Both save paths encipher a non-empty
 * password and mark it as enciphered. Both load paths decipher only when the stored flag says so,
 * so a plain password written elsewhere still loads.
 */
#include "dbaccess/LogonOption.h"

#include <filesystem>

#include "base/MyIniFile.h"
#include "base/SettingsStore.h"
#include "base/TextUtils.h"
#include "dbaccess/LogonStore.h"
#include "dbaccess/PasswordCipher.h"

namespace velmora {

// Names are tried in the order given, and each name scans every pair, so an earlier name wins even
// when its pair comes later on the line; pairs without "=" and pairs with an empty value are
// passed over.
std::string CmdParamValue(const TCmdParams& pairs, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    for (const std::string& pair : pairs) {
      if (pair.find('=') == std::string::npos || CmdArgumentName(pair) != LowerCase(name)) continue;
      std::string value = CmdArgumentText(pair);
      if (!value.empty()) return value;
    }
  }
  return {};
}

std::string EncodeLogonName(const std::string& name) { return ReplaceAll(name, "\\", "//"); }

// Undoes EncodeLogonName: "srv\inst" is stored as "srv//inst" and read back as "srv\inst";
// "_$slash$_" is also read as a backslash.
std::string DecodeLogonName(const std::string& name) {
  return ReplaceAll(ReplaceAll(name, "//", "\\"), "_$slash$_", "\\");
}

std::string ListRegistryKeyForDBType(const std::string& dbType) {
  std::string word = dbType == "PostgreSQL" ? "Postgres" : dbType == "SQL Server" ? "SqlServer" : dbType;
  return "Software\\Quillbay\\" + word + "List";
}

std::string TLogonOption::GetLogonKey(const std::string& name) const {
  return GetListRegistryKey() + "\\" + EncodeLogonName(name);
}

void TLogonOption::GetSavedLogonNames(std::vector<std::string>& names) const {
  names.clear();
  std::string list = GetListRegistryKey();
  for (const std::string& sub : RegSubKeys(list)) {
    // When the sub-key text is longer than the list key plus one separator, its first
    // list.size()+1 characters are dropped; list key "K\List" and sub-key "K\List\a//b" give
    // "a//b", decoded to "a\b".
    std::string leaf = sub.size() > list.size() + 1 ? sub.substr(list.size() + 1) : sub;
    if (leaf == "LastTime") continue;
    names.push_back(DecodeLogonName(leaf));
  }
}

std::string TLogonOption::ReadLastLogonName(const std::string& role) const {
  return RegReadText(GetListRegistryKey(), "Last" + role + "Server", "");
}

void TLogonOption::WriteLastLogonName(const std::string& name, const std::string& role) const {
  WriteRegString(GetListRegistryKey(), "Last" + role + "Server", name);
}

void TLogonOption::LoadFromRegistry(const std::string& name) {
  std::string key = GetLogonKey(name);
  SavePassword = RegReadFlag(key, "Save Password", false);
  PasswordEncrypted = RegReadFlag(key, "PasswordEncrypted", false);
  std::string stored = RegReadText(key, "Password", "");
  Password = PasswordEncrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

void TLogonOption::SaveToRegistry(const std::string& name) {
  std::string key = GetLogonKey(name);
  WriteRegString(key, "Save Password", FlagText(SavePassword));
  WriteRegString(key, "PasswordEncrypted", FlagText(true));
  WriteRegString(key, "Password", SavePassword && !Password.empty() ? EncryptPassword(Password) : "");
}

void TLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
  TMyIniFile ini(std::filesystem::absolute(fileName).string());
  SavePassword = ini.ReadBool(section, "SavePassword", false);
  PasswordEncrypted = ini.ReadBool(section, "PasswordEncrypted", false);
  std::string stored = ini.ReadString(section, "Password", "");
  Password = PasswordEncrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

void TLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
  TMyIniFile ini(fileName);
  ini.SetFileMode(0600);
  ini.WriteBool(section, "SavePassword", SavePassword);
  ini.WriteBool(section, "PasswordEncrypted", true);
  ini.WriteString(section, "Password", Password.empty() ? "" : EncryptPassword(Password));
}

}  // namespace velmora
