/*
 * Checks and writes the files a run script needs. Validate runs its tests in a fixed order: the
 * three paths are given and distinct, the session file exists, the factory accepts it and it holds
 * a main section, and the log folder exists. TLogonBatchOptions first validates both logons.
 * WriteBatchFile narrows the session file's mode, saves each logon into its section with the
 * passwords cleared for that call when they are not kept, and then writes the script atomically.
 * MaskPasswords separately rewrites a logon's parameter text for display.
 */
#include "batch/BatchOptions.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/ConvertGlobalStore.h"
#include "base/Exception.h"
#include "base/MyIniFile.h"
#include "base/TextUtils.h"
#include "batch/RunScript.h"
#include "dbaccess/DBLogonOption.h"
#include "session/SessionObjectFactory.h"
#include "session/models/ConvertTypeOptions.h"

namespace fs = std::filesystem;

namespace velmora {

namespace {

// Used for messages only; inner quotes are not escaped.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Resolves against the current folder and normalises lexically, so "a/./b/../c.log" under /home/u
// gives "/home/u/a/c.log". On a filesystem error the path is returned unchanged.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// Empties a password for the length of a scope and puts it back after.
class TPasswordHider {
 public:
  // The destructor restores the saved copy even when SaveToIni throws, because it runs during
  // unwinding. The logon in memory therefore keeps its passwords after the save.
  TPasswordHider(std::string& password, bool hide) : Password_(password), Saved_(password) {
    if (hide) Password_.clear();
  }
  ~TPasswordHider() { Password_ = Saved_; }
  TPasswordHider(const TPasswordHider&) = delete;
  TPasswordHider& operator=(const TPasswordHider&) = delete;

 private:
  std::string& Password_;
  std::string Saved_;
};

void SaveSection(TDBLogonOption* logon, const std::string& file, const std::string& section, bool savePasswords) {
  // With a null logon nothing is written, and that section of the file stays as it was.
  if (!logon) return;
  TPasswordHider password(logon->Password, !savePasswords);
  TPasswordHider sshPassword(logon->SSHOption.SSHPassword, !savePasswords);
  logon->SaveToIni(file, section);
}

}  // namespace

bool TBatchOptions::Validate() {
  Error.clear();
  // Error is cleared first, so a passing Validate leaves it empty; refuse sets the message and
  // yields false, one line per check.
  auto refuse = [&](std::string message) {
    Error = std::move(message);
    return false;
  };
  if (Trim(SessionFile).empty()) return refuse("Please enter sessoin file name.");
  if (Trim(LogFile).empty()) return refuse("Please enter log file name.");
  if (Trim(BatchFile).empty()) return refuse("Please enter batch file name.");
  // When all three paths name one file, the check order means the log-versus-session message is
  // the one shown.
  if (IsSameFile(SessionFile, LogFile))
    return refuse("The log file must not be the session file: " + Quoted(LogFile) + ".");
  if (IsSameFile(SessionFile, BatchFile))
    return refuse("The batch file must not be the session file: " + Quoted(BatchFile) + ".");
  if (IsSameFile(LogFile, BatchFile))
    return refuse("The batch file must not be the log file: " + Quoted(BatchFile) + ".");
  std::error_code ec;
  // An error while checking counts as not existing, and a folder is refused as well.
  if (!fs::is_regular_file(SessionFile, ec))
    return refuse("The session file " + Quoted(SessionFile) + " does not exist.");
  // A factory set on the options wins over the application's; with neither, the extension check is
  // skipped.
  const TSessionObjectFactory* factory = SessionFactory ? SessionFactory : CurrentSessionObjectFactory;
  if (factory && !factory->IsSessionFile(SessionFile)) {
    // The extension keeps its dot, so "a.txt" reports "\".txt\" is no session file's extension".
    std::string ext = fs::path(SessionFile).extension().string();
    return refuse(
        "The file " + Quoted(SessionFile) + " is not a session file: " +
        (ext.empty() ? std::string("it has no extension") : "\"" + ext + "\" is no session file's extension") + ".");
  }
  try {
    if (TConvertTypeOptions::MainSectionOf(TMyIniFile(SessionFile)).empty())
      return refuse("The file " + Quoted(SessionFile) + " is not a session file: it holds no [Load] section.");
  } catch (const Exception& e) {
    return refuse("The session file " + Quoted(SessionFile) + " cannot be read: " + e.what());
  }
  // Absolute first, because a bare "run.log" has an empty parent_path, which is_directory would
  // reject.
  fs::path logFolder = fs::path(Absolute(LogFile)).parent_path();
  if (!fs::is_directory(logFolder, ec))
    return refuse("The folder of the log file does not exist: " + Quoted(logFolder.string()) + ".");
  return true;
}

void TBatchOptions::MakePathsAbsolute() {
  for (std::string* path : {&SessionFile, &LogFile, &BatchFile}) {
    *path = Trim(*path);
    // Empty paths stay empty, so Validate's "Please enter" checks still catch them.
    if (!path->empty()) *path = Absolute(*path);
  }
}

void TBatchOptions::SetSessionFileAndDerive(const std::string& sessionFile) {
  SessionFile = sessionFile;
  LogFile = ReplaceFinalExtension(sessionFile, "log");
  BatchFile = ReplaceFinalExtension(sessionFile, kRunScriptExt);
}

// A relative Program is resolved against the current folder.
std::string TBatchOptions::ProgramPath() const { return Program.empty() ? CurrentProgramPath() : Absolute(Program); }

// With Keyword "session" and SessionFile "/d/a.uld", the first argument is "session=/d/a.uld".
std::string TBatchOptions::ScriptText() const {
  // Absolute paths: cron starts the script in the home folder, not here.
  return RunScriptText(ProgramPath(), {Keyword + "=" + Absolute(SessionFile), "logfile=" + Absolute(LogFile)});
}

// Mode 0700 lets only the owner read and run the script.
void TBatchOptions::WriteScript() const { WriteFileAtomically(BatchFile, ScriptText(), 0700); }

bool TLogonBatchOptions::Validate() {
  Error.clear();
  // The source is checked before the target and checking stops at the first failure; the base
  // checks run only when both logons pass.
  for (TDBLogonOption* logon : {SourceLogon, DestLogon}) {
    if (logon && !logon->Validate()) {
      Error = logon->ErrorMessage;
      return false;
    }
  }
  return TBatchOptions::Validate();
}

void TLogonBatchOptions::WriteBatchFile() {
  // The sections hold the (enciphered) passwords: narrow the file to its
  // owner before they are written; rewrites keep the narrowed mode.
  if (::chmod(SessionFile.c_str(), 0600) != 0)
    throw Exception("Cannot write \"" + SessionFile + "\": " + std::strerror(errno));
  // The sections are written after the chmod, so a stored password never sits in a file with wider
  // access.
  SaveSection(SourceLogon, SessionFile, "SourceDB", SavePasswords);
  SaveSection(DestLogon, SessionFile, "TargetDB", SavePasswords);
  // The script comes last, so a section that throws leaves no new script behind.
  WriteScript();
}

std::string MaskPasswords(const std::string& cmdParams) {
  static const std::string key = "password=\"";
  std::string out;
  std::size_t pos = 0;
  // LowerCase changes ASCII letters byte for byte, so offsets found in lower index the same bytes
  // of cmdParams.
  const std::string lower = LowerCase(cmdParams);
  while (pos < cmdParams.size()) {
    std::size_t at = lower.find(key, pos);
    if (at == std::string::npos) break;
    std::size_t valueStart = at + key.size();
    // Copies the text from pos up to and including the opening quote of the value.
    out += cmdParams.substr(pos, valueStart - pos);
    // The closing quote: not escaped by a backslash (the logons escape \ " $ ` in
    // values), and followed by the end or by " name=\"" of the next pair, so
    // that a quote inside the value never ends the masking early.
    std::size_t close = std::string::npos;
    for (std::size_t q = valueStart; q < cmdParams.size(); ++q) {
      // The byte after a backslash is skipped, so an escaped \" never closes the value.
      if (cmdParams[q] == '\\') {
        ++q;
        continue;
      }
      if (cmdParams[q] != '"') continue;
      std::size_t n = q + 1;
      if (n == cmdParams.size()) {
        close = q;
        break;
      }
      // A quote followed by anything but a blank lies inside the value.
      if (cmdParams[n] != ' ') continue;
      std::size_t nameEnd = n + 1;
      while (nameEnd < cmdParams.size() &&
             (std::isalnum(static_cast<unsigned char>(cmdParams[nameEnd])) || cmdParams[nameEnd] == '_'))
        ++nameEnd;
      // A closing quote needs at least one name character and then ="; in `password="a" b="c"` the
      // quote after a closes, giving `password="******" b="c"`.
      if (nameEnd > n + 1 && cmdParams.compare(nameEnd, 2, "=\"") == 0) {
        close = q;
        break;
      }
    }
    out += "******";
    // With no closing quote the rest of the text is masked, and no trailing quote is added.
    if (close == std::string::npos) return out;  // unterminated: mask to the end
    // The search resumes at the closing quote, which is copied with the following text on the next
    // round or by the final append.
    pos = close;
  }
  out += cmdParams.substr(pos);
  return out;
}

}  // namespace velmora
