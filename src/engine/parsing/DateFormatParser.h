#pragma once
//! Date and time texts on their way to a target column: layout detection per
//! value and per sample column, the exact reading of a value into its fields
//! (ParseDate) and into the standard text writers bind (ConvertDateText), and
//! the per-kind rewriting of a value into a text its server reads
//! (NormalizeDateText).
//!
//! One parser serves one table and one thread at a time: it keeps the value
//! and format being converted, and per-run caches. The
//! compiled layout table behind it is shared by the whole process.
//!
//! Kind-specific parsers are created by name through TRttiUtil
//! ("U" + kind + "DateFormatParser.T" + kind + "DateFormatParser"); see
//! RegisterParsingClasses. The base class serves every other kind.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/RttiUtil.h"
#include "engine/parsing/DateFormatDetector.h"
#include "engine/parsing/DateLayout.h"
#include "engine/parsing/DateLocaleTranslator.h"
#include "engine/parsing/DateTimeValue.h"
#include "engine/parsing/FormatLocale.h"
#include "schema/DateFormatParserIntf.h"

namespace velmora {

class TDateFormatParser : public TDateFormatParserIntf {
 public:
  static constexpr const char* kAutoDetect = "Auto Detect";
  static constexpr const char* kDetectPerRecord = "detect per record";
  //! The detector's failure answer, upper-cased; compared without case.
  static constexpr const char* kCannotDetect = "CANNOT DETECT";
  static constexpr const char* kExcelDate = "Excel Date";
  static constexpr const char* kExcelDateTime = "Excel DateTime";
  static constexpr const char* kExcelTime = "Excel Time";
  static constexpr const char* kIsoDate = "ISODate";
  //! Seconds since 1970-01-01 UTC, and SQLite's Julian day numbers.
  static constexpr const char* kUnixEpoch = "Unix Epoch";
  static constexpr const char* kJulianDay = "Julian Day";

  //! Uses the process's locale (TFormatLocale::FromProcess).
  TDateFormatParser();
  explicit TDateFormatParser(const TFormatLocale& locale);
  ~TDateFormatParser() override;
  TDateFormatParser(const TDateFormatParser&) = delete;
  TDateFormatParser& operator=(const TDateFormatParser&) = delete;

  //! Pins the locale (month names, AM/PM, decimal separator); clears the caches.
  void SetLocale(const TFormatLocale& locale);
  const TFormatLocale& Locale() const { return Locale_; }
  const TDateLocaleTranslator& Translator() const { return Translator_; }

  //! TranslateFormat of "yyyy-mm-dd hh24:mi:ss".
  std::string DefaultFormat() const;
  //! The generic layout of the value ("Cannot Detect" when none fits); empties
  //! the two translation caches.
  std::string DetectFormat(std::string_view value);
  //! TranslateFormat of DetectFormat; DefaultFormat when nothing was detected.
  virtual std::string DetectKindFormat(std::string_view value);
  //! The kind format proposed for column i of a sample: the last value that
  //! is neither empty nor "N/A" decides; DefaultFormat when it fits no layout,
  //! the sample is empty or the first row has no column i.
  std::string DetectColumnFormat(const TSampleRows& sample, std::size_t column) override;
  //! The generic layout of the last non-empty value of column i, or "CANNOT DETECT".
  std::string DetectColumnFormatRaw(const TSampleRows& sample, std::size_t column);
  //! A format containing "ISODATE" (any case) becomes
  //! "yyyy-mm-ddThh24:mi:ss.fffTZR"; then TranslateFormat.
  std::string ToKindFormatOf(std::string_view format) const;
  //! The format as this kind shows it (the base shows the generic one).
  virtual std::string TranslateFormat(std::string_view format) const;
  //! The format as this kind's SQL date functions take it.
  virtual std::string GetSqlFormat(std::string_view format) const;

  //! Kind format -> generic format, in table order.
  const std::vector<std::pair<std::string, std::string>>& KindFormats() const;
  //! "Auto Detect" followed by every kind format in table order.
  const std::vector<std::string>& FormatChoices() const;
  //! Generic formats whose values this kind rearranges.
  const std::vector<std::string>& RearrangeFormats() const;
  //! The generic format of a setting: its KindFormats entry (any case), else the setting.
  std::string GenericFormatOf(std::string_view setting) const;

  //! Rewrites the value as a text this kind's server reads, per the column's
  //! format setting (a kind or generic format, or "detect per record"):
  //! rearranged, month names and AM/PM made English, offsets and weekdays
  //! dropped as the kind needs. Never rejects a value: text that fits no
  //! layout passes with only the normalisation that applies, and the server
  //! decides. An empty value is returned unchanged. For statements that carry
  //! the text itself (SQL scripts, DB2's TIMESTAMP_FORMAT with GetSqlFormat).
  //! Throws Exception "'<number>' is not a valid date and time" for a
  //! spreadsheet serial number outside 0001-01-01 .. 9999-12-31.
  std::string NormalizeDateText(std::string_view value, std::string_view setting);

  //! The value read exactly (ParseDate) and written as the standard text
  //! writers bind: "yyyy-mm-dd hh:nn:ss.ffffff" (more fraction digits when
  //! the source had them, up to nine), "yyyy-mm-dd" for a date alone,
  //! "hh:nn:ss[.ffffff]" for a time alone, then " +hh:mm" when it had an offset.
  //! Throws EInputError as ParseDate does.
  std::string ConvertDateText(const std::string& text, const std::string& format) override;
  //! For a format whose layout is the standard one ("yyyy-mm-dd", with
  //! " hh24:mi:ss" and a fraction): a writer of the values already in the
  //! standard form, which reads them without the general layout reader.
  TDateTextWriter StandardTextWriter(const std::string& format) override;
  //! The format a statement needs to convert ConvertDateText's text: none
  //! (""), since that text is the standard form every kind reads.
  std::string ConvertFormat(const std::string& format, TFieldType fieldType) override;
  //! Forgets the per-run translation caches.
  void Reset() override;

  //! Reads the value exactly under the setting (a kind or generic format,
  //! "Auto Detect" / "detect per record", a spreadsheet or epoch format).
  //! Empty when it does not fit the setting's layout (it is never read by
  //! another one), when a detecting setting finds no layout for it, or when
  //! its fields are out of range; why then says what and where.
  std::optional<TDateTimeValue> TryParseDate(std::string_view value, std::string_view setting,
                                             std::string* why = nullptr);
  //! As TryParseDate; throws EInputError
  //! "Invalid date value '<value>' for format '<setting>': <reason>".
  TDateTimeValue ParseDate(std::string_view value, std::string_view setting);

  //! The generic format and value of the NormalizeDateText in progress.
  const std::string& CurrentFormat() const { return CurrentFormat_; }
  const std::string& CurrentValue() const { return CurrentValue_; }

 protected:
  //! What is known of one generic format, computed once per parser.
  struct TFormatInfo {
    std::string Generic;
    bool HasAm = false, HasMon = false, HasIsoDate = false, HasTzr = false, HasDy = false, HasT = false, HasZ = false;
    int Special = 0;                                       // one of the sp* values below
    int RearrangeCode = -1;                                // kind-specific; -1 when the kind leaves the value alone
    bool AmPmRemembered = false, MonthRemembered = false;  // the per-run caches
    TDateLayout Layout;
  };
  enum { spNone, spExcelDate, spExcelDateTime, spExcelTime, spIsoDate, spUnixEpoch, spJulianDay, spUnknown, spCannotDetect };

  //! Fills the list of rearranged formats (called once, lazily, before first use).
  virtual void FillRearrangeFormats(std::vector<std::string>& formats) const;
  //! The kind's code for rearranging values of a generic format, or -1.
  virtual int RearrangeCodeOf(std::string_view generic) const;
  //! Rewrites CurrentValue_ of a rearranged format.
  virtual void Rearrange();
  //! The kind's normalisation steps on CurrentValue_.
  virtual void Normalize();
  //! The generic layout of a value; kinds with layouts of their own extend it.
  virtual std::string DetectGenericFormat(std::string_view value);
  //! Layouts a kind offers beyond the shared table (appended to KindFormats).
  virtual std::vector<std::string> ExtraLayouts() const;

  // The normalisation steps; each runs only when its condition holds.
  void StepAmPm();         // locale AM/PM -> "AM"/"PM"
  void StepMonthNames();   // locale month names -> English
  void StepMonthNumber();  // month name -> 1..12
  void StepIsoDate();      // ISODate("...") -> the quoted text
  void StepTimeZone();     // a trailing offset, GMT, UTC removed
  void StepWeekday();      // drop the weekday up to the first blank
  void StepDateTimeT();    // the first "T" becomes a blank
  void StepTrailingZ();    // one trailing "Z" removed

  const TFormatInfo& CurrentInfo() const { return *Current_; }
  const TFormatInfo& InfoForGeneric(std::string_view generic);
  const TFormatInfo& InfoForSetting(std::string_view setting);
  const TDateNames& Names() const { return Names_; }

  std::string CurrentFormat_;
  std::string CurrentValue_;

 private:
  void EnsureTables() const;
  void ConvertExcel();
  bool ParseWithInfo(std::string_view value, const TFormatInfo& info, TDateTimeValue& out, std::string* why);

  TFormatLocale Locale_;
  TDateFormatDetector Detector_;
  TDateLocaleTranslator Translator_;
  TDateNames Names_;
  const TFormatInfo* Current_ = nullptr;

  mutable bool TablesReady_ = false;
  mutable std::vector<std::pair<std::string, std::string>> KindFormats_;
  mutable std::unordered_map<std::string, std::string> KindToGenericUpper_;
  mutable std::vector<std::string> FormatChoices_;
  mutable std::vector<std::string> RearrangeFormats_;

  std::unordered_map<std::string, std::unique_ptr<TFormatInfo>> InfoByGeneric_;
  std::unordered_map<std::string, const TFormatInfo*> InfoBySetting_;
  std::string LastSetting_;
  const TFormatInfo* LastInfo_ = nullptr;
};

//! Reads a spreadsheet serial number (days from 1899-12-30, fraction = time
//! of day) written with "." or the locale's separator. Empty when the text is
//! not a number; throws Exception "'<n>' is not a valid date and time" when
//! it lies outside 0001-01-01 .. 9999-12-31.
std::optional<TDateTimeValue> ExcelSerialToDateTime(std::string_view text, const std::string& decimalSeparator);

}  // namespace velmora
