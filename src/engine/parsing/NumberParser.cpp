#include "engine/parsing/NumberParser.h"

#include "base/Exception.h"

namespace velmora {

namespace {

bool NotationOfName(const std::string& name, TNumberFormat& out) {
  for (int i = nfNethedland; i <= nfNormal; ++i) {
    if (name == NumberFormatName(static_cast<TNumberFormat>(i))) {
      out = static_cast<TNumberFormat>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string TNumberParser::DetectFormat(const std::string& text) {
  TNumberFormat nf = Parser_.DetectNotation(text);
  return Parser_.FitsNotation(text, nf) ? NumberFormatName(nf) : std::string();
}

std::string TNumberParser::ConvertNumber(const std::string& text, const std::string& format) {
  TNumberFormat nf = nfUndefined;
  if (!CachedName_.empty() && format == CachedName_) {
    nf = Cached_;
  } else if (NotationOfName(format, nf)) {
    CachedName_ = format;
    Cached_ = nf;
  }
  if (nf == nfUndefined || !Parser_.FitsNotation(text, nf))
    throw EInputError("'" + text + "' is not a number in notation " + format);
  return Parser_.ConvertNumber(text, nf, "DB");
}

}  // namespace velmora
