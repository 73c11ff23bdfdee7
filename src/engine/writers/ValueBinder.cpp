/*
 * Turns a received value into what a target column binds. Convert runs ConvertValue, which picks a
 * path by the column type (numbers, booleans, date-times, binary, length-checked text), then
 * refuses a NULL result in a key column. Converted text is written into the binder's Scratch_ and
 * Number_ buffers, so a returned TDataValue::Text is valid only until the next call. Failures come
 * back with Ok false and a reason that quotes the shortened input. NumberParserOf wraps a
 * TSqlCreator as the ParseNumber hook and turns its exceptions into reasons.
 */
#include "engine/writers/ValueBinder.h"

#include <exception>
#include <utility>

#include "base/TextUtils.h"
#include "schema/SqlCreator.h"

namespace velmora {

namespace {

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

// A failure carries a null value, so a caller that ignores Ok still gets no data.
TBoundValue Fail(std::string reason) { return {false, TDataValue(), std::move(reason)}; }

// The input is shortened by Abbreviate before quoting, so a long value does not flood the failure
// message.
std::string Quoted(std::string_view v) { return "'" + Abbreviate(v, 60, 40, 10) + "'"; }

// Exact integer text into out: sign, digits, and an all-zero fraction
// dropped; false when the text is no integer.
bool IntegerText(std::string_view s, std::string& out) {
  out.clear();
  std::size_t i = 0;
  // Only '-' is copied into out; a leading '+' is skipped.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') out += '-';
    ++i;
  }
  const std::size_t first = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  const std::size_t digits = i - first;
  // "-0" and leading zeros are harmless to every server; keep the digits as they are.
  out.append(s.substr(first, digits));
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] == '0') ++i;
  }
  // For "+0012.000", out is "0012" and the result is true; "12.5" stops at '5' and ".0" has no
  // digits, so both return false.
  return i == s.size() && digits > 0;
}

bool IsBareInteger(std::string_view s) {
  // "-" and "" are rejected; a leading '+' is not accepted here, so "+5" goes through IntegerText
  // instead.
  std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

std::optional<bool> BooleanWord(std::string_view s) {
  // "-1" counts as true.
  static const char* const kTrue[] = {"1", "-1", "true", "t", "yes", "y", "on"};
  static const char* const kFalse[] = {"0", "false", "f", "no", "n", "off"};
  for (const char* w : kTrue)
    if (SameText(s, w)) return true;
  for (const char* w : kFalse)
    if (SameText(s, w)) return false;
  return std::nullopt;
}

// The fraction digits of a time text ("...hh:mm:ss.fffffffff..."): the run
// of digits after the first "." that follows a ":"; empty when none.
std::string_view FractionOf(std::string_view s) {
  // For "12:30:45.1230" the fraction is "1230"; a text with no ':' or no '.' after it has no
  // fraction.
  std::size_t colon = s.find(':');
  if (colon == std::string_view::npos) return {};
  std::size_t dot = s.find('.', colon);
  if (dot == std::string_view::npos) return {};
  std::size_t end = dot + 1;
  while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
  return s.substr(dot + 1, end - dot - 1);
}

// True when the digits of the fraction beyond the first limit are all zero.
bool FitsFraction(std::string_view text, int limit) {
  std::string_view f = FractionOf(text);
  // With limit 3, "1230" fits and "1234" does not; a text with no fraction always fits.
  for (std::size_t i = static_cast<std::size_t>(limit); i < f.size(); ++i)
    if (f[i] != '0') return false;
  return true;
}

}  // namespace

bool IsIntegerType(TFieldType t) {
  switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftShortint:
    case ftByte:
    case ftLongWord:
      return true;
    default:
      return false;
  }
}

bool IsDecimalType(TFieldType t) {
  switch (t) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftSingle:
    case ftExtended:
      return true;
    default:
      return false;
  }
}

bool IsBinaryType(TFieldType t) {
  switch (t) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
    case ftTypedBinary:
      return true;
    default:
      return false;
  }
}

bool TValueBinder::IsEmptyMarker(std::string_view t) {
  return t.empty() || t == "-" || t == "--" || SameText(t, "N/A");
}

bool TValueBinder::IsNullDate(std::string_view t) {
  // Only texts that cannot be a real date stand for "no date". 1899-12-31 and
  // 1900-01-01 were the zero dates of a reader that turned NULL into a date;
  // here a NULL stays NULL, so those texts are real dates and must be kept.
  static const char* const kZero[] = {"0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"};
  // "null" is matched in exact case only.
  if (IsEmptyMarker(t) || t == "null") return true;
  for (const char* z : kZero)
    if (t == z) return true;
  return false;
}

// ".5" and "1.5e-3" pass; "1e", "+." and "1,5" fail.
bool TValueBinder::IsPlainNumber(std::string_view s) {
  std::size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == s.size();
}

TBoundValue TValueBinder::Convert(int col, const TColumnBinding& b, const TDataValue& value, const TValueHooks& hooks) {
  TBoundValue r = ConvertValue(col, b, value, hooks);
  // The check runs after conversion, so an input such as "N/A" in an integer key column, which
  // becomes NULL, also fails and is named in the message.
  if (b.IsKey && r.Ok && r.Value.IsNull())
    return Fail("NULL in a key column" +
                (value.IsNull() ? std::string() : " (" + Quoted(value.DisplayText()) + " stands for NULL)") +
                "; a row whose key holds NULL cannot be matched");
  return r;
}

TBoundValue TValueBinder::ConvertValue(int col, const TColumnBinding& b, const TDataValue& value,
                                       const TValueHooks& hooks) {
  // NULL input gives the default TBoundValue: Ok with a null value.
  if (value.IsNull()) return {};
  const TFieldType t = b.Type;
  if (value.IsBytes()) {
    // Bytes stay bytes for binary columns and columns of unknown type.
    if (IsBinaryType(t) || t == ftUnknown) return {true, value, {}};
    // Bytes into a text column: the readable hexadecimal form.
    Scratch_ = value.DisplayText();
    return {true, TDataValue::Text(Scratch_), {}};
  }
  std::string_view text = value.Data();
  // The null markers and the column's NullText apply to every column type, before any
  // type-specific parsing.
  if (IsNullMarker(text)) return {};
  if (!b.NullText.empty() && UpperCase(text) == UpperCase(b.NullText)) return {};

  if (IsIntegerType(t) || IsDecimalType(t)) {
    std::string_view v = TrimView(text);
    if (IsEmptyMarker(v)) return {};
    // Only the text inside the first parentheses is kept, so "(12.5)" becomes "12.5" and "abc (7)"
    // becomes "7"; with no ')' the rest of the text is kept.
    if (auto open = v.find('('); open != std::string_view::npos) {
      auto close = v.find(')', open + 1);
      v = TrimView(v.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
    }
    // Number_ and Scratch_ keep their memory from value to value.
    if (hooks.ParseNumber) {
      std::string reason;
      if (!hooks.ParseNumber(col, v, Number_, reason))
        return Fail(Quoted(text) + " is not a number" + (reason.empty() ? "" : ": " + reason));
    } else {
      // Without a hook, the trimmed text is parsed as given.
      Number_.assign(v);
    }
    if (IsIntegerType(t)) {
      // "-?[0-9]+" is its own integer text: no copy.
      if (IsBareInteger(Number_)) return {true, TDataValue::Text(Number_), {}};
      // Non-bare integer text is normalized into Scratch_, so "12.00" becomes "12" while "1e3" and
      // "12.5" fail.
      if (!IntegerText(Number_, Scratch_)) return Fail(Quoted(text) + " is not an integer");
      return {true, TDataValue::Text(Scratch_), {}};
    }
    // Decimals are only validated, never rewritten, so the bound text is Number_ itself.
    if (!IsPlainNumber(Number_)) return Fail(Quoted(text) + " is not a number");
    return {true, TDataValue::Text(Number_), {}};
  }

  if (t == ftBoolean) {
    std::string_view v = TrimView(text);
    // Unlike number columns, "-" and "--" are not empty markers here and fail as booleans.
    if (v.empty() || SameText(v, "N/A")) return {};
    auto bv = BooleanWord(v);
    if (!bv) return Fail(Quoted(text) + " is not a boolean (true/false, yes/no, y/n, on/off, 1/0)");
    return {true, TDataValue::Text(*bv ? "1" : "0"), {}};
  }

  if (IsDateTimeType(t)) {
    std::string_view v = TrimView(text);
    if (IsNullDate(v)) return {};
    if (hooks.FormatDate) {
      std::string reason;
      if (!hooks.FormatDate(col, v, Scratch_, reason))
        return Fail(Quoted(text) + " is not a date" + (reason.empty() ? "" : ": " + reason));
    } else {
      Scratch_.assign(v);
    }
    // The fraction limit is checked on the formatted text, after the date hook has run.
    if (b.FractionLimit >= 0 && !FitsFraction(Scratch_, b.FractionLimit))
      return Fail(Quoted(text) + " has fraction digits beyond the " + std::to_string(b.FractionLimit) +
                  " the column keeps");
    return {true, TDataValue::Text(Scratch_), {}};
  }

  // Text for a binary column is bound as bytes, character for character.
  if (IsBinaryType(t)) return {true, TDataValue::Bytes(text), {}};

  // Length is counted in characters, and only when the column asks for it; a Size of 0 or a LOB
  // type skips the check.
  if (b.CheckLength && b.Size > 0 && !IsLobType(t)) {
    std::size_t chars = CharCount(text);
    if (chars > b.Size)
      return Fail("A text of " + std::to_string(chars) + " characters is longer than the column's " +
                  std::to_string(b.Size));
  }
  return {true, value, {}};
}

TValueHooks::TextHook NumberParserOf(TSqlCreator& creator) {
  // The creator is captured by reference and must outlive the returned hook.
  return [&creator](int col, std::string_view text, std::string& out, std::string& reason) {
    try {
      creator.ParseNumberInto(static_cast<std::size_t>(col), text, out);
      return true;
    } catch (const std::exception& e) {
      reason = e.what();
      return false;
    }
  };
}

}  // namespace velmora
