// Number texts: notation detection and conversion to a plain decimal, under
// the English and the Dutch decimal separator. A notation that is detected
// converts, and its result is a plain decimal that converts to itself; a value
// written in a notation converts under it to a plain decimal.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "base/Exception.h"
#include "base/TextUtils.h"
#include "engine/parsing/NumberFormatParser.h"
#include "engine/parsing/NumberParser.h"

using namespace velmora;
using velmora::fuzz::Show;

namespace {

// A leading "+" is kept as written; every server reads it.
bool IsPlainResult(const std::string& plain) {
  return IsPlainNumber(plain) ||
         (plain.size() > 1 && plain[0] == '+' && plain[1] != '-' && IsPlainNumber(plain.substr(1)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 256) return -1;
  TFormatLocale locale = TFormatLocale::English();
  if (data[0] & 1) locale.DecimalSeparator = ",";
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  TNumberParser parser(locale);
  const std::string name = parser.DetectFormat(text);
  if (!name.empty()) {
    std::string plain;
    try {
      plain = parser.ConvertNumber(text, name);
    } catch (const Exception& e) {
      fuzz::Fail("a detected notation converts", Show(text) + " as " + name + ": " + e.what());
    }
    FUZZ_CHECK(IsPlainResult(plain), Show(text) + " as " + name + " gave " + Show(plain));
    // The plain result is itself a number in the plain notation, unchanged.
    std::string again;
    try {
      again = parser.ConvertNumber(plain, "nfNormal");
    } catch (const Exception& e) {
      fuzz::Fail("a plain result converts as nfNormal", Show(text) + " -> " + Show(plain) + ": " + e.what());
    }
    FUZZ_CHECK(again == plain, Show(text) + " -> " + Show(plain) + " -> " + Show(again));
  }

  // The column path converts every value under some notation; only a
  // hexadecimal text beyond 64 bits may be refused.
  const TNumberFormatParser& raw = parser.Parser();
  TNumberFormat column = nfUndefined;
  for (const std::string& value : fuzz::SplitInput(text, '\n')) {
    try {
      (void)raw.ConvertColumnValue(value, column, "DB");
    } catch (const Exception&) {
    }
    for (int n = nfUndefined; n <= nfNormal; ++n) {
      auto notation = static_cast<TNumberFormat>(n);
      bool fits = raw.FitsNotation(value, notation);
      try {
        std::string converted = raw.ConvertNumber(value, notation, "SQL");
        // A value written in a notation reads as a number under it.
        FUZZ_CHECK(!fits || IsPlainResult(converted),
                   Show(value) + " fits " + NumberFormatName(notation) + " but gave " + Show(converted));
      } catch (const Exception& e) {
        FUZZ_CHECK(!fits || notation == nfHex,
                   Show(value) + " fits " + NumberFormatName(notation) + " but: " + e.what());
      }
    }
  }

  long long integer = 0;
  if (TryParseInteger(text, integer)) {
    long long back = 0;
    FUZZ_CHECK(TryParseInteger(std::to_string(integer), back) && back == integer, Show(text));
  }
  return 0;
}
