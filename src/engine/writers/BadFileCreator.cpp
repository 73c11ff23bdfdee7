#include "engine/writers/BadFileCreator.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "base/Folders.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "engine/readers/DataReader.h"

namespace velmora {

namespace {

// Longest table part of a bad-file name, in bytes: file systems take 255
// bytes per name, and "_bad.csv.bak" must still fit.
constexpr std::size_t kMaxNameBytes = 200;

// True when a file can be written at path: its folder exists and is
// writable, and the file is missing or writable.
bool CanWriteFileAt(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p(path);
  fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0) return false;
  return !fs::exists(p, ec) || ::access(p.c_str(), W_OK) == 0;
}

std::uint32_t Fnv1a(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

std::string BadFileFolderPath() { return DocumentsFolder() + "/Velmora/"; }

std::string BadFileFolder() {
  std::string folder = BadFileFolderPath();
  ForceFolders(folder.substr(0, folder.size() - 1));
  return folder;
}

std::string BadFileBaseName(const std::string& tableName, const std::string& querySql) {
  std::string name;
  if (Trim(tableName).empty()) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", Fnv1a(querySql));
    name = std::string("query_") + buf;
  } else {
    name = LowerCase(tableName);
    for (char& c : name) {
      if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    if (name[0] == '.') name[0] = '_';
    if (name.size() > kMaxNameBytes) {
      std::size_t cut = kMaxNameBytes;
      // never split a UTF-8 sequence
      while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
      name.resize(cut);
    }
  }
  return name + "_bad.csv";
}

TBadFileCreator::TBadFileCreator() {
  Writer_.SetEncoding("UTF-8 + BOM");
  Writer_.SetDelimiter(",");
  Writer_.SetQuoteChar('"');
}

void TBadFileCreator::SetReader(TDataReader* reader) {
  Reader_ = reader;
  FileName_ = reader->GetBadFileName();
  Writer_.SetWriteHeader(reader->GetHasHeaderRow());
  ColumnCount_ = reader->GetFieldCount();
  std::vector<std::string> names;
  names.reserve(ColumnCount_);
  for (int i = 0; i < ColumnCount_; ++i) names.push_back(reader->GetFieldName(i));
  Writer_.SetFieldNames(std::move(names));
}

void TBadFileCreator::StartCreate() {
  HasRows_ = false;
  Error_.clear();
  RowsNotKept_ = 0;
  Failed_ = false;
}

void TBadFileCreator::Fail(const char* what, const std::exception& e) {
  // The first failure is an error; the rows after it repeat it.
  std::string text = std::string(what) + e.what();
  if (Error_.empty()) {
    TLog::Logger().Error(text);
    Error_ = e.what();
  } else {
    TLog::Logger().Debug(text);
  }
}

bool TBadFileCreator::EnsureOpen() {
  if (IsOpen_) return true;
  HasRows_ = false;
  try {
    // Probe the path without creating or emptying anything: the previous
    // run's rejected rows are what the ".bak" copy is there to keep, and a
    // file made here would become an empty ".bak". A path that cannot be
    // written goes to the documents folder, made now (the first rejected
    // row): a run that rejects nothing never needs it.
    if (!CanWriteFileAt(FileName_)) FileName_ = BadFileFolder() + std::filesystem::path(FileName_).filename().string();
    Writer_.SetFileName(FileName_);
    Writer_.BeforeWork();
    IsOpen_ = true;
  } catch (const std::exception& e) {
    Fail("Create bad file error: ", e);
  }
  return IsOpen_;
}

void TBadFileCreator::WriteRow() {
  try {
    if (!EnsureOpen()) {
      ++RowsNotKept_;
      return;
    }
    Writer_.BeginRecord();
    for (int i = 0; i < ColumnCount_; ++i) Writer_.SetValue(i, Reader_->GetValue(i));
    Writer_.Write();
    Writer_.Flush();
    HasRows_ = true;
  } catch (const std::exception& e) {
    ++RowsNotKept_;
    Failed_ = true;
    Fail("Write bad file error: ", e);
  }
}

void TBadFileCreator::WriteValues(const TRowBlock& values, int row) {
  try {
    if (!EnsureOpen()) {
      ++RowsNotKept_;
      return;
    }
    Writer_.BeginRecord();
    int n = std::min(ColumnCount_, values.ColumnCount());
    for (int i = 0; i < ColumnCount_; ++i) Writer_.SetValue(i, i < n ? values.Value(row, i) : TDataValue());
    Writer_.Write();
    Writer_.Flush();
    HasRows_ = true;
  } catch (const std::exception& e) {
    ++RowsNotKept_;
    Failed_ = true;
    Fail("Write bad file error: ", e);
  }
}

void TBadFileCreator::EndCreate() {
  if (IsOpen_) {
    IsOpen_ = false;
    try {
      Writer_.AfterWork();
    } catch (const std::exception& e) {
      Failed_ = true;
      Fail("Close bad file error: ", e);
    }
  }
  // A file that failed may hold part of a row: it stays for the user to see.
  if (!HasRows_ && !Failed_ && !FileName_.empty()) {
    std::error_code ec;
    std::filesystem::remove(FileName_, ec);
  }
}

}  // namespace velmora
