#pragma once
//! The record of a command-line run kept beside its log ("<log>.state"), so
//! that a run that stopped (Stop, the error limit, a lost server, a killed
//! process) can be run again with resume=1: items it copied completely are
//! skipped, the rest start fresh.
//!
//! The file is plain UTF-8 text, one record per line, fields separated by
//! tabs (a tab, line feed, carriage return or backslash inside a field is
//! written as \t, \n, \r, \\):
//!
//!   velmora run state 1
//!   created <TAB> session <TAB> item <TAB> target     the run created the target table
//!   started <TAB> session <TAB> item <TAB> target     rows may have reached the target
//!   done <TAB> session <TAB> item <TAB> target <TAB> rows <TAB> rejected
//!   complete <TAB> session                            every item of the session is done
//!
//! "session" is the session file's absolute path; "item" is the source table
//! of an item of a table set copied table by table, or "*" for a session run
//! as one unit (one table, a query, several tables into one table). Lines are
//! appended and flushed to the disk (fsync) one by one, so that a process
//! killed at any moment leaves every line it reported; a last line cut short
//! by such a kill is ignored when the file is read.
//!
//! One thread.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace velmora {

class TRunState {
 public:
  //! What the file says about one item.
  struct TItem {
    bool Created = false;
    bool Started = false;
    bool Done = false;
    std::int64_t Rows = 0;
    std::int64_t Rejected = 0;
    std::string Target;
  };

  //! The state file of a log: log + ".state" ("" without a log).
  static std::string FileOf(const std::string& logFile);
  //! The key of a session file: its absolute, normalised path.
  static std::string SessionKey(const std::string& sessionFile);

  //! Reads a state file; false when there is none. Throws Exception naming
  //! the file when it exists but cannot be read or is not a state file.
  bool Load(const std::string& file);
  //! Starts a new, empty state file in place of any older one. Throws
  //! Exception naming the file and the system's reason.
  void Start(const std::string& file);
  //! Deletes the file (a run that completed needs no resume). Never throws.
  void Remove();
  const std::string& FileName() const { return File_; }
  //! True when the record names any item or completed session: a run that
  //! failed before that has nothing a resumed run could skip.
  bool HasRecords() const { return !Items_.empty() || !Complete_.empty(); }

  //! Appends a record and flushes it to the disk. Throw Exception naming the
  //! file and the system's reason when that fails.
  void RecordCreated(const std::string& session, const std::string& item, const std::string& target);
  void RecordStarted(const std::string& session, const std::string& item, const std::string& target);
  void RecordDone(const std::string& session, const std::string& item, const std::string& target, std::int64_t rows,
                  std::int64_t rejected);
  void RecordComplete(const std::string& session);

  //! The item's record, or null when the file does not name it.
  const TItem* Find(const std::string& session, const std::string& item) const;
  bool IsComplete(const std::string& session) const;

 private:
  std::string File_;
  std::map<std::pair<std::string, std::string>, TItem> Items_;
  std::map<std::string, bool> Complete_;
  void Append(const std::string& line);
  void Apply(const std::string& line);
};

}  // namespace velmora
