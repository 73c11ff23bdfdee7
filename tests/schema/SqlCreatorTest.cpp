// Row statements per kind: INSERT, UPDATE, upsert, the refusal of a write by
// key without a usable key, parameter names and literal values filled into
// statement slots.

#include <gtest/gtest.h>

#include "SchemaTestSupport.h"
#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/ParamTranslator.h"
#include "schema/SqlCreator.h"
#include "schema/TableStruct.h"

namespace velmora {
namespace {

// One column to build: its name, its field type, and its declared database type, where an empty
// dbType declares none.
struct Field {
  std::string name;
  TFieldType type;
  std::string dbType;
};

// Builds a structure for table Orders of the given kind and schema, with the fields kept in the
// given order.
std::unique_ptr<TDBTableStruct> MakeStruct(const std::string& kind, const std::string& schema,
                                           const std::vector<Field>& fields) {
  test::EnsureSchemaTestEnvironment();
  // The engine's DB2 date parser, as far as these statements need it.
  TRttiUtil::RegisterClassType("UDB2DateFormatParser.TDB2DateFormatParser",
                               [] { return std::unique_ptr<TObject>(new test::TTestDB2DateParser()); });
  auto s = std::make_unique<TDBTableStruct>();
  s->SetDBType(kind);
  s->Schema = schema;
  s->TableName = "Orders";
  for (const auto& f : fields) {
    s->FieldNames.push_back(f.name);
    s->FieldTypes[f.name] = f.type;
    // A field with no declared database type gets no entry in FieldDBTypes.
    if (!f.dbType.empty()) s->FieldDBTypes.SetValue(f.name, f.dbType);
  }
  return s;
}

// Returns the text of the exception f throws, or "(no error)", so a missing refusal shows up as a
// plain mismatch in the expectation.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(SqlCreator, InsertTextsPerKind) {
  auto ms = MakeStruct("MsSql", "dbo", {{"ID", ftInteger, "int"}, {"Name", ftString, "varchar(50)"}});
  TSqlCreator c;
  c.SetTableStruct(*ms);
  // With value expressions on, MsSql wraps each marker in convert to the field's declared type;
  // GetPlainInsertSQL leaves the markers bare either way.
  EXPECT_EQ(
      c.GetWriteSQL(),
      "insert into [dbo].[Orders] ([ID],[Name]) \r\n  values (convert(int,:p_ID_0),convert(varchar(50),:p_Name_0)) ");
  EXPECT_EQ(c.GetPlainInsertSQL(), "insert into [dbo].[Orders] ([ID],[Name]) \r\n  values (:p_ID_0,:p_Name_0) ");
  // Turning value expressions off makes GetWriteSQL give the same text as the plain insert.
  c.SetUseValueExpressions(false);
  EXPECT_EQ(c.GetWriteSQL(), "insert into [dbo].[Orders] ([ID],[Name]) \r\n  values (:p_ID_0,:p_Name_0) ");

  auto lite = MakeStruct("Sqlite", "", {{"ID", ftInteger, "integer"}, {"Order Date", ftDateTime, "datetime"}});
  TSqlCreator l;
  l.SetTableStruct(*lite);
  // A marker is p_, then the field name with its space turned into an underscore, then _0; an
  // empty schema leaves the table name unqualified.
  EXPECT_EQ(l.GetWriteSQL(), "insert into \"Orders\" (\"ID\",\"Order Date\") \r\n  values (:p_ID_0,:p_Order_Date_0) ");

  // DB2 reads date texts by their format; the format's ":MI" sits in a literal
  // and must not become a parameter.
  auto db2 = MakeStruct("DB2", "APP", {{"ID", ftInteger, "integer"}, {"D", ftDateTime, "timestamp"}});
  // With a known format, the DB2 marker is wrapped in TIMESTAMP_FORMAT, and the format is given in
  // DB2 notation.
  db2->DateFormats.SetValue("D", "yyyy-mm-dd hh:nn:ss");
  TSqlCreator d;
  d.SetTableStruct(*db2);
  std::string sql = d.GetWriteSQL();
  EXPECT_EQ(sql,
            "insert into \"APP\".\"Orders\" (\"ID\",\"D\") \r\n  values (:p_ID_0,"
            "TIMESTAMP_FORMAT(:p_D_0,'YYYY-MM-DD HH24:MI:SS')) ");
  TTranslatedSql t = TranslateNamedParams(sql);
  // Only the two real markers are found, in statement order.
  EXPECT_EQ(t.Markers, (std::vector<std::string>{"p_ID_0", "p_D_0"}));
  // A field whose format is still to be detected gets the bare marker.
  db2->DateFormats.SetValue("D", "Auto Detect");
  EXPECT_EQ(d.GetWriteSQL(), "insert into \"APP\".\"Orders\" (\"ID\",\"D\") \r\n  values (:p_ID_0,:p_D_0) ");
}

TEST(SqlCreator, ParameterNamesAreUniqueWithoutRegardToCase) {
  auto s = MakeStruct(
      "Postgres", "public",
      {{"Order Date", ftString, ""}, {"Order-Date", ftString, ""}, {"a", ftString, ""}, {"A", ftString, ""}});
  TSqlCreator c;
  c.SetTableStruct(*s);
  std::string sql = c.GetWriteSQL();
  // "Order Date" and "Order-Date" both give p_Order_Date_0, and "a" and "A" clash when case is
  // ignored; each later clash gets the suffix _001, while the first keeps the plain name.
  EXPECT_EQ(c.ParamNames(), (std::vector<std::string>{"p_Order_Date_0", "p_Order_Date_0_001", "p_a_0", "p_A_0_001"}));
  // The query object binds what the one translator finds: each field once, in order.
  EXPECT_EQ(TranslateNamedParams(sql).Markers, c.ParamNames());
}

TEST(SqlCreator, UpdateAndUpsertByKey) {
  auto ms = MakeStruct("MsSql", "dbo", {{"ID", ftInteger, "int"}, {"Name", ftString, "varchar(50)"}});
  ms->WriteMode = "Update";
  ms->KeyField = "id";  // the key is matched without regard to case
  TSqlCreator c;
  c.SetTableStruct(*ms);
  // Update sets every non-key field and matches on the key; with value expressions on, the key
  // marker is converted as well.
  EXPECT_EQ(c.GetWriteSQL(),
            "update [dbo].[Orders] set [Name]=convert(varchar(50),:p_Name_0)\r\nwhere [ID]=convert(int,:p_ID_0) ");

  auto comp = MakeStruct("Postgres", "s", {{"A", ftInteger, ""}, {"B", ftInteger, ""}, {"C", ftString, ""}});
  comp->WriteMode = "update";
  // The key list is split at commas and trimmed; every key goes into the where clause joined by
  // and, and only C is set.
  comp->KeyField = "A, B";
  TSqlCreator p;
  p.SetTableStruct(*comp);
  EXPECT_EQ(p.GetWriteSQL(), "update \"s\".\"Orders\" set \"C\"=:p_C_0\r\nwhere \"A\"=:p_A_0 and \"B\"=:p_B_0 ");

  // Only checks that each kind's upsert carries both markers; the exact text per kind is checked
  // in UpsertByCompositeKeyPerKind.
  for (const char* kind : {"MsSql", "DB2", "Postgres", "Sqlite"}) {
    auto s = MakeStruct(kind, "s", {{"ID", ftInteger, ""}, {"Name", ftString, ""}});
    // WriteMode is read without regard to case, as "Update", "update" and "UPSERT" across these
    // tests show.
    s->WriteMode = "UPSERT";
    s->KeyField = "ID";
    TSqlCreator u;
    u.SetTableStruct(*s);
    std::string sql = u.GetWriteSQL();
    EXPECT_NE(sql.find(":p_ID_0"), std::string::npos) << kind << ": " << sql;
    EXPECT_NE(sql.find(":p_Name_0"), std::string::npos) << kind << ": " << sql;
    EXPECT_EQ(TranslateNamedParams(sql).Markers.empty(), false) << kind;
  }
}

// A key list that is empty, or holds only blanks and commas, counts as unset; a named key has to
// be one of the written fields, and an update needs at least one field besides its keys.
TEST(SqlCreator, RefusesWritesByKeyWithoutUsableKey) {
  struct Case {
    const char* mode;
    const char* key;
    const char* message;
  } cases[] = {
      {"update", "", "The update of [dbo].[Orders] needs a key field, and none is set."},
      {"upsert", " , ", "The upsert of [dbo].[Orders] needs a key field, and none is set."},
      {"update", "OrderNo",
       "The update of [dbo].[Orders] needs its key field \"OrderNo\" among the written fields (ID,Name)."},
      {"upsert", "ID,OrderNo",
       "The upsert of [dbo].[Orders] needs its key field \"OrderNo\" among the written fields (ID,Name)."},
      {"update", "ID,Name", "The update of [dbo].[Orders] has no field to set besides its key field (ID,Name)."},
  };
  // The message names the first key that is missing: in "ID,OrderNo", ID is found and OrderNo is
  // reported.
  for (const auto& k : cases) {
    auto s = MakeStruct("MsSql", "dbo", {{"ID", ftInteger, "int"}, {"Name", ftString, "varchar(50)"}});
    s->WriteMode = k.mode;
    s->KeyField = k.key;
    TSqlCreator c;
    c.SetTableStruct(*s);
    // Each case gets a new structure and a new creator, so no state from an earlier case takes
    // part.
    EXPECT_EQ(Message([&] { c.GetWriteSQL(); }), k.message) << k.mode << " " << k.key;
  }
}

// A key of several columns: matched on all of them, none of them updated.
TEST(SqlCreator, UpsertByCompositeKeyPerKind) {
  struct Case {
    const char* kind;
    const char* expected;
  } cases[] = {
      {"Sqlite",
       "insert into \"s\".\"Orders\" (\"A\",\"B\",\"C\") values (:p_A_0,:p_B_0,:p_C_0)\r\n"
       "on conflict (\"A\",\"B\") do update set \"C\"=excluded.\"C\""},
      {"Postgres",
       "insert into \"s\".\"Orders\" (\"A\",\"B\",\"C\") values (:p_A_0,:p_B_0,:p_C_0)\r\n"
       "on conflict (\"A\",\"B\") do update set \"C\"=excluded.\"C\""},
      {"MsSql",
       "if not exists (select 1 from [s].[Orders] where [A]=:p_A_0 and [B]=:p_B_0)\r\n"
       "\tinsert into [s].[Orders] ([A],[B],[C]) values (:p_A_0,:p_B_0,:p_C_0)\r\n"
       "else\r\n"
       "\tupdate [s].[Orders] set [C]=:p_C_0 where [A]=:p_A_0 and [B]=:p_B_0"},
      {"DB2",
       "MERGE INTO \"s\".\"Orders\" AS tab\r\n"
       "USING (VALUES\r\n"
       "\t(:p_A_0,:p_B_0,:p_C_0)\r\n"
       ") AS merge (\"A\",\"B\",\"C\")\r\n"
       "ON tab.\"A\" = merge.\"A\" AND tab.\"B\" = merge.\"B\"\r\n"
       "WHEN MATCHED THEN\r\n"
       "\tUPDATE SET tab.\"C\"=merge.\"C\"\r\n"
       "WHEN NOT MATCHED THEN\r\n"
       "\tINSERT (\"A\",\"B\",\"C\")\r\n"
       "\tVALUES (merge.\"A\",merge.\"B\",merge.\"C\")"},
  };
  // Sqlite and Postgres share the on conflict form, MsSql tests for the row first, and DB2 merges
  // a VALUES table of one row.
  for (const auto& k : cases) {
    // Keys named in another case and order than the columns are written.
    auto s = MakeStruct(k.kind, "s", {{"A", ftInteger, ""}, {"B", ftString, ""}, {"C", ftString, ""}});
    s->WriteMode = "Upsert";
    // Key names are matched without regard to case and listed in column order: "a, B" yields A,B
    // in every form.
    s->KeyField = "a, B";
    TSqlCreator c;
    c.SetTableStruct(*s);
    // With value expressions off, the expected texts carry bare markers.
    c.SetUseValueExpressions(false);
    std::string sql = c.GetWriteSQL();
    EXPECT_EQ(sql, k.expected) << k.kind;
    // Every marker is one of the three columns' (the writer maps them by name).
    for (const auto& m : TranslateNamedParams(sql).Markers)
      EXPECT_TRUE(m == "p_A_0" || m == "p_B_0" || m == "p_C_0") << k.kind << ": " << m;
  }
}

// An identity column that is not the key is written by the insert branch
// only (SQL Server fails every row that updates one, error 8102); DB2 types
// its markers by the target's catalog.
TEST(SqlCreator, UpsertNeverUpdatesIdentityFields) {
  // Per kind, the text of the update part, in which only C is set.
  struct Case {
    const char* kind;
    const char* update;
  } cases[] = {
      {"Sqlite", "on conflict (\"A\") do update set \"C\"=excluded.\"C\""},
      {"Postgres", "on conflict (\"A\") do update set \"C\"=excluded.\"C\""},
      {"MsSql", "\tupdate [s].[Orders] set [C]=:p_C_0 where [A]=:p_A_0"},
      {"DB2", "\tUPDATE SET tab.\"C\"=merge.\"C\"\r\n"},
  };
  for (const auto& k : cases) {
    auto s = MakeStruct(k.kind, "s", {{"A", ftString, ""}, {"B", ftInteger, ""}, {"C", ftString, ""}});
    s->WriteMode = "Upsert";
    s->KeyField = "A";
    TSqlCreator c;
    c.SetTableStruct(*s);
    c.SetUseValueExpressions(false);
    // The identity name is matched without regard to case: "b" keeps column B out of every update.
    c.SetIdentityFields({"b"});
    // Target types turn only the DB2 markers into CASTs, with the type upper-cased; C has no
    // target type, so :p_C_0 stays bare, and the other kinds get no CAST.
    c.SetTargetTypes({{"a", "varchar(10)"}, {"B", "integer"}});
    std::string sql = c.GetWriteSQL();
    EXPECT_NE(sql.find(k.update), std::string::npos) << k.kind << ": " << sql;
    // These three probes cover B as the target of a set in the on conflict form, the MsSql form
    // and the DB2 form.
    EXPECT_EQ(sql.find("B\"=excluded"), std::string::npos) << k.kind << ": " << sql;
    EXPECT_EQ(sql.find("[B]=:"), std::string::npos) << k.kind << ": " << sql;
    EXPECT_EQ(sql.find("tab.\"B\"="), std::string::npos) << k.kind << ": " << sql;
    if (std::string(k.kind) == "DB2")
      EXPECT_NE(sql.find("(CAST(:p_A_0 AS VARCHAR(10)),CAST(:p_B_0 AS INTEGER),:p_C_0)"), std::string::npos) << sql;
    else
      EXPECT_EQ(sql.find("CAST"), std::string::npos) << k.kind << ": " << sql;
  }
}

// Keys that are all the columns: rows are only inserted when missing.
TEST(SqlCreator, UpsertWhoseKeysAreAllColumnsOnlyInserts) {
  for (const char* kind : {"Sqlite", "Postgres", "MsSql", "DB2"}) {
    auto s = MakeStruct(kind, "", {{"A", ftInteger, ""}, {"B", ftInteger, ""}});
    s->WriteMode = "upsert";
    s->KeyField = "B,A";
    TSqlCreator c;
    c.SetTableStruct(*s);
    c.SetUseValueExpressions(false);
    // With no column left to set, every kind only inserts; the text is lower-cased so that DB2's
    // UPDATE and INSERT are found too.
    std::string sql = LowerCase(c.GetWriteSQL());
    EXPECT_EQ(sql.find("update"), std::string::npos) << kind << ": " << sql;
    EXPECT_NE(sql.find("insert"), std::string::npos) << kind << ": " << sql;
  }
}

// Values in the standard form pass a column format that does not read them
// (a format detected from times without fraction, say); others still fail.
TEST(SqlCreator, StandardDateTextPassesAnyColumnFormat) {
  // Standard means yyyy-mm-dd, hh:nn:ss, or both joined by one space, with zero-padded parts;
  // fractions of six or nine digits pass, while an empty fraction or one of ten digits fails.
  struct Case {
    const char* text;
    bool standard;
  } cases[] = {{"2024-02-29", true},
               {"23:59:59", true},
               {"23:59:59.123456", true},
               {"0001-01-01 00:00:00.000001", true},
               {"9999-12-31 23:59:59.999999999", true},
               {"23:59:59.", false},
               {"23:59:59.1234567890", false},
               {"2024-2-29", false},
               {"2024-02-29T10:00:00", false},
               {"29.02.2024", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsStandardDateText(c.text), c.standard) << c.text;

  auto s = MakeStruct("Postgres", "", {{"T", ftTime, ""}});
  s->DateFormats.SetValue("T", "yyyy-mm-dd hh24:mi:ss");
  TSqlCreator creator;
  creator.SetTableStruct(*s);
  // This is a time field with a date-time format: the standard text 23:59:59.123456 passes
  // unchanged, even though that format would not read it.
  EXPECT_EQ(creator.FormatDateValue("T", "23:59:59.123456"), "23:59:59.123456");
  // A value the format does not read goes on as it stands, for the server
  // to read or refuse; a refusal is then explained.
  EXPECT_EQ(creator.FormatDateValue("T", "23h59"), "23h59");
  // Prepare comes before DateValueNote, which takes the field's index (0 for T) and the value as
  // it was sent.
  creator.Prepare();
  EXPECT_EQ(creator.DateValueNote(0, "23h59"),
            "Field T: \"23h59\" does not read as yyyy-mm-dd hh24:mi:ss; it went to the server as it stands");
  // A standard text needs no note, so the note is empty.
  EXPECT_EQ(creator.DateValueNote(0, "23:59:59"), "");
}

TEST(SqlCreator, TruncateAndDelete) {
  // A blank schema leaves the table name unqualified, just as an empty one does.
  auto s = MakeStruct("MsSql", " ", {{"ID", ftInteger, "int"}});
  TSqlCreator c;
  c.SetTableStruct(*s);
  EXPECT_EQ(c.GetTruncateSQL(), "truncate table [Orders]");
  EXPECT_EQ(c.GetDeleteSQL(), "delete from [Orders]");
  // DB2 refuses TRUNCATE without IMMEDIATE.
  auto db2 = MakeStruct("DB2", "APP", {{"ID", ftInteger, "integer"}});
  TSqlCreator d;
  d.SetTableStruct(*db2);
  EXPECT_EQ(d.GetTruncateSQL(), "TRUNCATE TABLE \"APP\".\"Orders\" IMMEDIATE");
}

TEST(SqlCreator, InlineValueFillsWholeSlotsOnly) {
  auto s = MakeStruct("Sqlite", "", {{"Order Date", ftString, ""}, {"Order-Date", ftString, ""}});
  TSqlCreator c;
  c.SetTableStruct(*s);
  std::string sql = c.GetWriteSQL();
  // The literal put into slot 0 holds text that looks like slot 1's marker, and p_Order_Date_0 is
  // a prefix of p_Order_Date_0_001; filling slot 1 next must change only its real marker, with the
  // single quote doubled.
  sql = c.InlineValue(sql, 0, "it's :p_Order_Date_0_001");
  sql = c.InlineValue(sql, 1, "B");
  EXPECT_EQ(sql,
            "insert into \"Orders\" (\"Order Date\",\"Order-Date\") \r\n  values ('it''s :p_Order_Date_0_001','B') ");
}

TEST(SqlCreator, InlineValueLiterals) {
  auto s = MakeStruct("DB2", "APP",
                      {{"Name", ftString, "varchar(20)"},
                       {"Amount", ftFloat, "decimal(10,2)"},
                       {"D", ftDateTime, "timestamp"},
                       {"Flag", ftBoolean, "smallint"}});
  s->DateFormats.SetValue("D", "yyyy-mm-dd hh:nn:ss");
  s->NullValues.SetValue("Name", "none");
  TSqlCreator c;
  c.SetTableStruct(*s);
  c.Prepare();
  // Numbers drop grouping commas and parentheses, so "(1,234.50)" gives 1234.50; "n/a" and empty
  // give null; booleans read 1 and Y as 1 and false as 0, and empty gives null.
  struct Case {
    std::size_t index;
    const char* value;
    const char* expected;  // the statement part the value lands in
  } cases[] = {
      {0, "O'Brien", "'O''Brien'"},
      {0, "NONE", "null"},  // the field's null text, compared upper-cased
      {0, "null", "null"},
      {0, "NULL", "'NULL'"},
      {1, "(1,234.50)", "1234.50"},
      {1, "-12.5", "-12.5"},
      {1, "n/a", "null"},
      {1, "", "null"},
      {2, "2024-01-02 03:04:05", "TIMESTAMP_FORMAT('2024-01-02 03:04:05','YYYY-MM-DD HH24:MI:SS')"},
      {2, "0000-00-00 00:00:00.0", "null"},  // the whole date expression, not just its marker
      {2, "N/A", "null"},
      {3, "1", "1"},
      {3, "Y", "1"},
      {3, "false", "0"},
      {3, "", "null"},
  };
  for (const auto& k : cases) {
    // The date slot is the whole TIMESTAMP_FORMAT expression taken from ValueExprs, since a value
    // replaces it entirely; every other slot is a colon followed by the parameter name.
    std::string slot = k.index == 2 ? c.ValueExprs()[2] : ":" + c.ParamNames()[k.index];
    std::string sql = "select " + slot + " from t";
    EXPECT_EQ(c.InlineValue(sql, k.index, k.value), std::string("select ") + k.expected + " from t") << k.value;
  }
  // A value that is neither a number nor a null text is refused with the field and the value
  // named; booleans behave the same way.
  EXPECT_EQ(Message([&] { c.InlineValue(":p_Amount_0", 1, "12abc"); }), "Field Amount: \"12abc\" is not a number");
  EXPECT_EQ(Message([&] { c.InlineValue(":p_Flag_0", 3, "maybe"); }), "Field Flag: \"maybe\" is not a boolean");
  // A date that is neither standard nor in the field's format goes in as a plain quoted literal,
  // outside TIMESTAMP_FORMAT.
  EXPECT_EQ(c.InlineValue(":p_D_0", 2, "02/01/2024"), "'02/01/2024'");

  auto pg = MakeStruct("Postgres", "s", {{"Flag", ftBoolean, ""}});
  TSqlCreator p;
  p.SetTableStruct(*pg);
  p.Prepare();
  // Postgres gets a boolean as the quoted text 'True'.
  EXPECT_EQ(p.InlineValue(":p_Flag_0", 0, "1"), "'True'");

  auto ms = MakeStruct("MsSql", "dbo", {{"D", ftDateTime, "datetime2"}});
  TSqlCreator m;
  m.SetTableStruct(*ms);
  std::string sql = m.GetWriteSQL();
  // The T between date and time becomes a space, and the literal stays inside the convert to
  // datetime2.
  EXPECT_EQ(m.InlineValue(sql, 0, "2024-01-02T03:04:05.123456"),
            "insert into [dbo].[Orders] ([D]) \r\n  values (convert(datetime2,'2024-01-02 03:04:05.123456')) ");
}

TEST(SqlCreator, NullDatesAndFieldClasses) {
  // Empty, dashes, null, n/a in either case, and all-zero dates with any separator count as null;
  // upper-case NULL does not.
  for (const char* t : {"", "-", "--", "null", "n/a", "N/A", "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"})
    EXPECT_TRUE(TSqlCreator::IsNullDate(t)) << t;
  // Real dates, also the old zero dates: a NULL never arrives as one of them.
  for (const char* t : {"NULL", "1899-12-31", "1900-01-01", "1900-01-01 00:00:00", "1900-01-02", "2024-01-01"})
    EXPECT_FALSE(TSqlCreator::IsNullDate(t)) << t;

  // Field classes follow TFieldType: blob and memo are LOBs and blob is also binary, large int is
  // a number, timestamp is a date, and FMTBcd is none of these.
  auto s = MakeStruct("MsSql", "dbo",
                      {{"B", ftBlob, "varbinary(MAX)"},
                       {"M", ftMemo, "varchar(MAX)"},
                       {"N", ftLargeint, "bigint"},
                       {"T", ftTimeStamp, "timestamp"},
                       {"X", ftFMTBcd, "decimal(31,2)"}});
  TSqlCreator c;
  c.SetTableStruct(*s);
  c.Prepare();
  EXPECT_TRUE(c.IsLobField("B") && c.IsLobField("M") && c.HasBinaryLob() && c.HasLobFields());
  EXPECT_TRUE(c.IsNumberField("N") && c.IsDateField("T"));
  EXPECT_FALSE(c.IsNumberField("X") || c.IsDateField("X") || c.IsLobField("X"));
  // HasDBTypeValue looks among the declared database types: T declares timestamp, and no field
  // declares datetime.
  EXPECT_TRUE(c.HasDBTypeValue("timestamp"));
  EXPECT_FALSE(c.HasDBTypeValue("datetime"));
}

}  // namespace
}  // namespace velmora
