// Date texts: layout detection, exact reading under a format setting, and the
// per-kind rewriting, for every kind's parser and two locales. Input: one
// byte choosing kind and locale, then the value, a line feed, the setting.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/Exception.h"
#include "engine/parsing/DB2DateFormatParser.h"
#include "engine/parsing/DateFormatDetector.h"
#include "engine/parsing/DateFormatParser.h"
#include "engine/parsing/DateLayout.h"
#include "engine/parsing/IsoTextDateFormatParser.h"
#include "engine/parsing/MsSqlDateFormatParser.h"

using namespace velmora;
using velmora::fuzz::Show;

namespace {

// A locale whose names and markers differ from English in length and case.
TFormatLocale Dutch() {
  TFormatLocale l;
  l.AmText = "vm";
  l.PmText = "nm";
  l.ShortMonthNames = {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"};
  l.LongMonthNames = {"januari", "februari", "maart",     "april",   "mei",      "juni",
                      "juli",    "augustus", "september", "oktober", "november", "december"};
  l.DecimalSeparator = ",";
  return l;
}

std::unique_ptr<TDateFormatParser> NewParser(int kind) {
  switch (kind) {
    case 1:
      return std::make_unique<TDB2DateFormatParser>();
    case 2:
      return std::make_unique<TMsSqlDateFormatParser>();
    case 3:
      return std::make_unique<TSqliteDateFormatParser>();
    case 4:
      return std::make_unique<TPostgresDateFormatParser>();
    default:
      return std::make_unique<TDateFormatParser>(TFormatLocale::English());
  }
}

// The fields a value carries (a time alone has no date fields to compare).
std::string Fields(const TDateTimeValue& v) {
  return (v.HasDate ? v.DateText() : std::string("-")) + " " + (v.HasTime ? v.TimeText(9) : std::string("-")) +
         (v.HasOffset ? " " + v.OffsetText() : "") + " date=" + std::to_string(v.HasDate) +
         " time=" + std::to_string(v.HasTime);
}

// The layout of a value's StandardText: date, time with as many fraction
// digits as it shows, then the offset.
std::string StandardLayout(const TDateTimeValue& v, const std::string& text) {
  std::string layout;
  if (v.HasDate || !v.HasTime) layout = "yyyy-mm-dd";
  if (v.HasTime || !v.HasDate) {
    if (!layout.empty()) layout += " ";
    layout += "hh24:mi:ss";
    std::size_t dot = text.find('.');
    if (dot != std::string::npos) {
      std::size_t n = 0;
      while (dot + 1 + n < text.size() && text[dot + 1 + n] >= '0' && text[dot + 1 + n] <= '9') ++n;
      layout += "." + std::string(n, 'f');
    }
  }
  if (v.HasOffset) layout += " TZR";
  return layout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 512) return -1;
  const int kind = data[0] % 5;
  const bool dutch = (data[0] / 5) % 2 == 1;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string value = rest, setting = TDateFormatParser::kAutoDetect;
  if (auto nl = rest.find('\n'); nl != std::string::npos) {
    value = rest.substr(0, nl);
    setting = rest.substr(nl + 1);
  }

  // The shared detector never throws, whatever the text.
  static const TDateFormatDetector detector;
  const int index = detector.DetectIndex(value);
  const std::string name = detector.Detect(value);
  if (index >= 0) FUZZ_CHECK(name == TDateFormatDetector::LayoutNames()[static_cast<std::size_t>(index)], Show(value));
  (void)TDateFormatDetector::NormalizeForDetect(value);

  // Any text compiles as a layout, and reading never throws.
  {
    TDateLayout layout(setting);
    TDateNames names(dutch ? Dutch() : TFormatLocale::English());
    TDateTimeValue out;
    std::string why;
    if (layout.Parse(value, names, out, &why)) (void)out.StandardText();
  }

  // One parser per kind and locale for the whole run (building the tables is
  // costly), its per-run caches forgotten before each input.
  static std::unique_ptr<TDateFormatParser> parsers[10];
  std::unique_ptr<TDateFormatParser>& parser = parsers[kind * 2 + (dutch ? 1 : 0)];
  if (!parser) {
    parser = NewParser(kind);
    parser->SetLocale(dutch ? Dutch() : TFormatLocale::English());
  }
  parser->Reset();
  (void)parser->DetectFormat(value);
  (void)parser->DetectKindFormat(value);
  (void)parser->TranslateFormat(setting);
  (void)parser->GetSqlFormat(setting);
  (void)parser->ToKindFormatOf(setting);
  (void)parser->GenericFormatOf(setting);

  try {
    (void)parser->NormalizeDateText(value, setting);
  } catch (const Exception&) {
    // a spreadsheet serial number beyond the calendar
  }

  // A value read under the setting is a valid date, and its standard text
  // is what ConvertDateText gives and reads back to the same fields.
  std::string why;
  std::optional<TDateTimeValue> parsed;
  try {
    parsed = parser->TryParseDate(value, setting, &why);
  } catch (const Exception& e) {
    fuzz::Fail("TryParseDate does not throw", Show(value) + " / " + Show(setting) + ": " + e.what());
  }
  if (parsed) {
    std::string invalid;
    FUZZ_CHECK(parsed->IsValid(&invalid), Show(value) + " / " + Show(setting) + ": " + invalid);
    std::string standard;
    try {
      standard = parser->ConvertDateText(value, setting);
    } catch (const Exception& e) {
      fuzz::Fail("a value TryParseDate reads converts", Show(value) + " / " + Show(setting) + ": " + e.what());
    }
    FUZZ_CHECK(standard == parsed->StandardText(), Show(value) + " / " + Show(setting) + " -> " + Show(standard));
    // Read back by the layout the standard text is written in (a layout of
    // neither date nor time fields, a fraction alone, gives no such text).
    if (parsed->HasDate || parsed->HasTime) {
      TDateLayout layout(StandardLayout(*parsed, standard));
      TDateTimeValue again;
      std::string whyNot;
      FUZZ_CHECK(layout.Parse(standard, TDateNames(), again, &whyNot), "the standard text " + Show(standard) + " of " +
                                                                           Show(value) + " / " + Show(setting) +
                                                                           " does not read back: " + whyNot);
      FUZZ_CHECK(Fields(again) == Fields(*parsed), Show(value) + " / " + Show(setting) + ": " + Fields(*parsed) +
                                                       " became " + Fields(again) + " via " + Show(standard));
    }
  } else {
    try {
      (void)parser->ParseDate(value, setting);
      fuzz::Fail("ParseDate refuses what TryParseDate refuses", Show(value) + " / " + Show(setting));
    } catch (const EInputError&) {
    }
  }

  // The direct writer of values in the standard form: what it takes, the
  // full conversion reads to the same text; what it leaves, it leaves alone.
  if (TDateFormatParserIntf::TDateTextWriter writer = parser->StandardTextWriter(setting)) {
    std::string out = "untouched";
    if (writer(value, out)) {
      FUZZ_CHECK(parsed.has_value(), "the writer takes what the full conversion refuses: " + Show(value) + " / " +
                                         Show(setting) + " -> " + Show(out));
      FUZZ_CHECK(out == parsed->StandardText(),
                 Show(value) + " / " + Show(setting) + ": " + Show(out) + " against " + Show(parsed->StandardText()));
    } else {
      FUZZ_CHECK(out == "untouched", "a refused value changed the output: " + Show(value) + " / " + Show(setting));
    }
  }

  // A sample column of the lines of the value.
  TSampleRows rows;
  for (const std::string& line : fuzz::SplitInput(value, '|')) rows.push_back({line});
  (void)parser->DetectColumnFormat(rows, 0);
  (void)parser->DetectColumnFormat(rows, 1);
  return 0;
}
