#pragma once
//! What a run script needs: the session file it runs, the log file the run
//! writes and the script's own path, with their checks, and (for
//! TLogonBatchOptions) the logon options that go into the session file so
//! that the run can log on from the session file alone.
//!
//! The script holds no password: the run logs on from the session file's
//! "SourceDB"/"TargetDB" sections (written with mode 0600, the password
//! enciphered), or, when passwords are left out of the session file, from
//! VELMORA_SOURCE_PASSWORD / VELMORA_DEST_PASSWORD in its environment.
//!
//! Main thread only (the dialogs' thread).

#include <string>

namespace velmora {

class TDBLogonOption;
class TSessionObjectFactory;

class TBatchOptions {
 public:
  virtual ~TBatchOptions() = default;

  std::string Keyword = "session";  //!< the command-line key for the session file
  std::string SessionFile;          //!< the session file the script runs
  std::string LogFile;              //!< the log file the run writes
  std::string BatchFile;            //!< the run script to write
  std::string Error;                //!< the message of the last failed Validate
  //! The program the script starts; empty: this program (/proc/self/exe).
  std::string Program;
  //! Tells session files by their extension, as the command line does (not
  //! owned); null: the application's (CurrentSessionObjectFactory), and no
  //! extension check when there is none either.
  const TSessionObjectFactory* SessionFactory = nullptr;

  //! Checks the options; on failure sets Error and returns false. In order:
  //! "Please enter sessoin file name.", "Please enter log file name.",
  //! "Please enter batch file name." (texts as the dialogs have always
  //! shown them); then that the three paths name three different files (a run
  //! whose log or script is its own session file would overwrite the
  //! session), that the session file exists and is a session file (an
  //! extension the command line runs, and a main section such as [Load]:
  //! anything else the run would refuse when cron starts it,
  //! unseen), and that the log file's folder exists.
  virtual bool Validate();
  //! Writes the run script (and what else the class needs). Throws Exception
  //! when a file cannot be written; call Validate first.
  virtual void WriteBatchFile() = 0;

  //! Sets SessionFile and derives LogFile and BatchFile from it by replacing
  //! its final extension by "log" and by the script extension ("sh").
  void SetSessionFileAndDerive(const std::string& sessionFile);
  //! Trims the three paths and makes each that is not empty absolute (against
  //! the current folder), so that what the dialog shows is what the script
  //! and cron use.
  void MakePathsAbsolute();
  //! The absolute path of the program the script starts.
  std::string ProgramPath() const;
  //! The text of the run script (absolute paths; see RunScriptText).
  std::string ScriptText() const;

 protected:
  //! Writes the run script atomically with mode 0700.
  void WriteScript() const;
};

class TLogonBatchOptions : public TBatchOptions {
 public:
  //! Not owned; either may be null (a side that needs no logon).
  TDBLogonOption* SourceLogon = nullptr;
  TDBLogonOption* DestLogon = nullptr;
  //! When false, the sections are written with empty passwords and the run
  //! takes them from VELMORA_SOURCE_PASSWORD / VELMORA_DEST_PASSWORD.
  bool SavePasswords = true;

  //! First the source logon's Validate (its ErrorMessage becomes Error), then
  //! the target's, then the checks of TBatchOptions.
  bool Validate() override;
  //! Makes the session file mode 0600, writes the source logon into its
  //! section "SourceDB" and the target logon into "TargetDB" (other sections
  //! stay as they were), then writes the run script. Throws Exception when
  //! a file cannot be written; nothing is reported as created then.
  void WriteBatchFile() override;
};

//! The command-line parameter text of a logon with every password value
//! masked: after each "password=\"" (any letter case, so also
//! "db2_password=\"") the quoted value becomes "******"; the quotes and the
//! rest stay. A value that itself holds a double quote is masked whole: its
//! closing quote is one not escaped by a backslash and followed by the end or by
//! " name=\"".
std::string MaskPasswords(const std::string& cmdParams);

}  // namespace velmora
