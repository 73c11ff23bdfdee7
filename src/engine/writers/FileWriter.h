#pragma once
//! Row sinks that write files: the common part (file name with date
//! placeholders, column names and types) and the flat file with its encoding.
//!
//! Encodings, by name: "UTF-8" (no byte-order mark), "UTF-8 + BOM" (EF BB BF),
//! "Unicode" (UTF-16 little-endian, FF FE), "Unicode Big Endian" (UTF-16
//! big-endian, FE FF), and "ANSI". On Linux the system code page is UTF-8, so
//! "ANSI" writes UTF-8 without a byte-order mark: a legacy single-byte code
//! page would silently replace every character it cannot hold, and a copy
//! must not change data. An unknown name is refused.
//!
//! Not thread-safe.

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "base/FieldTypes.h"
#include "engine/writers/DataWriter.h"

namespace velmora {

//! The file name with "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#", "#ss#" (any
//! letter case, every occurrence) replaced by the given local time's year
//! (four digits), month, day, hour, minute and second (two digits each).
std::string ReplaceDatePlaceholders(const std::string& name, const std::tm& localTime);

class TFileWriter : public TDataWriter {
 public:
  //! Keeps the name; replaces its date placeholders with the current local time.
  void SetFileName(const std::string& name);
  const std::string& FileName() const { return FileName_; }
  const std::string& RawFileName() const { return RawFileName_; }
  //! Throws EInputError "Unknown file encoding: <name>".
  void SetEncoding(const std::string& name);
  const std::string& Encoding() const { return Encoding_; }
  void SetFieldNames(std::vector<std::string> names) { FieldNames_ = std::move(names); }
  void SetTypeFieldNames(std::vector<std::string> names) { TypeFieldNames_ = std::move(names); }
  void SetFieldTypes(std::map<std::string, TFieldType> types) { FieldTypes_ = std::move(types); }
  void SetTableName(const std::string& name) { TableName_ = name; }
  const std::string& TableName() const { return TableName_; }

  std::vector<std::string> GetFieldNames() override { return FieldNames_; }
  //! "To File: " + FileName.
  std::string GetDescription() override { return "To File: " + FileName_; }
  bool NeedInitBySourceTableStruct() override { return true; }
  //! Takes the source's table name, column names (when none were set), the
  //! names used to look types up, and the types.
  void InitBySourceTableStruct(TTableStruct& source) override;
  //! The same from plain lists.
  void InitBySource(const std::string& tableName, const std::vector<std::string>& names,
                    const std::map<std::string, TFieldType>& types);

 protected:
  std::string TableName_;
  std::map<std::string, TFieldType> FieldTypes_;
  std::string Encoding_ = "UTF-8";
  std::string RawFileName_;
  std::string FileName_;
  std::vector<std::string> FieldNames_;
  std::vector<std::string> TypeFieldNames_;
};

class TFlatFileWriter : public TFileWriter {
 public:
  ~TFlatFileWriter() override;
  //! Closes the file. Throws Exception when buffered data cannot be written.
  void AfterWork() override;
  //! Hands what is buffered to the system. Throws Exception naming the file
  //! when that fails.
  void Flush();

 protected:
  //! Creates missing folders; keeps an existing file as FileName + ".bak"
  //! (replacing an older ".bak"); starts the file with the encoding's
  //! byte-order mark. Throws Exception naming the file and the system's reason.
  void OpenFile();
  //! Writes UTF-8 text in the file's encoding. Throws Exception on a write error.
  void WriteText(std::string_view utf8);
  bool IsFileOpen() const { return File_ != nullptr; }

 private:
  std::FILE* File_ = nullptr;
  std::string Wide_;  // reused buffer for UTF-16 output
  void CloseQuietly() noexcept;
};

}  // namespace velmora
