// The per-value writer of dates already in the standard form: it must give
// exactly what the full conversion gives, or leave the value to it.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "base/Exception.h"
#include "dbaccess/DBClassInit.h"
#include "engine/EngineClassInit.h"
#include "engine/parsing/DB2DateFormatParser.h"
#include "engine/parsing/IsoTextDateFormatParser.h"
#include "engine/parsing/MsSqlDateFormatParser.h"
#include "schema/SqlCreator.h"
#include "schema/TableStruct.h"

namespace velmora {
namespace {

// Hand-picked texts around the edges of the standard form, then generated
// ones, valid and not, in the standard shape and near it.
std::vector<std::string> DateTexts() {
  std::vector<std::string> texts = {
      "2024-02-29", "2023-12-31 23:59:59", "2024-02-29 13:05:00.25", "0001-01-01 00:00:00.000001",
      "9999-12-31 23:59:59.999999999", "2024-02-29 24:00:00", "1999-01-01 00:00:00.1234567",
      // Out of range, or not quite the standard form.
      "2023-02-29", "2024-13-01", "2024-00-10", "0000-01-01", "2024-02-29 24:00:01", "2024-02-29 24:00:00.5",
      "2024-02-29 12:60:00", "2024-02-29 12:00:60", "2024-02-29 12:00:00.", "2024-02-29 12:00:00.1234567890",
      "2024-02-29 12:00:00,5", "2024-02-29T12:00:00", " 2024-02-29", "2024-02-29 ", "2024-2-29", "2024-02-29 12:00",
      "2024-02-29 1:00:00", "2024-02-29  12:00:00", "2024-02-29 12:00:00+02", "2024-02-29 12:00:00 +02:00",
      "'2024-02-29'", "20240229", "2024-02-29x", "2024/02/29", "-024-02-29", "2024-02-2a", "24:00:00", ""};
  std::mt19937 rng(20261214);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  char buf[64];
  for (int i = 0; i < 3000; ++i) {
    std::string t;
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", pick(0, 9999), pick(0, 13), pick(0, 32));
    t = buf;
    if (pick(0, 4) > 0) {
      std::snprintf(buf, sizeof buf, "%c%02d:%02d:%02d", pick(0, 9) ? ' ' : 'T', pick(0, 25), pick(0, 60),
                    pick(0, 60));
      t += buf;
      const int digits = pick(0, 10);
      if (digits > 0) t += '.';
      for (int d = 0; d < digits; ++d) t += static_cast<char>('0' + pick(0, 9));
    }
    texts.push_back(t);
  }
  return texts;
}

TEST(DateStandardText, TheWriterGivesWhatTheFullConversionGives) {
  std::vector<std::unique_ptr<TDateFormatParser>> parsers;
  parsers.push_back(std::make_unique<TDateFormatParser>(TFormatLocale::English()));
  parsers.push_back(std::make_unique<TPostgresDateFormatParser>());
  parsers.push_back(std::make_unique<TDB2DateFormatParser>());
  parsers.push_back(std::make_unique<TMsSqlDateFormatParser>());
  const std::vector<std::string> texts = DateTexts();
  for (auto& p : parsers) {
    int writers = 0;
    for (const auto& [kind, generic] : p->KindFormats()) {
      TDateFormatParserIntf::TDateTextWriter writer = p->StandardTextWriter(kind);
      if (!writer) continue;
      ++writers;
      int taken = 0;
      for (const std::string& text : texts) {
        std::string out = "untouched";
        if (!writer(text, out)) {
          EXPECT_EQ(out, "untouched") << kind << " / " << text;
          continue;
        }
        ++taken;
        std::string full;
        try {
          full = p->ConvertDateText(text, kind);
        } catch (const std::exception& e) {
          full = std::string("refused: ") + e.what();
        }
        EXPECT_EQ(out, full) << kind << " / " << text;
      }
      // The writer must serve the common case, not only stay out of the way.
      EXPECT_GT(taken, 200) << kind;
    }
    // yyyy-mm-dd, with hh24:mi:ss, and with a fraction: in every kind's spelling.
    EXPECT_GE(writers, 3) << p->ClassName();
  }
}

TEST(DateStandardText, OtherLayoutsAndDetectionHaveNoWriter) {
  TPostgresDateFormatParser p;
  for (const char* format : {"dd.mm.yyyy", "yyyy-dd-mm", "yyyy-mm-dd hh:mi:ss AM", "yyyy-mm-dd hh24:mi",
                             "yyyy-mm-dd hh24:mi:ssTZR", "Auto Detect", "detect per record", "", "Excel Date",
                             "Unix Epoch", "ISODate"})
    EXPECT_EQ(p.StandardTextWriter(format), nullptr) << format;
}

// The statement builder's per-value path: the writer for the fields whose
// format it fits, the full conversion for the rest, a format detected from
// a field's first value, and the same failures.
TEST(DateStandardText, PerValuePathAgreesWithTheFieldConversion) {
  RegisterDBAccessClasses();
  RegisterEngineClasses();
  auto makeStruct = [] {
    auto s = std::make_unique<TDBTableStruct>();
    s->SetDBType("Postgres");
    s->TableName = "t";
    s->FieldNames = {"D", "TS", "EU", "A"};
    s->FieldTypes = {{"D", ftDate}, {"TS", ftDateTime}, {"EU", ftDate}, {"A", ftDateTime}};
    s->DateFormats.SetValue("D", "yyyy-mm-dd");
    s->DateFormats.SetValue("TS", "yyyy-mm-dd hh24:mi:ss.ffffff");
    s->DateFormats.SetValue("EU", "dd.mm.yyyy");
    s->DateFormats.SetValue("A", "Auto Detect");
    return s;
  };
  auto fast = makeStruct(), full = makeStruct();
  TSqlCreator fastCreator, fullCreator;
  fastCreator.SetTableStruct(*fast);
  fullCreator.SetTableStruct(*full);
  auto outcome = [](auto&& convert) {
    try {
      return convert();
    } catch (const EInputError& e) {
      return std::string("refused: ") + e.what();
    }
  };
  const char* texts[] = {"31.12.2020", "2020-12-31", "2020-12-31 23:59:59", "2020-12-31 23:59:59.5",
                         "2020-02-30", "2020-12-31 25:00:00", "yesterday"};
  std::string out;
  for (std::size_t field = 0; field < fast->FieldNames.size(); ++field) {
    const std::string& name = fast->FieldNames[field];
    for (const char* text : texts) {
      const std::string a = outcome([&] {
        fastCreator.FormatDateInto(field, text, out);
        return out;
      });
      const std::string b = outcome([&] { return fullCreator.FormatDateValue(name, text); });
      EXPECT_EQ(a, b) << name << " / " << text;
    }
  }
  // The first value of the detected field chose its format, on both paths.
  EXPECT_EQ(fast->DateFormats.Value("A"), full->DateFormats.Value("A"));
}

}  // namespace
}  // namespace velmora
