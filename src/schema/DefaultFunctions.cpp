#include "schema/DefaultFunctions.h"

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

}  // namespace velmora
