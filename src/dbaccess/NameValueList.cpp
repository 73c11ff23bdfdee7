/*
 * Implements the ordered name=value list with linear, exact-match searches, plus two TTableInfo
 * helpers that read its lists of primary-key flags and index columns. Lookups stop at the first
 * equal name. SetValue and AppendToValue change that entry in place or append a new one at the
 * end, so entries keep the order in which they were first added.
 */
#include "dbaccess/NameValueList.h"

#include "base/TextUtils.h"
#include "dbaccess/TableInfo.h"

namespace velmora {

std::string TNameValueList::Value(const std::string& name) const {
  const std::string* v = Find(name);
  return v ? *v : std::string();
}

const std::string* TNameValueList::Find(const std::string& name) const {
  for (const auto& [n, v] : Items_)
    if (n == name) return &v;
  return nullptr;
}

void TNameValueList::SetValue(const std::string& name, const std::string& value) {
  for (auto& [n, v] : Items_)
    if (n == name) {
      v = value;
      return;
    }
  Items_.emplace_back(name, value);
}

void TNameValueList::AppendToValue(const std::string& name, const std::string& part, const std::string& separator) {
  for (auto& [n, v] : Items_)
    if (n == name) {
      // An empty value takes the part without a separator, so "" followed by "a" and then "b"
      // gives "a,b", not ",a,b".
      v = v.empty() ? part : v + separator + part;
      return;
    }
  Items_.emplace_back(name, part);
}

bool TNameValueList::Contains(const std::string& name) const {
  for (const auto& item : Items_)
    if (item.first == name) return true;
  return false;
}

std::string TNameValueList::Text() const {
  std::string out;
  for (std::size_t i = 0; i < Items_.size(); ++i) {
    if (i) out += "\r\n";
    out += Items_[i].first + "=" + Items_[i].second;
  }
  return out;
}

std::vector<std::string> TTableInfo::PrimaryKeyColumns() const {
  std::vector<std::string> keys;
  for (const auto& [name, flag] : PrimaryKeyFlags.Items())
    if (flag == "-1") keys.push_back(name);
  return keys;
}

std::vector<std::string> TTableInfo::IndexColumnList(const std::string& index) const {
  const std::string list = IndexColumns.Value(index);
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < list.size()) {
    const std::string* match = nullptr;
    for (const auto& k : Columns) {
      if (k.empty() || list.compare(pos, k.size(), k) != 0) continue;
      if (pos + k.size() != list.size() && list[pos + k.size()] != ',') continue;
      // Keeps the longest column name that matches here and ends at a comma or at the end of the
      // list, so a column whose name holds a comma stays whole: with columns "a" and "a,b", the
      // list "a,b,c" gives "a,b", then "c" through the fallback split below.
      if (!match || k.size() > match->size()) match = &k;
    }
    if (match) {
      out.push_back(*match);
      pos += match->size() + 1;
      continue;
    }
    std::size_t comma = list.find(',', pos);
    std::string part = Trim(list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
    if (!part.empty()) out.push_back(part);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return out;
}

}  // namespace velmora
