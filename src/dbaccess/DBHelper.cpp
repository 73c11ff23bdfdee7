/*
 * Holds the base SQL text of the kind helpers: quoting, escaping, binary literals, standard
 * savepoint statements and schema-qualified names, most of them going through the QuoteName hook.
 * The base QuoteName leaves names unchanged. QuoteWith quotes a name with a given pair of
 * characters.
 */
#include "dbaccess/DBHelper.h"

#include "base/Exception.h"
#include "base/TextUtils.h"

namespace velmora {

std::string QuoteWith(const std::string& name, char open, char close) {
  std::string out;
  out.reserve(name.size() + 2);
  out += open;
  for (char c : name) {
    out += c;
    // The close character is doubled inside the name, so with '"' as both quotes, a"b becomes
    // "a""b".
    if (c == close) out += close;
  }
  out += close;
  return out;
}

std::string TDBHelper::QuoteName(const std::string& name) const { return name; }

std::string TDBHelper::EscapeText(const std::string& text) const { return ReplaceAll(text, "'", "''"); }

std::string HexDigits(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    // The high nibble comes first: byte 200 gives 200 >> 4 = 12, "C", and 200 & 15 = 8, "8", so
    // the result is "C8".
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::string TDBHelper::BinaryLiteral(std::string_view bytes) const { return "X'" + HexDigits(bytes) + "'"; }

std::string TDBHelper::GetUpsertSQL(const std::string&, const std::string&, const std::vector<std::string>&,
                                    const std::vector<std::string>&, const std::vector<std::string>&,
                                    const TUpsertColumns&) const {
  throw Exception("Class: " + ClassName() + " Should implement GetUpsertSQL");
}

std::string TDBHelper::GetStringToDateFunction(TFieldType) const {
  if (NeedsStringToDateFunction())
    throw Exception("Class: " + ClassName() + " Should implement GetStringToDateFunction");
  return {};
}

std::string TDBHelper::GetSavepointSQL(const std::string& name) const { return "SAVEPOINT " + QuoteName(name); }

std::string TDBHelper::GetRollbackToSavepointSQL(const std::string& name) const {
  return "ROLLBACK TO SAVEPOINT " + QuoteName(name);
}

std::string TDBHelper::GetReleaseSavepointSQL(const std::string& name) const {
  return "RELEASE SAVEPOINT " + QuoteName(name);
}

std::string TDBHelper::QualifyName(const std::string& schema, const std::string& name) const {
  std::string s = Trim(schema);
  std::string q = QuoteName(Trim(name));
  // With a QuoteName quoting in [ and ], schema " dbo " and table "T" give [dbo].[T], while a
  // blank schema gives [T] alone.
  return s.empty() ? q : QuoteName(s) + "." + q;
}

std::string TDBHelper::QuoteNameList(const std::vector<std::string>& names) const {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ",";
    out += QuoteName(names[i]);
  }
  return out;
}

}  // namespace velmora
