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
  //! File mode used when the file is created or rewritten (default 0644;
  //! 0600 for files that hold secrets).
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

  //! Throws EInputError for a value with a line break, Exception when the file
  //! cannot be written (the file on disk is then left as it was).
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, long long value);
  //! Written as "1"/"0".
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

 private:
  struct Line;
  std::string FileName_;
  unsigned FileMode_ = 0644;
  std::vector<std::string> Lines_;  // the file's lines, without line ends
  std::string Eol_ = "\n";  // the line end the file uses (kept for existing files)
  void Save();
  int FindSection(const std::string& section) const;
  int FindKey(int sectionLine, const std::string& key) const;
};

//! Section names of a file (Part of the command line's "SourceDB"/"TargetDB" test).
std::vector<std::string> ReadSections(const std::string& fileName);

}  // namespace velmora
