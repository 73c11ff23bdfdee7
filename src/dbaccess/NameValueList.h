#pragma once
//! An ordered list of name=value texts (the catalog answers' lists). Names
//! compare exactly (database names may differ only in letter case).

#include <string>
#include <utility>
#include <vector>

namespace velmora {

class TNameValueList {
 public:
  //! The value of name, "" when absent.
  std::string Value(const std::string& name) const;
  //! The value of name without copying it; nullptr when absent. Valid until the list changes.
  const std::string* Find(const std::string& name) const;
  //! Sets the value of name, appending the name when absent.
  void SetValue(const std::string& name, const std::string& value);
  //! Appends "," + part to the value (or sets it when absent or empty).
  void AppendToValue(const std::string& name, const std::string& part, const std::string& separator = ",");
  bool Contains(const std::string& name) const;
  std::size_t Count() const { return Items_.size(); }
  bool Empty() const { return Items_.empty(); }
  const std::string& Name(std::size_t i) const { return Items_.at(i).first; }
  const std::string& ValueAt(std::size_t i) const { return Items_.at(i).second; }
  void Clear() { Items_.clear(); }
  //! "name=value" lines joined by "\r\n".
  std::string Text() const;
  const std::vector<std::pair<std::string, std::string>>& Items() const { return Items_; }

 private:
  std::vector<std::pair<std::string, std::string>> Items_;
};

}  // namespace velmora
