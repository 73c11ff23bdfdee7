/*
 * Turns date and time texts into TDateTimeValue values, or into normalized text for a target kind,
 * driven by a format setting per column. A setting is mapped to a generic layout name through
 * tables that EnsureTables builds on first use. That name leads to a cached TFormatInfo, which
 * records which clean-up steps apply and whether the value is read as a plain layout or as a
 * spreadsheet serial, ISODate wrapper, Unix epoch or Julian day. NormalizeDateText keeps the value
 * in CurrentValue_ and its info in Current_, and the Step functions of a derived kind's Normalize
 * edit them in place. TryParseDate and ParseDate read the value into a TDateTimeValue instead.
 * SetLocale drops the format-info caches.
 */
#include "engine/parsing/DateFormatParser.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "engine/parsing/RegexPattern.h"

namespace velmora {

namespace {

// A trailing offset as the time-zone step has always recognised it.
const TRegexPattern& TrailingOffsetPattern() {
  // Compiled on first use and anchored only at the end. Sign, colon and minutes are all optional,
  // so plain trailing digits fit too, and StepTimeZone checks the sign itself.
  static const TRegexPattern p(R"re([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re");
  return p;
}

bool IsExactSpecial(std::string_view g, const char* name) { return SameText(g, name); }

// "detect per record", "Auto Detect" or nothing; sizes first, as this runs per value.
bool IsDetectSetting(std::string_view s) {
  // 17 and 11 are the lengths of the two names, so most settings are rejected on size alone,
  // without a text comparison.
  return s.empty() || (s.size() == 17 && SameText(s, TDateFormatParser::kDetectPerRecord)) ||
         (s.size() == 11 && SameText(s, TDateFormatParser::kAutoDetect));
}

// The text between ISODate(" and the next "); empty view when absent.
bool ExtractIsoDate(std::string_view v, std::string_view& inner) {
  static const std::string kOpen = "isodate(\"";
  // The lower-cased copy finds the opening in any letter case, and its positions are used on v as
  // well; the closing quote and bracket have no case. Example: ISODate("2021-01-05T10:00:00Z")
  // gives 2021-01-05T10:00:00Z. On false, inner is left as it was.
  std::string lower = LowerCase(v);
  std::size_t p = lower.find(kOpen);
  if (p == std::string::npos) return false;
  std::size_t start = p + kOpen.size();
  std::size_t q = v.find("\")", start);
  if (q == std::string_view::npos) return false;
  inner = v.substr(start, q - start);
  return true;
}

bool ParseDecimal(std::string_view text, double& out) {
  if (text.empty()) return false;
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars does not take a leading '+', so it is skipped here. chars_format::fixed rejects
  // exponents such as 1e5, and the end check rejects trailing text such as 12abc.
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, out, std::chars_format::fixed);
  // from_chars also reads "nan" and "inf": no day count, and converting them
  // to an integer day would be undefined.
  return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

std::string FormatG(double v) {
  char buf[64];
  // Up to 15 significant digits for the error message: 3000000 prints as 3000000, and 1e20 as
  // 1e+20.
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

void SetFromUnixSeconds(double seconds, TDateTimeValue& v) {
  // floor keeps the time of day non-negative for negative seconds. Example: 90061.5 seconds gives
  // days 1, rest 3661.5 and micros 3661500000. That is 01:01:01 with Nanosecond 500000000 and
  // FractionDigits 6.
  double days = std::floor(seconds / 86400.0);
  double rest = seconds - days * 86400.0;
  long long micros = std::llround(rest * 1e6);
  long long d = static_cast<long long>(days);
  // Rounding can bring rest to a full day, as with 86399.9999999 seconds. The carry moves the
  // value to midnight of the next day, so Hour never reaches 24.
  if (micros >= 86400LL * 1000000) micros -= 86400LL * 1000000, ++d;
  CivilFromDays(d, v.Year, v.Month, v.Day);
  long long secs = micros / 1000000;
  v.Hour = static_cast<int>(secs / 3600);
  v.Minute = static_cast<int>(secs / 60 % 60);
  v.Second = static_cast<int>(secs % 60);
  v.Nanosecond = static_cast<std::int32_t>(micros % 1000000 * 1000);
  v.FractionDigits = v.Nanosecond ? 6 : 0;
  v.HasDate = v.HasTime = true;
}

}  // namespace

std::optional<TDateTimeValue> ExcelSerialToDateTime(std::string_view text, const std::string& decimalSeparator) {
  std::string t = Trim(text);
  bool hasFraction = false;
  // A locale separator other than "." is turned into "." first, so with "," the text 2,25 reads as
  // 2.25. hasFraction is taken after that, so 2,0 also counts as having a time.
  if (!decimalSeparator.empty() && decimalSeparator != "." && t.find(decimalSeparator) != std::string::npos) {
    t = ReplaceAll(t, decimalSeparator, ".");
  }
  hasFraction = t.find('.') != std::string::npos;
  double serial = 0;
  if (!ParseDecimal(t, serial)) return std::nullopt;
  // 0001-01-01 .. 9999-12-31 23:59:59.999 as day counts from 1899-12-30.
  if (serial < -693593.0 || serial >= 2958466.0)
    throw Exception("'" + FormatG(serial) + "' is not a valid date and time");
  double whole = std::trunc(serial);
  // The fraction is taken as a magnitude, so -1.25 gives days -1 at 06:00:00. Example: 2.25 gives
  // days 2 and ms 21600000, that is 1900-01-01 06:00:00, with FractionDigits 0 because ms % 1000
  // is 0.
  double frac = std::fabs(serial - whole);
  long long days = static_cast<long long>(whole);
  long long ms = std::llround(frac * 86400000.0);
  // A fraction that rounds to a whole day, as in 1.9999999999, moves to the next day (away from
  // zero for negatives) with ms 0.
  if (ms >= 86400000LL) ms -= 86400000LL, days += serial < 0 ? -1 : 1;
  TDateTimeValue v;
  CivilFromDays(DaysFromCivil(1899, 12, 30) + days, v.Year, v.Month, v.Day);
  v.Hour = static_cast<int>(ms / 3600000);
  v.Minute = static_cast<int>(ms / 60000 % 60);
  v.Second = static_cast<int>(ms / 1000 % 60);
  v.Nanosecond = static_cast<std::int32_t>(ms % 1000 * 1000000);
  v.FractionDigits = v.Nanosecond ? 3 : 0;
  // Below one day the number is a time of day; with a fraction a date and
  // time; otherwise a date.
  v.HasTime = serial < 1 || hasFraction;
  // Examples: 0.5 is 12:00:00 with no date, 45000 is a date only, and 45000.0 is a date and time
  // because its text has a point.
  v.HasDate = !(serial < 1);
  return v;
}

// The default parser takes its separators and names from the process locale.
TDateFormatParser::TDateFormatParser() : TDateFormatParser(TFormatLocale::FromProcess()) {}

TDateFormatParser::TDateFormatParser(const TFormatLocale& locale)
    : Locale_(locale), Translator_(locale), Names_(locale) {}

TDateFormatParser::~TDateFormatParser() = default;

void TDateFormatParser::SetLocale(const TFormatLocale& locale) {
  // The translator, the names and the format-info caches depend on the locale. Current_ and
  // LastInfo_ point into the cleared maps, so they are nulled too. The tables from EnsureTables
  // are kept.
  Locale_ = locale;
  Translator_ = TDateLocaleTranslator(locale);
  Names_ = TDateNames(locale);
  InfoByGeneric_.clear();
  InfoBySetting_.clear();
  LastSetting_.clear();
  LastInfo_ = nullptr;
  Current_ = nullptr;
}

void TDateFormatParser::EnsureTables() const {
  if (TablesReady_) return;
  std::vector<std::string> generics = TDateFormatDetector::LayoutNames();
  for (auto& extra : ExtraLayouts()) generics.push_back(extra);
  FormatChoices_.push_back(kAutoDetect);
  for (const auto& g : generics) {
    std::string kind = TranslateFormat(g);
    KindFormats_.emplace_back(kind, g);
    FormatChoices_.push_back(kind);
    KindToGenericUpper_.emplace(UpperCase(kind), g);  // the first spelling wins
  }
  // Ready before the kind's list is filled: it may read KindFormats.
  TablesReady_ = true;
  // Because the flag is already set, a KindFormats call from the hook returns the filled list
  // rather than re-entering this method without end.
  FillRearrangeFormats(RearrangeFormats_);
}

// Each accessor builds the tables on its first call. Nothing clears these vectors, so the
// references stay valid for the parser's lifetime.
const std::vector<std::pair<std::string, std::string>>& TDateFormatParser::KindFormats() const {
  EnsureTables();
  return KindFormats_;
}

const std::vector<std::string>& TDateFormatParser::FormatChoices() const {
  EnsureTables();
  return FormatChoices_;
}

const std::vector<std::string>& TDateFormatParser::RearrangeFormats() const {
  EnsureTables();
  return RearrangeFormats_;
}

// Case-insensitive reverse lookup from a kind spelling to its generic name: for DB2, yyyy-mm-dd
// hh24:mi:ss.ff6 upper-cases to the key of yyyy-mm-dd hh24:mi:ss.ffffff. A setting not in the
// table comes back unchanged.
std::string TDateFormatParser::GenericFormatOf(std::string_view setting) const {
  EnsureTables();
  auto it = KindToGenericUpper_.find(UpperCase(setting));
  return it == KindToGenericUpper_.end() ? std::string(setting) : it->second;
}

// The kind spelling of yyyy-mm-dd hh24:mi:ss, the fallback when no layout is detected.
std::string TDateFormatParser::DefaultFormat() const { return TranslateFormat("yyyy-mm-dd hh24:mi:ss"); }

// Unlike DetectFormat, this leaves the remembered AM/PM and month-name flags alone.
std::string TDateFormatParser::DetectGenericFormat(std::string_view value) { return Detector_.Detect(value); }

// The base class adds none; a derived kind's names are appended after the detector's in
// EnsureTables.
std::vector<std::string> TDateFormatParser::ExtraLayouts() const { return {}; }

// Reset clears every cached info's remembered AM/PM and month-name flags, so the steps test each
// detected value afresh.
std::string TDateFormatParser::DetectFormat(std::string_view value) {
  Reset();
  return DetectGenericFormat(value);
}

std::string TDateFormatParser::DetectKindFormat(std::string_view value) {
  std::string f = TranslateFormat(DetectFormat(value));
  // Compared without case because a kind's TranslateFormat may upper-case the answer; DB2 gives
  // CANNOT DETECT.
  return SameText(f, kCannotDetect) ? DefaultFormat() : f;
}

// Each usable value's detection overwrites the result, so the last non-empty, non-N/A value
// decides. If that value fits no layout, the default is returned even when earlier values fitted.
// Example: the values "", 2024-01-05 and N/A give yyyy-mm-dd, then its kind spelling.
std::string TDateFormatParser::DetectColumnFormat(const TSampleRows& sample, std::size_t column) {
  std::string result = DefaultFormat();
  // The column must exist in the first row; later rows shorter than that are skipped.
  if (sample.empty() || column >= sample.front().size()) return result;
  for (const auto& row : sample) {
    if (column >= row.size()) continue;
    const std::string& v = row[column];
    if (v.empty() || SameText(v, "N/A")) continue;
    result = DetectFormat(v);
  }
  if (SameText(result, kCannotDetect)) result = DefaultFormat();
  // DefaultFormat is already in kind spelling, so only a detected generic name is translated.
  if (result != DefaultFormat()) result = TranslateFormat(result);
  return result;
}

// Like DetectColumnFormat but with no default, no translation and no N/A skipping. It gives the
// generic name of the last non-empty value, or kCannotDetect.
std::string TDateFormatParser::DetectColumnFormatRaw(const TSampleRows& sample, std::size_t column) {
  std::string result = kCannotDetect;
  for (const auto& row : sample) {
    if (column >= row.size() || row[column].empty()) continue;
    result = DetectFormat(row[column]);
  }
  return result;
}

std::string TDateFormatParser::ToKindFormatOf(std::string_view format) const {
  // Any format mentioning ISODATE becomes the kind spelling of yyyy-mm-ddThh24:mi:ss.fffTZR.
  if (ContainsText(format, "ISODATE")) return TranslateFormat("yyyy-mm-ddThh24:mi:ss.fffTZR");
  return TranslateFormat(format);
}

// Base hooks leave formats unchanged, have no rearrange layouts or codes, and normalize nothing;
// derived kinds override what they need.
std::string TDateFormatParser::TranslateFormat(std::string_view format) const { return std::string(format); }

std::string TDateFormatParser::GetSqlFormat(std::string_view format) const { return std::string(format); }

void TDateFormatParser::FillRearrangeFormats(std::vector<std::string>&) const {}

int TDateFormatParser::RearrangeCodeOf(std::string_view) const { return -1; }

void TDateFormatParser::Rearrange() {}

void TDateFormatParser::Normalize() {}

// Infos are keyed by the exact generic text and held by unique_ptr, so references handed out stay
// valid as the map grows; entries live until SetLocale.
const TDateFormatParser::TFormatInfo& TDateFormatParser::InfoForGeneric(std::string_view generic) {
  auto it = InfoByGeneric_.find(std::string(generic));
  if (it != InfoByGeneric_.end()) return *it->second;
  auto info = std::make_unique<TFormatInfo>();
  std::string_view g = generic;
  info->Generic = std::string(generic);
  // AM and dy are tested case-sensitively, the other markers through ContainsText.
  info->HasAm = g.find("AM") != std::string_view::npos;
  info->HasMon = ContainsText(g, "MON");
  info->HasIsoDate = ContainsText(g, "ISODate");
  info->HasTzr = ContainsText(g, "TZR");
  info->HasDy = g.find("dy") != std::string_view::npos;
  // "T" between date and time, and a closing "Z": ISODate values carry both.
  info->HasT = ContainsText(g, "ddT") || info->HasIsoDate;
  info->HasZ = (!g.empty() && g.back() == 'Z') || info->HasIsoDate;
  // Specials are checked in this order. A name that is none of them is read as a layout, and if
  // that layout has neither date nor time fields it becomes spUnknown.
  if (IsExactSpecial(g, kCannotDetect)) {
    // Detection's answer for a value of no known layout: no layout to read by.
    info->Special = spCannotDetect;
  } else if (IsExactSpecial(g, kExcelDate)) {
    info->Special = spExcelDate;
  } else if (IsExactSpecial(g, kExcelDateTime)) {
    info->Special = spExcelDateTime;
  } else if (IsExactSpecial(g, kExcelTime)) {
    info->Special = spExcelTime;
  } else if (info->HasIsoDate) {
    info->Special = spIsoDate;
  } else if (IsExactSpecial(g, kUnixEpoch)) {
    info->Special = spUnixEpoch;
  } else if (IsExactSpecial(g, kJulianDay)) {
    info->Special = spJulianDay;
  } else {
    info->Layout = TDateLayout(g);
    if (!info->Layout.HasDateFields() && !info->Layout.HasTimeFields()) info->Special = spUnknown;
  }
  info->RearrangeCode = RearrangeCodeOf(g);
  // The reference is taken before the move; moving the unique_ptr leaves the object where it is,
  // so ref stays valid.
  const TFormatInfo& ref = *info;
  InfoByGeneric_.emplace(info->Generic, std::move(info));
  return ref;
}

const TDateFormatParser::TFormatInfo& TDateFormatParser::InfoForSetting(std::string_view setting) {
  // The last setting is checked before the map, since a column's values share one setting. Both
  // caches hold pointers into InfoByGeneric_.
  if (LastInfo_ && setting == LastSetting_) return *LastInfo_;
  auto it = InfoBySetting_.find(std::string(setting));
  const TFormatInfo* info;
  if (it != InfoBySetting_.end()) {
    info = it->second;
  } else {
    info = &InfoForGeneric(GenericFormatOf(setting));
    InfoBySetting_.emplace(std::string(setting), info);
  }
  LastSetting_.assign(setting);
  LastInfo_ = info;
  return *info;
}

// An empty value comes back at once, and Current_ stays as the previous value left it. Rearrange
// and spreadsheet conversion exclude each other, with rearrange taking precedence. Both run before
// the kind's Normalize, so its steps see the rewritten text.
std::string TDateFormatParser::NormalizeDateText(std::string_view value, std::string_view setting) {
  CurrentValue_.assign(value);
  if (value.empty()) return CurrentValue_;
  if (setting.size() == 17 && SameText(setting, kDetectPerRecord)) {
    CurrentFormat_ = DetectFormat(value);
    Current_ = &InfoForGeneric(CurrentFormat_);
  } else {
    Current_ = &InfoForSetting(setting);
    CurrentFormat_ = Current_->Generic;
  }
  if (Current_->RearrangeCode >= 0) {
    Rearrange();
  } else if (Current_->Special == spExcelDate || Current_->Special == spExcelDateTime ||
             Current_->Special == spExcelTime) {
    ConvertExcel();
  }
  Normalize();
  return CurrentValue_;
}

void TDateFormatParser::ConvertExcel() {
  // This may throw for a number outside the supported range, and the throw reaches
  // NormalizeDateText's caller. Example: 2.25 becomes 1900-01-01 and 06:00:00 in DateText and
  // TimeText(0) form, joined by a space.
  std::optional<TDateTimeValue> v = ExcelSerialToDateTime(CurrentValue_, Locale_.DecimalSeparator);
  // A text that is no number at all is left for the server to refuse: read
  // as 0 it would silently become 1899-12-30.
  if (!v) return;
  if (!v->HasDate) {
    CurrentValue_ = v->TimeText(0);
  } else if (v->HasTime) {
    CurrentValue_ = v->DateText() + " " + v->TimeText(0);
  } else {
    CurrentValue_ = v->DateText();
  }
}

// The info is cached and shared. Once a value of this layout shows an AM/PM marker, later values
// are translated without testing until Reset or SetLocale clears the flag.
void TDateFormatParser::StepAmPm() {
  auto* info = const_cast<TFormatInfo*>(Current_);
  if (!info->HasAm) return;
  if (info->AmPmRemembered || Translator_.ContainsAmPm(CurrentValue_)) {
    CurrentValue_ = Translator_.AmPmToEnglish(CurrentValue_);
    info->AmPmRemembered = true;
  }
}

// Remembers month names the same way StepAmPm remembers AM/PM.
void TDateFormatParser::StepMonthNames() {
  auto* info = const_cast<TFormatInfo*>(Current_);
  if (!info->HasMon) return;
  if (info->MonthRemembered || Translator_.ContainsMonthName(CurrentValue_)) {
    CurrentValue_ = Translator_.MonthNamesToEnglish(CurrentValue_);
    info->MonthRemembered = true;
  }
}

// Month names become numbers on every value of a MON layout; nothing is remembered.
void TDateFormatParser::StepMonthNumber() {
  if (Current_->HasMon) CurrentValue_ = Translator_.MonthNameToNumber(CurrentValue_);
}

void TDateFormatParser::StepIsoDate() {
  if (!Current_->HasIsoDate) return;
  std::string_view inner;
  // A value without the wrapper is left as it is.
  if (ExtractIsoDate(CurrentValue_, inner)) CurrentValue_ = std::string(inner);
}

// Example: 2021-01-05 10:30:00+0200 loses +0200. A trailing GMT or UTC in any case is then cut
// from its first occurrence to the end.
void TDateFormatParser::StepTimeZone() {
  if (!Current_->HasTzr && !Current_->HasIsoDate) return;
  std::size_t b = 0, e = 0;
  // Only a signed offset is removed: the pattern alone would also take the
  // minutes and seconds of a time that has no offset ("10:00:00" -> "10:"),
  // and a value like "2021-01-05 10:30" would lose its whole time.
  if (TrailingOffsetPattern().Search(CurrentValue_, b, e) && b < e &&
      (CurrentValue_[b] == '+' || CurrentValue_[b] == '-'))
    CurrentValue_.erase(b);
  if (EndsText(CurrentValue_, "GMT")) {
    CurrentValue_.erase(LowerCase(CurrentValue_).find("gmt"));
  } else if (EndsText(CurrentValue_, "UTC")) {
    CurrentValue_.erase(LowerCase(CurrentValue_).find("utc"));
  }
}

// Drops the weekday by cutting at the first space and trimming: Tue, 05 Jan 2021 becomes 05 Jan
// 2021.
void TDateFormatParser::StepWeekday() {
  if (!Current_->HasDy) return;
  std::size_t p = CurrentValue_.find(' ');
  if (p != std::string::npos) CurrentValue_ = Trim(std::string_view(CurrentValue_).substr(p + 1));
}

void TDateFormatParser::StepDateTimeT() {
  if (!Current_->HasT) return;
  // The first T or t in the value is taken as the date-time separator.
  std::size_t p = CurrentValue_.find_first_of("Tt");
  if (p != std::string::npos) CurrentValue_[p] = ' ';
}

void TDateFormatParser::StepTrailingZ() {
  if (!Current_->HasZ) return;
  if (!CurrentValue_.empty() && (CurrentValue_.back() == 'Z' || CurrentValue_.back() == 'z')) CurrentValue_.pop_back();
}

// Every failure returns false, with a reason in why when it is given, including the range error
// caught from ExcelSerialToDateTime.
bool TDateFormatParser::ParseWithInfo(std::string_view value, const TFormatInfo& info, TDateTimeValue& out,
                                      std::string* why) {
  switch (info.Special) {
    case spExcelDate:
    case spExcelDateTime:
    case spExcelTime: {
      try {
        auto v = ExcelSerialToDateTime(value, Locale_.DecimalSeparator);
        if (!v) {
          if (why) *why = "expected a spreadsheet serial number";
          return false;
        }
        out = *v;
        return true;
      } catch (const Exception& e) {
        if (why) *why = e.what();
        return false;
      }
    }
    case spIsoDate: {
      static const TDateLayout iso("yyyy-mm-ddThh24:mi:ssTZR");
      std::string_view inner = value;
      // Without a wrapper, inner stays the whole value, so a bare ISO text is read too.
      ExtractIsoDate(value, inner);
      return iso.Parse(inner, Names_, out, why);
    }
    case spUnixEpoch:
    case spJulianDay: {
      double n = 0;
      std::string t = Trim(value);
      // The sign is taken off before ParseDecimal and put back after.
      bool neg = !t.empty() && t[0] == '-';
      if (!ParseDecimal(neg ? std::string_view(t).substr(1) : std::string_view(t), n)) {
        if (why) *why = "expected a number";
        return false;
      }
      if (neg) n = -n;
      // In this formula, 2440587.5 is the Julian day at Unix second 0: 2440588.0 gives 43200
      // seconds, which is 12:00:00 on that day. The bounds are the seconds of the range named in
      // the message.
      double seconds = info.Special == spUnixEpoch ? n : (n - 2440587.5) * 86400.0;
      if (seconds < -62135596800.0 || seconds >= 253402300800.0) {
        if (why) *why = "the number is outside 0001-01-01 .. 9999-12-31";
        return false;
      }
      TDateTimeValue v;
      SetFromUnixSeconds(seconds, v);
      out = v;
      return true;
    }
    case spCannotDetect:
      if (why) *why = "the format \"" + info.Generic + "\" is no date layout";
      return false;
    default:
      return info.Layout.Parse(value, Names_, out, why);
  }
}

std::optional<TDateTimeValue> TDateFormatParser::TryParseDate(std::string_view value, std::string_view setting,
                                                              std::string* why) {
  bool blank = true;  // no Trim here: this runs once per value
  // Every byte at or below space counts as blank, so an empty value and one made only of spaces or
  // tabs are both refused.
  for (char c : value) blank = blank && static_cast<unsigned char>(c) <= ' ';
  if (blank) {
    if (why) *why = "the value is empty";
    return std::nullopt;
  }
  const TFormatInfo* info;
  bool detected = false;
  // Empty, detect-per-record and Auto Detect settings detect the layout from this value alone.
  // Unlike NormalizeDateText, no Normalize steps run before parsing.
  if (IsDetectSetting(setting)) {
    info = &InfoForGeneric(DetectGenericFormat(value));
    detected = true;
  } else {
    info = &InfoForSetting(setting);
  }
  TDateTimeValue v;
  std::string reason;
  if (ParseWithInfo(value, *info, v, &reason)) return v;
  // A value that does not fit its column's format is not read again by
  // another layout: in one column, 05/02/2024 and 25/03/2024 would then be
  // read month first and day first. The caller hands such a value to the
  // server as it stands.
  if (why) *why = detected && info->Special == spCannotDetect ? "it is in none of the known date layouts" : reason;
  return std::nullopt;
}

// Throws EInputError naming the value, the setting and TryParseDate's reason.
TDateTimeValue TDateFormatParser::ParseDate(std::string_view value, std::string_view setting) {
  std::string why;
  auto v = TryParseDate(value, setting, &why);
  if (!v)
    throw EInputError("Invalid date value '" + std::string(value) + "' for format '" + std::string(setting) +
                      "': " + why);
  return *v;
}

// Throws as ParseDate does; otherwise gives the parsed value's StandardText.
std::string TDateFormatParser::ConvertDateText(const std::string& text, const std::string& format) {
  return ParseDate(text, format).StandardText();
}

namespace {

// One instantiation per ISO shape, so a plain function pointer carries the shape without state.
// out is cleared only after ReadStandard succeeds, so on false it is untouched.
template <TDateLayout::TIsoShape Shape>
bool WriteStandardText(std::string_view text, std::string& out) {
  TDateTimeValue v;
  if (!TDateLayout::ReadStandard(text, Shape, v)) return false;
  out.clear();
  v.AppendStandardText(out);
  return true;
}

}  // namespace

// A fast writer only for a plain layout with an ISO shape; a special reading or shape None gives
// nullptr.
TDateFormatParserIntf::TDateTextWriter TDateFormatParser::StandardTextWriter(const std::string& format) {
  // Detected per value, the layout may change from one value to the next.
  if (IsDetectSetting(format)) return nullptr;
  const TFormatInfo& info = InfoForSetting(format);
  if (info.Special != spNone) return nullptr;
  switch (info.Layout.IsoShape()) {
    case TDateLayout::TIsoShape::Date:
      return &WriteStandardText<TDateLayout::TIsoShape::Date>;
    case TDateLayout::TIsoShape::DateTime:
      return &WriteStandardText<TDateLayout::TIsoShape::DateTime>;
    case TDateLayout::TIsoShape::DateTimeFraction:
      return &WriteStandardText<TDateLayout::TIsoShape::DateTimeFraction>;
    case TDateLayout::TIsoShape::None:
      break;
  }
  return nullptr;
}

// The base kind has no conversion: empty for any format and type.
std::string TDateFormatParser::ConvertFormat(const std::string&, TFieldType) { return {}; }

// Only the remembered flags are cleared; the cached infos themselves stay.
void TDateFormatParser::Reset() {
  for (auto& [name, info] : InfoByGeneric_) info->AmPmRemembered = info->MonthRemembered = false;
}

}  // namespace velmora
