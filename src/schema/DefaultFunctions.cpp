/*
 * Recognises default-value texts of column definitions. DefaultFunctionOf maps several databases'
 * spellings of the current date, time or timestamp onto one enum after normalising case and
 * blanks. ReadDefaultDateTime reads a literal date, time or timestamp, optionally wrapped in a DB2
 * cast function and quotes, into a TDefaultDateTime, whose StandardText writes it back as
 * "yyyy-mm-dd hh:mm:ss[.fraction]".
 */
#include "schema/DefaultFunctions.h"

#include <cctype>
#include <map>

#include "base/TextUtils.h"

namespace velmora {

TDefaultFunction DefaultFunctionOf(const std::string& text) {
  static const std::map<std::string, TDefaultFunction> known = {
      {"CURRENT TIMESTAMP", TDefaultFunction::Timestamp},
      {"CURRENT_TIMESTAMP", TDefaultFunction::Timestamp},
      {"CURRENT TIMESTAMP()", TDefaultFunction::Timestamp},
      {"CURRENT_TIMESTAMP()", TDefaultFunction::Timestamp},
      {"GETDATE()", TDefaultFunction::Timestamp},
      {"SYSDATETIME()", TDefaultFunction::Timestamp},
      {"NOW()", TDefaultFunction::Timestamp},
      {"LOCALTIMESTAMP", TDefaultFunction::Timestamp},
      {"DATETIME('NOW')", TDefaultFunction::Timestamp},
      {"CURRENT DATE", TDefaultFunction::Date},
      {"CURRENT_DATE", TDefaultFunction::Date},
      {"CURRENT TIME", TDefaultFunction::Time},
      {"CURRENT_TIME", TDefaultFunction::Time},
      {"LOCALTIME", TDefaultFunction::Time},
  };
  // Upper case, blanks collapsed to one and removed around brackets.
  std::string t;
  // Trace of "now ( )": upper case gives "NOW ( )", the blank before "(" is dropped, a blank is
  // appended after "(", and ")" pops it, leaving "NOW()" for the lookup.
  for (char c : UpperCase(Trim(text))) {
    if (IsBlankOrControl(c)) {
      if (!t.empty() && t.back() != ' ') t += ' ';
    } else {
      if ((c == '(' || c == ')') && !t.empty() && t.back() == ' ') t.pop_back();
      t += c;
    }
  }
  auto it = known.find(t);
  return it == known.end() ? TDefaultFunction::None : it->second;
}

namespace {

bool Digits(const std::string& s, std::size_t from, std::size_t count) {
  if (from + count > s.size()) return false;
  for (std::size_t i = from; i < from + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

int Number(const std::string& s, std::size_t from, std::size_t count) { return std::stoi(s.substr(from, count)); }

// "yyyy-mm-dd" at from.
bool ReadDate(const std::string& s, std::size_t from, std::string& date) {
  if (!Digits(s, from, 4) || s.size() < from + 10 || s[from + 4] != '-' || !Digits(s, from + 5, 2) ||
      s[from + 7] != '-' || !Digits(s, from + 8, 2))
    return false;
  int month = Number(s, from + 5, 2), day = Number(s, from + 8, 2);
  // Only the ranges 1 to 12 and 1 to 31 are checked here.
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  date = s.substr(from, 10);
  return true;
}

// "hh:mm:ss" or "hh.mm.ss" at from, then an optional "." or "," fraction up to the end.
bool ReadTime(const std::string& s, std::size_t from, std::string& time, std::string& fraction) {
  // The length check comes before the separators at from+2 and from+5 are read, keeping those
  // indexes in range.
  if (!Digits(s, from, 2) || s.size() < from + 8 || !Digits(s, from + 3, 2) || !Digits(s, from + 6, 2)) return false;
  char sep = s[from + 2];
  if ((sep != ':' && sep != '.') || s[from + 5] != sep) return false;
  int hour = Number(s, from, 2), minute = Number(s, from + 3, 2), second = Number(s, from + 6, 2);
  if (hour > 24 || minute > 59 || second > 59) return false;
  // The time is rewritten with colons, so DB2's "hh.mm.ss" comes out as "hh:mm:ss".
  time = s.substr(from, 2) + ":" + s.substr(from + 3, 2) + ":" + s.substr(from + 6, 2);
  std::size_t p = from + 8;
  fraction.clear();
  if (p == s.size()) return true;
  if ((s[p] != '.' && s[p] != ',') || p + 1 == s.size() || !Digits(s, p + 1, s.size() - p - 1)) return false;
  // Trailing zeros are dropped: ".500000" leaves "5" and ".000" an empty fraction, which
  // StandardText then omits.
  fraction = s.substr(p + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return true;
}

}  // namespace

std::string TDefaultDateTime::StandardText() const {
  std::string t = HasDate ? Date : std::string();
  if (HasTime) {
    if (!t.empty()) t += ' ';
    t += Time;
    if (!Fraction.empty()) t += "." + Fraction;
  }
  return t;
}

bool ReadDefaultDateTime(const std::string& text, TDefaultDateTime& out) {
  std::string s = Trim(text);
  // DATE('...'), TIME('...'), TIMESTAMP('...'): DB2's cast-function form.
  for (const char* f : {"TIMESTAMP", "DATE", "TIME"}) {
    std::string name = f;
    // The length test leaves room for the brackets; "TIMESTAMP('x')" gives inner "('x')", whose
    // outer brackets are cut to "'x'", and the quotes are removed next.
    if (s.size() > name.size() + 2 && StartsText(s, name) && s.back() == ')') {
      std::string inner = Trim(s.substr(name.size()));
      if (inner.size() >= 2 && inner.front() == '(') {
        s = Trim(inner.substr(1, inner.size() - 2));
        break;
      }
    }
  }
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
  TDefaultDateTime v;
  if (ReadDate(s, 0, v.Date)) {
    v.HasDate = true;
    if (s.size() > 10) {
      // DB2 writes "-" between date and time, ISO a blank or "T".
      char sep = s[10];
      // Text after the date that is not a full time fails the whole read.
      if ((sep != '-' && sep != ' ' && sep != 'T') || !ReadTime(s, 11, v.Time, v.Fraction)) return false;
      v.HasTime = true;
    }
  } else if (ReadTime(s, 0, v.Time, v.Fraction)) {
    v.HasTime = true;
  } else {
    return false;
  }
  // out is written only on success, so a failed read leaves it as it was.
  out = v;
  return true;
}

}  // namespace velmora
