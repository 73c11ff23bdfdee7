#include "engine/readers/PgCopyOutCursor.h"

#include <array>
#include <cstring>

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/kinds/PgConnection.h"

namespace velmora {

namespace {

// pg_type oids of the built-in types handed out differently from their text.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Undoes COPY text escapes of one field into out.
void Unescape(const char* p, const char* end, std::string& out) {
  out.clear();
  while (p < end) {
    const char* bs = static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(end - p)));
    if (!bs) {
      out.append(p, end);
      return;
    }
    out.append(p, bs);
    p = bs + 1;
    if (p == end) {  // a lone backslash at the end stands for itself
      out.push_back('\\');
      return;
    }
    char c = *p++;
    switch (c) {
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'v':
        out.push_back('\v');
        break;
      case 'x': {
        int v = 0, digits = 0;
        while (digits < 2 && p < end && HexDigitValue(*p) >= 0) v = v * 16 + HexDigitValue(*p++), ++digits;
        if (digits == 0)
          out.push_back('x');
        else
          out.push_back(static_cast<char>(v));
        break;
      }
      default:
        if (IsOctal(c)) {
          int v = c - '0', digits = 1;
          while (digits < 3 && p < end && IsOctal(*p)) v = v * 8 + (*p++ - '0'), ++digits;
          out.push_back(static_cast<char>(v & 0xFF));
        } else {
          out.push_back(c);  // "\\" and any other escaped character stand for themselves
        }
    }
  }
}

// The value of each hexadecimal digit; -1 for every other character.
constexpr std::array<signed char, 256> kHexValue = [] {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = -1;
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<signed char>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<signed char>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<signed char>(c - 'A' + 10);
  return t;
}();

// Pairs of hexadecimal digits into bytes; out may be in (each byte is
// written behind the digits it comes from). False when a character is not
// a digit. A large object's bytes come this way, two characters each.
bool DecodeHexPairs(const char* in, std::size_t bytes, char* out) {
  const auto* digits = reinterpret_cast<const unsigned char*>(in);
  int bad = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const int hi = kHexValue[digits[2 * i]], lo = kHexValue[digits[2 * i + 1]];
    bad |= hi | lo;
    out[i] = static_cast<char>(hi * 16 + lo);
  }
  return bad >= 0;
}

// bytea output "\x0a1b..." into its bytes, in place.
bool DecodeHexBytea(std::string& value) {
  if (value.size() < 2 || value[0] != '\\' || value[1] != 'x' || value.size() % 2 != 0) return false;
  const std::size_t n = (value.size() - 2) / 2;
  if (!DecodeHexPairs(value.data() + 2, n, value.data())) return false;
  value.resize(n);
  return true;
}

}  // namespace

std::string TPgCopyOutCursor::ParseLine(const char* line, std::size_t size, const std::vector<char>& isBinary,
                                        const std::vector<char>& isBool, std::vector<std::string>& scratch,
                                        std::vector<std::string_view>& values, std::vector<char>& isNull) {
  if (size > 0 && line[size - 1] == '\n') --size;
  const char* p = line;
  const char* const end = line + size;
  const std::size_t columns = values.size();
  for (std::size_t col = 0; col < columns; ++col) {
    const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)));
    const char* fieldEnd = tab ? tab : end;
    if (!tab && col + 1 < columns)
      return "the row has " + std::to_string(col + 1) + " fields, " + std::to_string(columns) + " expected";
    if (tab && col + 1 == columns) return "the row has more than " + std::to_string(columns) + " fields";
    const char* const field = p;
    const std::size_t length = static_cast<std::size_t>(fieldEnd - field);
    p = tab ? tab + 1 : end;
    if (length == 2 && field[0] == '\\' && field[1] == 'N') {
      isNull[col] = 1;
      values[col] = {};
      continue;
    }
    isNull[col] = 0;
    std::string& value = scratch[col];
    if (isBinary[col] && length >= 3 && length % 2 == 1 && field[0] == '\\' && field[1] == '\\' && field[2] == 'x') {
      // bytea in hex output, its backslash escaped: the digits need no
      // unescaping, so they are decoded from the line itself.
      value.resize((length - 3) / 2);
      if (!DecodeHexPairs(field + 3, value.size(), value.data()))
        return "column " + std::to_string(col + 1) + " is not bytea in hex output";
      values[col] = value;
      continue;
    }
    // Most fields need no change: they are handed out from the line itself.
    std::string_view text(field, length);
    if (isBinary[col] || std::memchr(field, '\\', length)) {
      Unescape(field, fieldEnd, value);
      if (isBinary[col] && !DecodeHexBytea(value))
        return "column " + std::to_string(col + 1) + " is not bytea in hex output";
      text = value;
    }
    if (isBool[col] && text.size() == 1 && (text[0] == 't' || text[0] == 'f')) text = text[0] == 't' ? "1" : "0";
    values[col] = text;
  }
  return {};
}

void TPgCopyOutCursor::Open(PGconn* conn, const std::string& query) {
  Close();
  // Names and types first: a COPY's result carries neither.
  PGresult* res = PQprepare(conn, "", query.c_str(), 0, nullptr);
  bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
  std::string msg = ok ? "" : PgServerMessage(conn, res);
  PQclear(res);
  if (!ok) throw Exception(msg);
  res = PQdescribePrepared(conn, "");
  ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
  if (!ok) {
    msg = PgServerMessage(conn, res);
    PQclear(res);
    throw Exception(msg);
  }
  const int n = PQnfields(res);
  for (int i = 0; i < n; ++i) {
    Names_.emplace_back(PQfname(res, i));
    Binary_.push_back(PQftype(res, i) == kByteaOid ? 1 : 0);
    Bool_.push_back(PQftype(res, i) == kBoolOid ? 1 : 0);
  }
  PQclear(res);
  if (n == 0) {
    Close();
    throw Exception("The statement returned no result set");
  }
  Scratch_.assign(static_cast<std::size_t>(n), {});
  Values_.assign(static_cast<std::size_t>(n), {});
  Null_.assign(static_cast<std::size_t>(n), 1);

  // On lines of their own: a query may end in a "--" comment.
  res = PQexec(conn, ("copy (\n" + query + "\n) to stdout").c_str());
  ok = res && PQresultStatus(res) == PGRES_COPY_OUT;
  msg = ok ? "" : PgServerMessage(conn, res);
  PQclear(res);
  if (!ok) {
    Close();
    throw Exception(msg);
  }
  Conn_ = conn;
  InCopy_ = true;
  Fetch();
}

void TPgCopyOutCursor::FreeLine() noexcept {
  if (Line_) PQfreemem(Line_);
  Line_ = nullptr;
}

void TPgCopyOutCursor::Fetch() {
  HasRow_ = false;
  FreeLine();
  char* buf = nullptr;
  int n = PQgetCopyData(Conn_, &buf, 0);
  if (n > 0) {
    // The line is kept while it is the current row: most values are views of it.
    Line_ = buf;
    std::string bad = ParseLine(buf, static_cast<std::size_t>(n), Binary_, Bool_, Scratch_, Values_, Null_);
    if (!bad.empty()) {
      FetchError_ = "Unexpected COPY data: " + bad;
      throw Exception("Reading row " + std::to_string(RowNumber_ + 1) + " failed\r\n" + FetchError_);
    }
    HasRow_ = true;
    return;
  }
  if (buf) PQfreemem(buf);
  if (n == -1) {
    try {
      Finish();
      return;
    } catch (const std::exception& e) {
      FetchError_ = e.what();
    }
  } else {
    FetchError_ = TrimRight(PQerrorMessage(Conn_));
    InCopy_ = false;  // the connection is broken; nothing more to drain
  }
  if (FetchError_.empty()) FetchError_ = "the connection failed";
  throw Exception("Reading row " + std::to_string(RowNumber_ + 1) + " failed\r\n" + FetchError_);
}

void TPgCopyOutCursor::Finish() {
  InCopy_ = false;
  std::string error;
  while (PGresult* res = PQgetResult(Conn_)) {
    if (PQresultStatus(res) != PGRES_COMMAND_OK && error.empty()) error = PgServerMessage(Conn_, res);
    PQclear(res);
  }
  if (!error.empty()) throw Exception(error);
}

bool TPgCopyOutCursor::Close() noexcept {
  const bool clean = !InCopy_;
  Conn_ = nullptr;
  InCopy_ = false;
  HasRow_ = false;
  FetchError_.clear();
  RowNumber_ = 0;
  Names_.clear();
  Binary_.clear();
  Bool_.clear();
  FreeLine();
  Scratch_.clear();
  Values_.clear();
  Null_.clear();
  return clean;
}

bool TPgCopyOutCursor::HasRow() const {
  if (!FetchError_.empty())
    throw Exception("The source cannot be read past row " + std::to_string(RowNumber_) + "\r\n" + FetchError_);
  return HasRow_;
}

void TPgCopyOutCursor::Next() {
  if (!Conn_ || !HasRow_) return;
  ++RowNumber_;
  if (!InCopy_) {
    HasRow_ = false;
    return;
  }
  Fetch();
}

TDataValue TPgCopyOutCursor::Value(int i) const {
  if (!HasRow_) throw Exception("No current row");
  if (i < 0 || i >= FieldCount()) throw Exception("Field index " + std::to_string(i) + " out of range");
  if (Null_[i]) return TDataValue();
  return Binary_[i] ? TDataValue::Bytes(Values_[i]) : TDataValue::Text(Values_[i]);
}

}  // namespace velmora
