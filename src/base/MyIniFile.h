#pragma once
//! INI files as session files, config.ini and the settings store use them.
//!
//! Reading follows the platform reader: section and key names compare without
//! regard to case; a value loses its leading and trailing blanks, and one
//! enclosing pair of double or single quotes; a missing key yields the
//! default. Values of any length are read whole.
//!
//! Writing is write-through: every Write*/Erase*/Delete* call updates the file
//! on disk at once (written to a temporary file and renamed over the old one),
//! creating the file, section and key as needed and leaving every other line
//! of the file byte for byte as it was. A value that would not read back as
//! written (edge blanks, enclosing quotes) is written inside double quotes.
//! A value holding a carriage return or line feed is refused with EInputError:
//! it would split the line and corrupt the file (callers encode line breaks).
//!
//! Many writes in a row (saving a session) can be grouped between
//! BeginUpdate and EndUpdate: the file is then read once and written once.
//!
//! Not thread-safe; one object per file per thread.

#include <string>
#include <vector>

namespace velmora {

class TMyIniFile {
 public:
  //! Opens (reads) the file; a missing file reads as empty. Throws Exception
  //! when the file exists but cannot be read.
  explicit TMyIniFile(std::string fileName);

  const std::string& FileName() const { return FileName_; }
  //! Reads the file again (writes re-read it themselves before changing it,
  //! so that lines written meanwhile by another object are not lost).
  void Reload();
  //! File mode of a new file (default 0644; 0600 for files that hold
  //! secrets). A rewritten file keeps its mode, narrowed to this one: a
  //! rewrite never widens who may read the file.
  void SetFileMode(unsigned mode) { FileMode_ = mode; }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def = {}) const;
  //! Decimal, or "0x" + hexadecimal; the default when missing or not a number.
  long long ReadInteger(const std::string& section, const std::string& key, long long def = 0) const;
  //! Read as an integer: non-zero is true.
  bool ReadBool(const std::string& section, const std::string& key, bool def = false) const;
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  //! Key names of a section, in file order.
  std::vector<std::string> ReadSection(const std::string& section) const;
  //! Section names, in file order.
  std::vector<std::string> ReadSections() const;

  //! Throws EInputError (naming file, section and key) for a value with a line
  //! break, and for a section or key name that an INI line cannot hold
  //! (empty, "=" in a key, "]" in a section, line breaks, edge blanks);
  //! Exception "Cannot write \"<file>\": <reason>" when the file cannot be
  //! written (the file on disk and this object are then left as they were).
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, long long value);
  //! Written as "1"/"0".
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

  //! Groups writes: the file is re-read at the outermost BeginUpdate, writes
  //! change only this object, and the outermost EndUpdate writes the file
  //! once (throwing as a write does; the changes then stay in this object
  //! and a later EndUpdate pair can write them). Nests.
  void BeginUpdate();
  void EndUpdate();

 private:
  // One line of the file as it stands, with its own line end ("" for a last
  // line without one), so that untouched lines are written back byte for byte.
  struct Line {
    std::string text;
    std::string eol;
  };
  std::string FileName_;
  unsigned FileMode_ = 0644;
  std::string Bom_;          // a UTF-8 byte-order mark at the start, kept as it was
  std::vector<Line> Lines_;  // the file's lines
  std::string Eol_ = "\n";   // the line end of new lines: the file's first one

  struct Content {
    std::string bom;
    std::vector<Line> lines;
    std::string eol = "\n";
  };
  Content ReadDisk() const;
  //! The content a change starts from: the disk's, or this object's inside an update.
  Content StartChange() const;
  //! Writes the changed content through, or keeps it until EndUpdate.
  void FinishChange(Content content);
  int UpdateDepth_ = 0;
  bool Dirty_ = false;
  void Load();
  //! Writes the content to disk; on success it becomes this object's content.
  void Commit(Content content);
  int FindSection(const std::vector<Line>& lines, const std::string& section) const;
  int FindKey(const std::vector<Line>& lines, int sectionLine, const std::string& key) const;
};

//! Section names of a file, in file order (empty for a missing file); the
//! command line uses it to test a session file for "SourceDB"/"TargetDB".
std::vector<std::string> ReadSections(const std::string& fileName);

}  // namespace velmora
