/*
 * Builds output file names from date placeholders and writes UTF-8 text to a flat file, converting
 * it to UTF-16 when the chosen encoding needs that. TFileWriter holds the name, the encoding and
 * the column lists, taken from settings or from the source structure. TFlatFileWriter adds the
 * open stdio file. A subclass must call OpenFile before WriteText, which throws while no file is
 * open. AfterWork closes the file and reports buffered data that could not be written, and the
 * destructor closes the file silently if AfterWork was never reached.
 */
#include "engine/writers/FileWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/Exception.h"
#include "base/Folders.h"
#include "base/TextUtils.h"
#include "schema/TableStruct.h"

namespace velmora {

namespace {

// Pads to two digits, so 5 gives "05" for the month, day and time parts.
std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Must run right after the failing call, before anything else can overwrite errno.
std::string SystemReason() { return std::strerror(errno); }

// Appends the UTF-16 code units of UTF-8 text; a malformed byte becomes
// U+FFFD so that nothing is dropped silently.
void AppendUtf16(std::string& out, std::string_view s, bool bigEndian) {
  auto unit = [&](unsigned u) {
    char a = static_cast<char>(u & 0xFF), b = static_cast<char>(u >> 8);
    if (bigEndian) {
      out.push_back(b);
      out.push_back(a);
    } else {
      out.push_back(a);
      out.push_back(b);
    }
  };
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // Starts from U+FFFD with a length of one byte, so a bad lead byte or a stray continuation
    // byte each become one replacement character, and decoding resumes at the next byte.
    unsigned cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 || (c >> 4) == 14 || (c >> 3) == 30) {
      std::size_t need = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
      unsigned v = need == 2 ? (c & 0x1F) : need == 3 ? (c & 0x0F) : (c & 0x07);
      // A sequence cut off by the end of the text fails here, and the loop below then reads no
      // byte past the end.
      bool ok = i + need <= s.size();
      for (std::size_t k = 1; ok && k < need; ++k) {
        auto d = static_cast<unsigned char>(s[i + k]);
        if ((d >> 6) != 2) ok = false;
        v = (v << 6) | (d & 0x3F);
      }
      // Rejects overlong forms (C0 80 decodes to 0, which is below 0x80), UTF-16 surrogate values
      // and anything above U+10FFFF. For E2 82 41, the lead byte fails, so FFFD is written, then
      // 0x82 alone gives FFFD, then 'A'.
      if (ok && !(need == 2 && v < 0x80) && !(need == 3 && v < 0x800) && !(need == 4 && v < 0x10000) && v <= 0x10FFFF &&
          !(v >= 0xD800 && v <= 0xDFFF)) {
        cp = v;
        len = need;
      }
    }
    // Splits into a surrogate pair. For U+1F600, 0xF600 remains, giving 0xD800 + 0x3D = D83D and
    // 0xDC00 + 0x200 = DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
    i += len;
  }
}

}  // namespace

std::string ReplaceDatePlaceholders(const std::string& name, const std::tm& t) {
  if (name.find('#') == std::string::npos) return name;
  const std::pair<const char*, std::string> parts[] = {{"#yyyy#", std::to_string(t.tm_year + 1900)},
                                                       {"#mm#", TwoDigits(t.tm_mon + 1)},
                                                       {"#dd#", TwoDigits(t.tm_mday)},
                                                       {"#hh#", TwoDigits(t.tm_hour)},
                                                       {"#mi#", TwoDigits(t.tm_min)},
                                                       {"#ss#", TwoDigits(t.tm_sec)}};
  std::string out = name;
  // Each tag is searched in a lowercased copy rebuilt after every pass, so "Out_#YYYY##MM#.csv"
  // with tm_year 124 and tm_mon 2 becomes "Out_2024#MM#.csv" and then "Out_202403.csv".
  for (const auto& [tag, value] : parts) {
    std::string lower = LowerCase(out);
    std::string next;
    std::size_t from = 0, at;
    const std::size_t n = std::strlen(tag);
    while ((at = lower.find(tag, from)) != std::string::npos) {
      next.append(out, from, at - from);
      next += value;
      from = at + n;
    }
    next.append(out, from, std::string::npos);
    out = std::move(next);
  }
  return out;
}

void TFileWriter::SetFileName(const std::string& name) {
  RawFileName_ = name;
  // The placeholders are resolved once, here, so the name stays fixed for the whole load.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  FileName_ = ReplaceDatePlaceholders(name, local);
}

void TFileWriter::SetEncoding(const std::string& name) {
  static const char* const kKnown[] = {"ANSI", "UTF-8", "UTF-8 + BOM", "Unicode", "Unicode Big Endian"};
  for (const char* k : kKnown) {
    if (SameText(name, k)) {
      // Stores the canonical spelling, so later comparisons such as Encoding_ == "Unicode" match
      // whatever case the caller used.
      Encoding_ = k;
      return;
    }
  }
  throw EInputError("Unknown file encoding: " + name);
}

void TFileWriter::InitBySource(const std::string& tableName, const std::vector<std::string>& names,
                               const std::map<std::string, TFieldType>& types) {
  TableName_ = tableName;
  // Names that were already set are kept, but the lookup names and the types are always replaced
  // by the source's.
  if (FieldNames_.empty()) FieldNames_ = names;
  TypeFieldNames_ = names;
  FieldTypes_ = types;
}

void TFileWriter::InitBySourceTableStruct(TTableStruct& source) {
  InitBySource(source.TableName, source.FieldNames, source.FieldTypes);
}

TFlatFileWriter::~TFlatFileWriter() { CloseQuietly(); }

void TFlatFileWriter::CloseQuietly() noexcept {
  if (File_) std::fclose(File_);
  File_ = nullptr;
}

void TFlatFileWriter::OpenFile() {
  // Any file left open by an earlier call is closed first, so reopening does not leak a handle.
  CloseQuietly();
  if (FileName_.empty()) throw Exception("No file name to write to");
  namespace fs = std::filesystem;
  fs::path path(FileName_);
  if (path.has_parent_path()) ForceFolders(path.parent_path().string());
  std::error_code ec;
  if (fs::exists(path, ec)) {
    std::string bak = FileName_ + ".bak";
    if (std::rename(FileName_.c_str(), bak.c_str()) != 0)
      throw Exception("Cannot keep \"" + FileName_ + "\" as \"" + bak + "\": " + SystemReason());
  }
  File_ = std::fopen(FileName_.c_str(), "wb");
  if (!File_) throw Exception("Cannot create \"" + FileName_ + "\": " + SystemReason());
  std::setvbuf(File_, nullptr, _IOFBF, 1 << 16);
  // The UTF-8 mark can go through WriteText unchanged. The UTF-16 marks are written raw, because
  // WriteText would treat FF and FE as malformed UTF-8 and convert them.
  if (Encoding_ == "UTF-8 + BOM")
    WriteText("\xEF\xBB\xBF");
  else if (Encoding_ == "Unicode")
    std::fwrite("\xFF\xFE", 1, 2, File_);
  else if (Encoding_ == "Unicode Big Endian")
    std::fwrite("\xFE\xFF", 1, 2, File_);
}

void TFlatFileWriter::WriteText(std::string_view utf8) {
  if (!File_) throw Exception("The file \"" + FileName_ + "\" is not open");
  std::string_view out = utf8;
  if (Encoding_ == "Unicode" || Encoding_ == "Unicode Big Endian") {
    Wide_.clear();
    AppendUtf16(Wide_, utf8, Encoding_ == "Unicode Big Endian");
    // out now views Wide_, which is reused, so the text is valid only until the next call.
    out = Wide_;
  }
  if (std::fwrite(out.data(), 1, out.size(), File_) != out.size())
    throw Exception("Cannot write to \"" + FileName_ + "\": " + SystemReason());
}

void TFlatFileWriter::Flush() {
  if (File_ && std::fflush(File_) != 0) throw Exception("Cannot write to \"" + FileName_ + "\": " + SystemReason());
}

void TFlatFileWriter::AfterWork() {
  if (!File_) return;
  // File_ is cleared before anything can throw, so the destructor never closes the same handle a
  // second time.
  std::FILE* f = File_;
  File_ = nullptr;
  bool ok = std::fflush(f) == 0;
  // The reason is captured before fclose can change errno. When both steps fail, the flush reason
  // is the one kept.
  std::string reason = ok ? std::string() : SystemReason();
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    reason = SystemReason();
  }
  if (!ok) throw Exception("Cannot write to \"" + FileName_ + "\": " + reason);
}

}  // namespace velmora
