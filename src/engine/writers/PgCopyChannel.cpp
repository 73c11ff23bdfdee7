#include "engine/writers/PgCopyChannel.h"

#include <algorithm>
#include <array>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/kinds/PgConnection.h"
#include "dbaccess/odbc/Unicode.h"

namespace velmora {

namespace {

constexpr const char* kInsertName = "velmora_insert";
// Sent as soon as this much is ready, so that the server parses while the
// rest of the window is escaped.
constexpr std::size_t kCopyChunk = 64 << 10;
// COPY statements of a binary window. The server (15 at least) buffers
// binary COPY rows up to 1000 at a time, with a tuple slot of its own for
// each, made once per statement; every slot pins the table's row descriptor
// in the statement's resource owner, which finds room for each pin by
// walking past the pins of the same descriptor already held. A 1000-row
// window in one statement spent about a fifth of the server's time there.
// So a window's first rows go in statements of kBinaryRowsPerCopy rows and
// the rest of it in the last of its kBinaryCopiesPerWindow statements: the
// server then still has rows of the window to store while the next window
// is converted (its rows wait for this window's verdict), where a short last
// statement would leave it idle. The statements go in one query (see
// OpenStatement), and each one takes the rows gathered meanwhile at once.
// (In text the server flushes every 64 kB of lines, so text windows stay one
// statement.)
constexpr int kBinaryRowsPerCopy = 250;
constexpr int kBinaryCopiesPerWindow = 3;

bool IsBinary(TFieldType t) {
  return t == ftBytes || t == ftVarBytes || t == ftBlob || t == ftGraphic || t == ftOraBlob || t == ftTypedBinary;
}

// A binary window's row: the field count, then each field. Large fields are
// left to the channel, which sends them from where they are.
class TPgBinaryRowEncoder : public TRowEncoder {
 public:
  explicit TPgBinaryRowEncoder(std::vector<TPgBinaryType> types) : Types_(std::move(types)) {}
  bool Encode(const std::vector<TDataValue>& values, std::string& out) const override {
    if (values.size() != Types_.size()) return false;
    const std::size_t at = out.size();
    const auto n = static_cast<int>(values.size());
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n);
    for (std::size_t c = 0; c < values.size(); ++c) {
      if (values[c].Size() > kCopyChunk || !AppendPgBinaryField(out, Types_[c], values[c])) {
        out.resize(at);
        return false;
      }
    }
    return true;
  }

 private:
  const std::vector<TPgBinaryType> Types_;
};

}  // namespace

std::string PgQuoteName(const std::string& name) { return QuoteWith(name, '"', '"'); }

bool AppendCopyValue(std::string& out, const TDataValue& value) {
  if (value.IsNull()) {
    out += "\\N";
    return true;
  }
  std::string_view d = value.Data();
  if (value.IsBytes()) {
    static const char kHex[] = "0123456789abcdef";
    std::size_t at = out.size();
    out.resize(at + 3 + 2 * d.size());
    char* p = out.data() + at;
    *p++ = '\\';
    *p++ = '\\';
    *p++ = 'x';
    for (char c : d) {
      auto b = static_cast<unsigned char>(c);
      *p++ = kHex[b >> 4];
      *p++ = kHex[b & 15];
    }
    return true;
  }
  // Copy the runs of plain characters whole; only backslash, tab, line feed,
  // carriage return and NUL need attention.
  static const auto kSpecial = [] {
    std::array<bool, 256> t{};
    t[static_cast<unsigned char>('\\')] = t['\t'] = t['\n'] = t['\r'] = t[0] = true;
    return t;
  }();
  const char* p = d.data();
  const char* end = p + d.size();
  while (p < end) {
    const char* run = p;
    while (p < end && !kSpecial[static_cast<unsigned char>(*p)]) ++p;
    out.append(run, static_cast<std::size_t>(p - run));
    if (p == end) break;
    switch (*p) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        return false;  // NUL: a PostgreSQL text cannot hold it
    }
    ++p;
  }
  return true;
}

TPgCopyChannel::TPgCopyChannel(PGconn* conn, std::string schema, std::string table, std::vector<TColumnBinding> columns)
    : Conn_(conn), Schema_(std::move(schema)), Table_(std::move(table)), Columns_(std::move(columns)) {
  std::string qualified = (Schema_.empty() ? "" : PgQuoteName(Schema_) + ".") + PgQuoteName(Table_);
  std::string names, params;
  for (std::size_t i = 0; i < Columns_.size(); ++i) {
    if (i) names += ",", params += ",";
    names += PgQuoteName(Columns_[i].Name);
    params += "$" + std::to_string(i + 1);
  }
  CopySql_ = "copy " + qualified + " (" + names + ") from stdin";
  CopyBinarySql_ = CopySql_ + " (format binary)";
  InsertSql_ = "insert into " + qualified + " (" + names + ") values (" + params + ")";
  Scratch_.resize(Columns_.size());
}

void TPgCopyChannel::Exec(const char* sql) {
  PGresult* res = PQexec(Conn_, sql);
  bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
  std::string msg = ok ? "" : PgServerMessage(Conn_, res);
  PQclear(res);
  if (!ok) throw Exception(std::string(sql) + "\r\n" + msg);
}

std::vector<TPgBinaryType> TPgCopyChannel::ColumnBinaryTypes() {
  // Servers before 12 are sent COPY text.
  if (PQserverVersion(Conn_) < 120000) return {};
  const std::string qualified = (Schema_.empty() ? "" : PgQuoteName(Schema_) + ".") + PgQuoteName(Table_);
  const char* params[] = {qualified.c_str()};
  PGresult* res = PQexecParams(Conn_,
                               "select attname, atttypid from pg_catalog.pg_attribute"
                               " where attrelid = $1::regclass and attnum > 0 and not attisdropped",
                               1, nullptr, params, nullptr, nullptr, 0);
  std::map<std::string, unsigned> types;
  if (res && PQresultStatus(res) == PGRES_TUPLES_OK) {
    for (int r = 0; r < PQntuples(res); ++r)
      types[PQgetvalue(res, r, 0)] = static_cast<unsigned>(std::stoul(PQgetvalue(res, r, 1)));
  } else {
    TLog::Logger().Debug("Column types of " + qualified +
                         " not known, rows go in COPY text: " + PgServerMessage(Conn_, res));
  }
  PQclear(res);
  std::vector<TPgBinaryType> out;
  for (const TColumnBinding& c : Columns_) {
    auto it = types.find(c.Name);
    TPgBinaryType t = it == types.end() ? TPgBinaryType::None : PgBinaryTypeOf(it->second);
    if (t == TPgBinaryType::None) return {};
    out.push_back(t);
  }
  return out;
}

void TPgCopyChannel::Prepare() {
  BinaryTypes_ = ColumnBinaryTypes();
  Encoder_.reset();
  if (!BinaryTypes_.empty()) Encoder_ = std::make_shared<TPgBinaryRowEncoder>(BinaryTypes_);
  PGresult* res = PQprepare(Conn_, kInsertName, InsertSql_.c_str(), 0, nullptr);
  bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
  std::string msg = ok ? "" : PgServerMessage(Conn_, res);
  PQclear(res);
  if (!ok) throw Exception(InsertSql_ + "\r\n" + msg);
}

void TPgCopyChannel::Unprepare() noexcept {
  AbandonCopy();
  PGresult* res = PQexec(Conn_, (std::string("deallocate ") + kInsertName).c_str());
  PQclear(res);
}

std::string TPgCopyChannel::TakeBegin() {
  if (!BeginPending_) return {};
  BeginPending_ = false;
  return "begin; ";
}

void TPgCopyChannel::StartTransaction() {
  BeginPending_ = true;
  InTransaction_ = true;
}
void TPgCopyChannel::Commit() {
  InTransaction_ = false;
  // Nothing ran since the transaction was asked for: there is nothing to commit.
  if (BeginPending_) {
    BeginPending_ = false;
    return;
  }
  Exec("commit");
}
void TPgCopyChannel::Rollback() noexcept {
  AbandonCopy();
  InTransaction_ = false;
  if (BeginPending_) {
    BeginPending_ = false;
    return;
  }
  PQclear(PQexec(Conn_, "rollback"));
}
void TPgCopyChannel::Savepoint() { Exec((TakeBegin() + "savepoint velmora_window").c_str()); }
void TPgCopyChannel::RollbackToSavepoint() { Exec("rollback to savepoint velmora_window"); }
void TPgCopyChannel::ReleaseSavepoint() { Exec("release savepoint velmora_window"); }
void TPgCopyChannel::Execute(const std::string& sql) {
  PGresult* res = PQexec(Conn_, (TakeBegin() + sql).c_str());
  bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
  std::string msg = ok ? "" : PgServerMessage(Conn_, res);
  PQclear(res);
  if (!ok) throw Exception(msg);
}

bool TPgCopyChannel::IsFatal(const std::exception&) const { return PQstatus(Conn_) != CONNECTION_OK; }

void TPgCopyChannel::StreamBegin() {
  AbandonCopy();
  SendFailed_ = false;
  StartError_.clear();
  RowFailure_.clear();
  StatementError_.clear();
  Buffer_.clear();
  StatementRows_ = WindowRows_ = 0;
  WindowBinary_ = !BinaryTypes_.empty();
  if (OpenStatement()) {
    InWindow_ = true;
  } else {
    StartError_ = std::move(StatementError_);
    StatementError_.clear();
  }
}

bool TPgCopyChannel::OpenStatement() {
  // A binary window's statements all go in one query: the server starts each
  // COPY as soon as the one before it is through, without waiting for the
  // next statement to come. A pending "begin" goes first, in the same round
  // trip; PQexec hands back the first COPY's result as soon as the server
  // waits for its data.
  std::string sql = TakeBegin() + (WindowBinary_ ? CopyBinarySql_ : CopySql_);
  if (WindowBinary_)
    for (int i = 1; i < kBinaryCopiesPerWindow; ++i) sql += "; " + CopyBinarySql_;
  PGresult* res = PQexec(Conn_, sql.c_str());
  if (!res || PQresultStatus(res) != PGRES_COPY_IN) {
    StatementError_ = (WindowBinary_ ? CopyBinarySql_ : CopySql_) + "\r\n" + PgServerMessage(Conn_, res);
    PQclear(res);
    SendFailed_ = true;
    // The rest of the query is not run after a failure; whatever it left is taken.
    TakeStatementResult(TAfter::Abandon);
    return false;
  }
  PQclear(res);
  StartCopy();
  return true;
}

void TPgCopyChannel::StartCopy() {
  CopyOpen_ = true;
  // The binary format's signature, no flags, no header extension.
  if (WindowBinary_ && PQputCopyData(Conn_, "PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0", 19) != 1) SendFailed_ = true;
}

bool TPgCopyChannel::TakeStatementResult(TAfter after) {
  StatementEndPending_ = false;
  while (PGresult* res = PQgetResult(Conn_)) {
    const ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_COPY_IN && st != PGRES_COMMAND_OK && StatementError_.empty())
      StatementError_ = (WindowBinary_ ? CopyBinarySql_ : CopySql_) + "\r\n" + PgServerMessage(Conn_, res);
    PQclear(res);
    if (st == PGRES_COPY_IN) {
      // The window's next COPY.
      if (after == TAfter::Next) {
        StartCopy();
        return true;
      }
      if (after == TAfter::Abandon) {
        PQputCopyEnd(Conn_, "abandoned");
      } else {
        // A statement the window's rows did not reach: it stores nothing.
        if (WindowBinary_) PQputCopyData(Conn_, "PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0\377\377", 21);
        PQputCopyEnd(Conn_, nullptr);
      }
    }
  }
  if (after == TAfter::Next && StatementError_.empty())
    StatementError_ = CopyBinarySql_ + "\r\nthe window has more statements than its query";
  if (!StatementError_.empty()) SendFailed_ = true;
  return false;
}

void TPgCopyChannel::SendBuffer() {
  if (SendFailed_) return;
  if (!CopyOpen_) {
    // The window's previous COPY must be through before the next one takes
    // rows; the rows gathered meanwhile go out at once behind it.
    if (!StatementEndPending_ || !TakeStatementResult(TAfter::Next)) return;
  }
  // A refusal the server already sent also ends the sending here.
  if (!Buffer_.empty() && PQputCopyData(Conn_, Buffer_.data(), static_cast<int>(Buffer_.size())) != 1)
    SendFailed_ = true;
  Buffer_.clear();
}

void TPgCopyChannel::EndStatement() {
  Buffer_.append("\377\377", 2);  // the trailer: a field count of -1
  SendBuffer();
  Buffer_.clear();
  StatementRows_ = 0;
  CloseStatement();
}

void TPgCopyChannel::CloseStatement() {
  if (!CopyOpen_) return;
  CopyOpen_ = false;
  StatementEndPending_ = true;
  // A statement whose rows did not all go out must not be taken as whole.
  const char* error = !RowFailure_.empty() ? RowFailure_.c_str() : SendFailed_ ? "the rows could not be sent" : nullptr;
  if (PQputCopyEnd(Conn_, error) != 1) SendFailed_ = true;
}

void TPgCopyChannel::StreamRow(const TRowBlock& rows, int row, std::string_view encoded) {
  if (!InWindow_ || SendFailed_ || !RowFailure_.empty()) return;
  if (WindowBinary_ && !encoded.empty()) {
    // Encoded ahead with the binary forms this window goes in (they only
    // ever change to none, and then windows go in text).
    Buffer_.append(encoded);
  } else if (WindowBinary_) {
    const int n = rows.ColumnCount();
    Buffer_ += static_cast<char>(n >> 8);
    Buffer_ += static_cast<char>(n);
    for (int c = 0; c < n; ++c) {
      const TDataValue value = rows.Value(row, c);
      if (value.Size() > kCopyChunk) {
        if (auto bytes = AppendPgRawFieldLength(Buffer_, BinaryTypes_[c], value)) {
          SendLargeField(*bytes);
          continue;
        }
      }
      if (!AppendPgBinaryField(Buffer_, BinaryTypes_[c], value)) {
        // The server's text input decides about this value: this window is
        // written again row by row, and later ones go in text.
        RowFailure_ = "Column " + Columns_[c].Name + ": the value is not in a form sent in binary";
        TLog::Logger().Debug(RowFailure_ + "; the rest of " + Table_ + " goes in COPY text");
        BinaryTypes_.clear();
        return;
      }
    }
  }
  if (WindowBinary_) {
    ++WindowRows_;
    if (++StatementRows_ >= kBinaryRowsPerCopy && WindowRows_ < kBinaryRowsPerCopy * kBinaryCopiesPerWindow) {
      EndStatement();
      return;
    }
  } else {
    for (int c = 0; c < rows.ColumnCount(); ++c) {
      if (c) Buffer_ += '\t';
      if (!AppendCopyValue(Buffer_, rows.Value(row, c))) {
        RowFailure_ = "Column " + Columns_[c].Name + ": a text with a NUL character cannot be stored";
        return;
      }
    }
    Buffer_ += '\n';
  }
  if (Buffer_.size() >= kCopyChunk) SendBuffer();
}

void TPgCopyChannel::SendLargeField(std::string_view data) {
  // The field's length goes with what precedes it, its bytes in pieces from
  // where they are: copied into Buffer_ (and into libpq's buffer, which
  // keeps the size it grows to) a large object would be held twice more.
  SendBuffer();
  if (SendFailed_ || !CopyOpen_) return;
  for (std::size_t off = 0; off < data.size() && !SendFailed_; off += kCopyChunk) {
    const std::size_t n = std::min(kCopyChunk, data.size() - off);
    if (PQputCopyData(Conn_, data.data() + off, static_cast<int>(n)) != 1) SendFailed_ = true;
  }
}

void TPgCopyChannel::StreamFinish() {
  if (!InWindow_ || EndSent_) return;  // StreamEnd raises why
  EndSent_ = true;
  if (RowFailure_.empty() && !SendFailed_) {
    if (!WindowBinary_)
      SendBuffer();
    else if (CopyOpen_ || StatementRows_ > 0)
      EndStatement();
  }
  // A row that cannot be written fails the COPY it would have gone in.
  CloseStatement();
  Buffer_.clear();
}

void TPgCopyChannel::StreamEnd() {
  if (!InWindow_) throw Exception(StartError_.empty() ? CopySql_ + "\r\nno COPY was started" : StartError_);
  StreamFinish();
  InWindow_ = EndSent_ = false;
  TakeStatementResult(TAfter::Finish);
  if (!RowFailure_.empty()) throw Exception(RowFailure_);
  if (!StatementError_.empty()) throw Exception(StatementError_);
  if (SendFailed_)
    throw Exception((WindowBinary_ ? CopyBinarySql_ : CopySql_) + "\r\nthe rows could not be sent\r\n" +
                    TrimRight(PQerrorMessage(Conn_)));
}

void TPgCopyChannel::AbandonCopy() noexcept {
  if (!InWindow_) return;
  // Ended statements of the window are only drained, the ones not begun
  // fail: the rollback that follows undoes the window.
  if (CopyOpen_) PQputCopyEnd(Conn_, "abandoned");
  InWindow_ = CopyOpen_ = EndSent_ = false;
  Buffer_.clear();
  TakeStatementResult(TAfter::Abandon);
}

void TPgCopyChannel::WriteMany(const TRowBlock& rows, const std::vector<int>& which) {
  StreamBegin();
  for (int r : which) StreamRow(rows, r);
  StreamEnd();
}

void TPgCopyChannel::WriteOne(const TRowBlock& rows, int row) {
  const int n = rows.ColumnCount();
  std::vector<const char*> values(n);
  std::vector<int> lengths(n), formats(n);
  for (int c = 0; c < n; ++c) {
    TDataValue v = rows.Value(row, c);
    if (v.IsNull()) {
      values[c] = nullptr;
      continue;
    }
    if (v.IsBytes() && IsBinary(Columns_[c].Type)) {
      values[c] = v.Data().data();
      lengths[c] = static_cast<int>(v.Size());
      formats[c] = 1;  // raw bytes, no escaping
      continue;
    }
    if (v.Data().find('\0') != std::string_view::npos)
      throw Exception("Column " + Columns_[c].Name + ": a text with a NUL character cannot be stored");
    // The server would refuse it too, naming only the parameter's number.
    if (std::size_t bad = odbc::FindInvalidUtf8(v.Data()); !v.IsBytes() && bad != std::string_view::npos) {
      static const char kHex[] = "0123456789ABCDEF";
      auto b = static_cast<unsigned char>(v.Data()[bad]);
      throw Exception("Column " + Columns_[c].Name + ": the text is not valid UTF-8: byte 0x" +
                      std::string{kHex[b >> 4], kHex[b & 15]} + " at offset " + std::to_string(bad));
    }
    if (v.IsBytes()) {
      Scratch_[c] = "\\x" + LowerCase(v.DisplayText());
    } else {
      Scratch_[c].assign(v.Data());
    }
    values[c] = Scratch_[c].c_str();
  }
  if (BeginPending_) Exec(TakeBegin().c_str());
  PGresult* res = PQexecPrepared(Conn_, kInsertName, n, values.data(), lengths.data(), formats.data(), 0);
  bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
  std::string msg = ok ? "" : PgServerMessage(Conn_, res);
  PQclear(res);
  if (!ok) throw Exception(msg);
}

}  // namespace velmora
