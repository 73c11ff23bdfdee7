/*
 * Exercises the value binder's Convert, which turns a source value into the value bound for one
 * column. Each call gets a column binding with a type, and optionally a size and length check, a
 * NULL marker, a fraction limit or a key flag. It returns a bound value whose Ok, Value and Reason
 * say whether it converted, to what, and why not. Table-driven cases cover NULL handling, integer,
 * number, boolean and date text, bytes, character-counted lengths, fraction digits beyond a
 * column's limit, and key columns that must not come out NULL.
 */
#include <gtest/gtest.h>

#include "engine/writers/ValueBinder.h"

namespace velmora {
namespace {

// One conversion case: a label for failure messages, the column type, the input, and the expected
// outcome packed into one string.
struct Case {
  const char* name;
  TFieldType type;
  TDataValue in;
  const char* expected;  // nullptr: NULL; "!" prefix: failure reason starts with the rest
};

TEST(ValueBinder, ConvertsWithoutLosingValueOrMeaning) {
  // Lower-case 'null' means NULL but 'NULL' stays text. Blank or 'n/a' into an integer is NULL.
  // Integers drop a plus sign and an all-zero fraction but keep a minus and leading zeros, so
  // '-0012.00' gives '-0012'.
  const Case cases[] = {
      {"null stays null", ftString, TDataValue(), nullptr},
      {"lower-case null text", ftString, TDataValue::Text("null"), nullptr},
      {"upper-case NULL is text", ftString, TDataValue::Text("NULL"), "NULL"},
      {"empty text stays empty", ftMemo, TDataValue::Text(""), ""},
      {"empty into integer is null", ftInteger, TDataValue::Text(" "), nullptr},
      {"N/A into integer is null", ftInteger, TDataValue::Text("n/a"), nullptr},
      {"bracketed integer", ftInteger, TDataValue::Text("(42)"), "42"},
      {"bigint exact", ftLargeint, TDataValue::Text("9007199254740993"), "9007199254740993"},
      {"zero fraction on an integer", ftInteger, TDataValue::Text("12.000"), "12"},
      {"fraction on an integer", ftInteger, TDataValue::Text("12.5"), "!'12.5' is not an integer"},
      {"plus sign dropped", ftInteger, TDataValue::Text("+7"), "7"},
      {"minus and leading zeros kept", ftLargeint, TDataValue::Text("-0012.00"), "-0012"},
      {"a sign alone is no integer", ftInteger, TDataValue::Text("+"), "!'+' is not an integer"},
      {"two signs are no integer", ftInteger, TDataValue::Text("-+5"), "!'-+5' is not an integer"},
      {"bare negative integer as it is", ftLargeint, TDataValue::Text("-42"), "-42"},
      {"decimal exact", ftBCD, TDataValue::Text("12345678901234567890123456789.01"),
       "12345678901234567890123456789.01"},
      {"exponent is a number", ftFloat, TDataValue::Text("1E5"), "1E5"},
      {"letters are no number", ftFloat, TDataValue::Text("1,5x"), "!'1,5x' is not a number"},
      {"boolean yes", ftBoolean, TDataValue::Text("Yes"), "1"},
      {"boolean Y", ftBoolean, TDataValue::Text("Y"), "1"},
      {"boolean -1", ftBoolean, TDataValue::Text("-1"), "1"},
      {"boolean off", ftBoolean, TDataValue::Text("OFF"), "0"},
      {"boolean empty", ftBoolean, TDataValue::Text(""), nullptr},
      {"boolean word unknown", ftBoolean, TDataValue::Text("maybe"), "!'maybe' is not a boolean"},
      {"zero-date marker is null", ftDateTime, TDataValue::Text("00-00-0000"), nullptr},
      {"1900-01-01 is a real date", ftDateTime, TDataValue::Text("1900-01-01"), "1900-01-01"},
      {"date trimmed", ftDate, TDataValue::Text(" 2024-02-29 "), "2024-02-29"},
  };
  TValueBinder binder;
  for (const Case& c : cases) {
    // Each case gets a fresh binding in which only the type changes.
    TColumnBinding b;
    b.Name = "c";
    b.Type = c.type;
    TBoundValue v = binder.Convert(0, b, c.in, {});
    if (c.expected == nullptr) {
      EXPECT_TRUE(v.Ok && v.Value.IsNull()) << c.name;
    } else if (c.expected[0] == '!') {
      EXPECT_FALSE(v.Ok) << c.name;
      // The reason only has to start with the text after the '!', so a longer reason still
      // matches.
      EXPECT_EQ(v.Reason.rfind(c.expected + 1, 0), 0u) << c.name << ": " << v.Reason;
    } else {
      EXPECT_TRUE(v.Ok) << c.name << ": " << v.Reason;
      EXPECT_EQ(v.Value.Data(), c.expected) << c.name;
      // Successful conversions hand on text, not bytes, even for numbers and booleans.
      EXPECT_TRUE(v.Value.IsText()) << c.name;
    }
  }
}

TEST(ValueBinder, BytesStayBytesAndLengthsAreNeverCut) {
  TValueBinder binder;
  TColumnBinding bin;
  bin.Type = ftVarBytes;
  // A value is a view: its bytes must outlive the bound value that points at them.
  const std::string bytes("\0\xFF", 2);
  // The two bytes come back unchanged, the NUL and 0xFF included, and are still flagged as bytes.
  TBoundValue v = binder.Convert(0, bin, TDataValue::Bytes(bytes), {});
  ASSERT_TRUE(v.Ok);
  EXPECT_TRUE(v.Value.IsBytes());
  EXPECT_EQ(v.Value.Data(), std::string("\0\xFF", 2));

  TColumnBinding text;
  text.Type = ftString;
  // Size counts characters, not bytes: 'Grüße' is 5 characters in 7 UTF-8 bytes and fits a size of
  // 5, while 'Grüßen' has 6 and fails.
  text.Size = 5;
  text.CheckLength = true;
  EXPECT_TRUE(binder.Convert(0, text, TDataValue::Text("Grüße"), {}).Ok);  // 5 characters, 7 bytes
  TBoundValue tooLong = binder.Convert(0, text, TDataValue::Text("Grüßen"), {});
  EXPECT_FALSE(tooLong.Ok);
  EXPECT_EQ(tooLong.Reason, "A text of 6 characters is longer than the column's 5");

  TColumnBinding marker;
  // The marker is matched regardless of case: 'none' on the column turns the input 'NONE' into
  // NULL.
  marker.NullText = "none";
  EXPECT_TRUE(binder.Convert(0, marker, TDataValue::Text("NONE"), {}).Value.IsNull());
}

// Where the server would round a fraction without a word (SQL Server), a
// value with non-zero digits beyond what the column keeps fails instead.
TEST(ValueBinder, FractionDigitsBeyondTheColumnFail) {
  // Fraction digits are judged by value: trailing zeros past the limit pass, so '.123456700' fits
  // a limit of 7 but '.123456789' does not. A limit of -1 turns the check off, and values without
  // a fraction pass.
  struct Case {
    TFieldType type;
    int limit;
    const char* in;
    bool ok;
  } cases[] = {
      {ftDateTime, 7, "2020-01-01 10:00:00.1234567", true},
      {ftDateTime, 7, "2020-01-01 10:00:00.123456700", true},
      {ftDateTime, 7, "2020-01-01 10:00:00.123456789", false},
      {ftDateTime, 3, "2020-01-01 10:00:00.123", true},
      {ftDateTime, 3, "2020-01-01 10:00:00.1235", false},
      {ftDateTime, 3, "2020-01-01 10:00:00", true},
      {ftDateTime, 3, "2020-01-01", true},
      {ftTime, 0, "10:00:00.000", true},
      {ftTime, 0, "10:00:00.5", false},
      {ftTimeStampOffset, 7, "2020-01-01 10:00:00.12345678 +05:30", false},
      {ftDateTime, -1, "2020-01-01 10:00:00.123456789", true},  // not checked
  };
  TValueBinder binder;
  for (const auto& c : cases) {
    TColumnBinding b;
    b.Type = c.type;
    b.FractionLimit = c.limit;
    TBoundValue v = binder.Convert(0, b, TDataValue::Text(c.in), {});
    EXPECT_EQ(v.Ok, c.ok) << c.in << " " << c.limit << ": " << v.Reason;
    if (!c.ok) {
      // The reason quotes the input exactly and names the limit, for example "... beyond the 3 the
      // column keeps".
      EXPECT_EQ(v.Reason, "'" + std::string(c.in) + "' has fraction digits beyond the " + std::to_string(c.limit) +
                              " the column keeps");
    }
  }
}

// A key of an update or upsert that comes out NULL, by whichever road, fails
// its row: no row can be matched by it. Other values of a key column pass.
TEST(ValueBinder, AKeyColumnRefusesWhatComesOutNull) {
  // Every road to NULL is refused for a key: a real NULL, the text 'null', empty into an integer,
  // and the column's marker. The last three name the text that stood for NULL, while empty text
  // into a string key stays text and passes.
  struct KeyCase {
    const char* name;
    TFieldType type;
    TDataValue in;
    const char* reason;  // nullptr: converts
  } cases[] = {
      {"NULL", ftInteger, TDataValue(), "NULL in a key column; a row whose key holds NULL cannot be matched"},
      {"null text", ftString, TDataValue::Text("null"),
       "NULL in a key column ('null' stands for NULL); a row whose key holds NULL cannot be matched"},
      {"empty into an integer", ftInteger, TDataValue::Text(""),
       "NULL in a key column ('' stands for NULL); a row whose key holds NULL cannot be matched"},
      {"the column's NULL marker", ftString, TDataValue::Text("NONE"),
       "NULL in a key column ('NONE' stands for NULL); a row whose key holds NULL cannot be matched"},
      {"empty text is a text", ftString, TDataValue::Text(""), nullptr},
      {"zero", ftInteger, TDataValue::Text("0"), nullptr},
      {"a value that fails says why", ftInteger, TDataValue::Text("x"), "'x' is not an integer"},
  };
  TValueBinder binder;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TColumnBinding key;
    key.Name = "id";
    key.Type = c.type;
    key.NullText = "none";
    key.IsKey = true;
    TBoundValue v = binder.Convert(0, key, c.in, {});
    if (c.reason == nullptr) {
      EXPECT_TRUE(v.Ok && !v.Value.IsNull()) << v.Reason;
    } else {
      EXPECT_FALSE(v.Ok);
      // A value that fails on its own keeps its own reason rather than the key message.
      EXPECT_EQ(v.Reason, c.reason);
    }
  }
  // Without IsKey, a NULL into an integer column converts successfully.
  TColumnBinding plain;
  plain.Type = ftInteger;
  EXPECT_TRUE(binder.Convert(0, plain, TDataValue(), {}).Ok);
}

}  // namespace
}  // namespace velmora
