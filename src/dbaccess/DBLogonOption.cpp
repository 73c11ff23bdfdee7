/*
 * Adds the Unicode flag, the SSH switch and the tunnel settings to the base logon option, and
 * moves them through the registry, INI files and command-line pairs, each load or save first
 * calling the base TLogonOption. SSH passwords are written through EncryptPassword and decrypted
 * on load only when the stored encrypted flag is set and the value is non-empty. ReadFrom and
 * ApplyTo move SSH settings between the option and a tunnel before handing over to the kind's
 * ReadFromConnection or ApplyToConnection. Command-line names come from CmdNames, which puts the
 * side prefix set by SetCmdSide first.
 */
#include "dbaccess/DBLogonOption.h"

#include <cstdlib>
#include <filesystem>

#include "base/Exception.h"
#include "base/MyIniFile.h"
#include "base/SettingsStore.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/LogonStore.h"
#include "dbaccess/PasswordCipher.h"

namespace velmora {

// Worked example: user "sa", server "dbhost", port 1433, empty database builds "sa@dbhost:1433:",
// and the trailing colon is then dropped to give "sa@dbhost:1433"; a port of 0 or below is left
// out, and all-empty fields give "".
std::string ConnectionDisplayName(const TDBConnection& c) {
  std::string s;
  if (!c.Username.empty()) s += c.Username + "@";
  if (!c.Server.empty()) s += c.Server + ":";
  if (c.Port > 0) s += std::to_string(c.Port) + ":";
  if (!c.Database.empty()) s += c.Database;
  if (!s.empty() && s.back() == ':') s.pop_back();
  return s;
}

std::string TDBLogonOption::GetListRegistryKey() const { return ListRegistryKeyForDBType(GetDBType()); }

void TDBLogonOption::LoadFromRegistry(const std::string& name) {
  TLogonOption::LoadFromRegistry(name);
  std::string key = GetLogonKey(name);
  // UseUnicode is stored as text: a stored flag becomes "True" or "False", an absent value "0".
  UseUnicode = RegValueExists(key, "UseUnicode") ? (RegReadFlag(key, "UseUnicode", false) ? "True" : "False") : "0";
  UseSSH = RegReadFlag(key, "UseSSH", false);
  // With UseSSH off, host, user, port and save flag keep whatever values they held before.
  if (UseSSH) {
    SSHOption.SSHHost = RegReadText(key, "SSHHost", "");
    SSHOption.SSHUserName = RegReadText(key, "SSHUserName", "");
    SSHOption.SSHPort = static_cast<int>(RegReadNumber(key, "SSHPort", 22));
    SSHOption.SSHSavePassword = RegReadFlag(key, "SSHSavePassword", false);
  }
  // The password and its encrypted flag are read whether or not UseSSH is set.
  SSHOption.SSHPasswordEncrypted = RegReadFlag(key, "SSHPasswordEncrypted", false);
  std::string stored = RegReadText(key, "SSHPassword", "");
  SSHOption.SSHPassword = SSHOption.SSHPasswordEncrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

void TDBLogonOption::SaveToRegistry(const std::string& name) {
  TLogonOption::SaveToRegistry(name);
  std::string key = GetLogonKey(name);
  WriteRegString(key, "UseUnicode", FlagText(TextToBool(UseUnicode)));
  WriteRegString(key, "UseSSH", FlagText(UseSSH));
  if (UseSSH) {
    WriteRegString(key, "SSHHost", SSHOption.SSHHost);
    WriteRegString(key, "SSHUserName", SSHOption.SSHUserName);
    WriteRegString(key, "SSHPort", std::to_string(SSHOption.SSHPort));
    WriteRegString(key, "SSHSavePassword", FlagText(SSHOption.SSHSavePassword));
  }
  // Every non-empty password written below is encrypted, so the flag is always true; with
  // SSHSavePassword off an empty value replaces any password saved before.
  WriteRegString(key, "SSHPasswordEncrypted", FlagText(true));
  WriteRegString(
      key, "SSHPassword",
      SSHOption.SSHSavePassword && !SSHOption.SSHPassword.empty() ? EncryptPassword(SSHOption.SSHPassword) : "");
}

void TDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
  TLogonOption::LoadFromIni(fileName, section);
  TMyIniFile ini(std::filesystem::absolute(fileName).string());
  UseUnicode = ini.ReadBool(section, "UseUnicode", false) ? "True" : "False";
  UseSSH = ini.ReadBool(section, "UseSSH", false);
  // Resetting keeps values from an earlier load from surviving a section with UseSSH off.
  SSHOption = TSSHConnectionOption{};
  if (UseSSH) {
    SSHOption.SSHHost = ini.ReadString(section, "SSHHost", "");
    SSHOption.SSHUserName = ini.ReadString(section, "SSHUserName", "");
    SSHOption.SSHPort = static_cast<int>(ini.ReadInteger(section, "SSHPort", 22));
    SSHOption.SSHSavePassword = ini.ReadBool(section, "SSHSavePassword", false);
    SSHOption.SSHPasswordEncrypted = ini.ReadBool(section, "SSHPasswordEncrypted", false);
    std::string stored = ini.ReadString(section, "SSHPassword", "");
    SSHOption.SSHPassword = SSHOption.SSHPasswordEncrypted && !stored.empty() ? DecryptPassword(stored) : stored;
  }
}

void TDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
  TLogonOption::SaveToIni(fileName, section);
  TMyIniFile ini(fileName);
  // The section can hold an SSH password, so the file is limited to mode 0600, owner read and
  // write.
  ini.SetFileMode(0600);
  ini.WriteBool(section, "UseUnicode", TextToBool(UseUnicode));
  ini.WriteBool(section, "UseSSH", UseSSH);
  ini.WriteString(section, "DBType", GetDBType());
  if (UseSSH) {
    ini.WriteString(section, "SSHHost", SSHOption.SSHHost);
    ini.WriteString(section, "SSHUserName", SSHOption.SSHUserName);
    // Unlike SaveToRegistry, a non-empty password is written here whatever SSHSavePassword says.
    ini.WriteString(section, "SSHPassword",
                    SSHOption.SSHPassword.empty() ? "" : EncryptPassword(SSHOption.SSHPassword));
    ini.WriteInteger(section, "SSHPort", SSHOption.SSHPort);
    ini.WriteBool(section, "SSHSavePassword", SSHOption.SSHSavePassword);
    ini.WriteBool(section, "SSHPasswordEncrypted", true);
  }
}

std::string TDBLogonOption::GetDescription() const {
  return "DBType: " + GetDBType() + ", UseSSH: " + FlagText(UseSSH) + ", UseUnicode: " + UseUnicode;
}

void TDBLogonOption::ReadFrom(const TDBConnection& connection, const TSSHTunnel* tunnel) {
  // UseSSH mirrors whether the tunnel is active, not the stored setting; a null tunnel gives
  // false.
  UseSSH = tunnel && tunnel->Active();
  if (tunnel) tunnel->ReadInto(SSHOption);
  ReadFromConnection(connection);
}

void TDBLogonOption::ApplyTo(TDBConnection& connection, TSSHTunnel* tunnel) {
  // The tunnel gets its settings before the kind configures the connection.
  if (tunnel) tunnel->Apply(SSHOption);
  ApplyToConnection(connection);
}

std::string TDBLogonOption::GetDisplayName(const TDBConnection& connection) const {
  return ConnectionDisplayName(connection);
}

void TDBLogonOption::LoadSSHFromCmdParams(const TCmdParams& pairs) {
  SSHOption = TSSHConnectionOption{};
  // The host alone decides UseSSH; without it the other "ssh_*" pairs are not read.
  SSHOption.SSHHost = CmdParamValue(pairs, CmdNames("", "ssh_host"));
  UseSSH = !SSHOption.SSHHost.empty();
  if (!UseSSH) return;
  std::string port = CmdParamValue(pairs, CmdNames("", "ssh_port"));
  long long number = 22;
  // An empty port keeps 22; "2222" gives 2222, while "abc", "0" or "70000" throw EInputError.
  if (!port.empty() && (!TryParseInteger(port, number) || number <= 0 || number > 65535))
    throw EInputError("SSH port \"" + port + "\" is not a number");
  SSHOption.SSHPort = static_cast<int>(number);
  SSHOption.SSHUserName = CmdParamValue(pairs, CmdNames("", "ssh_username"));
  SSHOption.SSHPassword = CmdParamValue(pairs, CmdNames("", "ssh_password"));
  // The process list shows arguments to every user: the environment can
  // carry the password instead.
  if (SSHOption.SSHPassword.empty() && (CmdSide_ == "source_" || CmdSide_ == "dest_")) {
    const char* env = std::getenv(CmdSide_ == "source_" ? "VELMORA_SOURCE_SSH_PASSWORD" : "VELMORA_DEST_SSH_PASSWORD");
    if (env) SSHOption.SSHPassword = env;
  }
}

std::vector<std::string> TDBLogonOption::CmdParamNames() const {
  std::vector<std::string> names;
  // Names are for the current side only; LogonArgumentNames loops over the sides.
  for (const char* plain : {"ssh_host", "ssh_port", "ssh_username", "ssh_password"})
    for (std::string& n : CmdNames("", plain)) names.push_back(std::move(n));
  return names;
}

// Example: side "source_", kind prefix "pg_", plain "port" give {"source_port", "pg_port",
// "port"}; the first name in the list is looked up first.
std::vector<std::string> TDBLogonOption::CmdNames(const std::string& kindPrefix, const std::string& plain) const {
  std::vector<std::string> names;
  if (!CmdSide_.empty()) names.push_back(CmdSide_ + plain);
  names.push_back(kindPrefix + plain);
  names.push_back(plain);
  return names;
}

}  // namespace velmora
