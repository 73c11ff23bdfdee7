// Type texts of one kind mapped onto another, and platform field types onto
// column types: tables of cases per pair of kinds.

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "schema/DBFieldTypeMap.h"
#include "schema/DBImportSettings.h"
#include "schema/PlatformFieldTypeMap.h"

namespace velmora {
namespace {

// One row of a conversion table: the kind names given to the map as source and target, a type text
// as the source kind spells it, and the text the target kind should get.
struct TypeCase {
  const char* from;
  const char* to;
  const char* source;
  const char* expected;
};

// A fresh map is built for every row, so no selection or version from an earlier row carries over.
// The version text is set on each call, even when the caller passes none.
std::string Convert(const TypeCase& c, const std::string& versionText = {}) {
  TDBFieldTypeMap map;
  map.SetSourceDBType(c.from);
  map.SetTargetDBType(c.to);
  map.SetTargetServerVersionText(versionText);
  return map.ConvertType(c.source);
}

// The rows show the rules. Character types beyond 4000 become nvarchar(MAX), so 4001 already does.
// A length-less "character" becomes nchar(255), and varchar(0) becomes nvarchar(255). Timestamp
// fractions are capped at 7, so timestamp(9) and timestamp(12) both give datetime2(7). Types with
// no row of their own, such as decfloat or a length that is not a number, end as varchar(255).
TEST(DBFieldTypeMap, Db2ToSqlServer) {
  const TypeCase cases[] = {
      {"DB2", "MsSql", "smallint", "int"},
      {"DB2", "MsSql", "integer", "int"},
      {"DB2", "MsSql", "bigint", "bigint"},
      {"DB2", "MsSql", "decimal(10,2)", "decimal(10,2)"},
      {"DB2", "MsSql", "decimal(31,2)", "decimal(31,2)"},
      {"DB2", "MsSql", "decimal(,)", "decimal"},
      {"DB2", "MsSql", "real", "real"},
      // a double kept in real would lose half its digits
      {"DB2", "MsSql", "double", "float"},
      // DB2 text is Unicode: its character types become national types, so
      // that no collation's code page can turn a character into "?"
      {"DB2", "MsSql", "varchar(100)", "nvarchar(100)"},
      {"DB2", "MsSql", "varchar(4000)", "nvarchar(4000)"},
      {"DB2", "MsSql", "varchar(4001)", "nvarchar(MAX)"},
      {"DB2", "MsSql", "varchar(32672)", "nvarchar(MAX)"},
      {"DB2", "MsSql", "vargraphic(50)", "nvarchar(50)"},
      {"DB2", "MsSql", "vargraphic(5000)", "nvarchar(MAX)"},
      {"DB2", "MsSql", "character(10)", "nchar(10)"},
      {"DB2", "MsSql", "character(254)", "nchar(254)"},
      {"DB2", "MsSql", "character", "nchar(255)"},
      {"DB2", "MsSql", "char(10)", "nchar(10)"},
      {"DB2", "MsSql", "graphic", "nvarchar(255)"},
      {"DB2", "MsSql", "graphic(10)", "nvarchar(10)"},
      {"DB2", "MsSql", "varchar(0)", "nvarchar(255)"},
      {"DB2", "MsSql", "clob", "nvarchar(MAX)"},
      {"DB2", "MsSql", "dbclob", "nvarchar(MAX)"},
      {"DB2", "MsSql", "long varchar", "nvarchar(MAX)"},
      {"DB2", "MsSql", "long vargraphic", "nvarchar(MAX)"},
      // 0001-01-01 and the fraction digits survive, up to datetime2's 7
      {"DB2", "MsSql", "date", "date"},
      {"DB2", "MsSql", "time", "time"},
      {"DB2", "MsSql", "timestamp", "datetime2"},
      {"DB2", "MsSql", "timestamp(0)", "datetime2(0)"},
      {"DB2", "MsSql", "timestamp(3)", "datetime2(3)"},
      {"DB2", "MsSql", "timestamp(6)", "datetime2(6)"},
      {"DB2", "MsSql", "timestamp(7)", "datetime2(7)"},
      {"DB2", "MsSql", "timestamp(9)", "datetime2(7)"},
      {"DB2", "MsSql", "timestamp(12)", "datetime2(7)"},
      {"DB2", "MsSql", "blob", "varbinary(MAX)"},
      {"DB2", "MsSql", "xml", "xml"},
      {"DB2", "MsSql", "boolean", "bit"},
      {"DB2", "MsSql", "decfloat", "varchar(255)"},
      {"DB2", "MsSql", "binary(8)", "binary(8)"},
      {"DB2", "MsSql", "varbinary(20)", "varbinary(20)"},
      {"DB2", "MsSql", "varchar(10) for bit data", "varbinary(10)"},
      {"DB2", "MsSql", "character(16) for bit data", "binary(16)"},
      {"DB2", "MsSql", "char(16) for bit data", "binary(16)"},
      {"DB2", "MsSql", "long varchar for bit data", "varbinary(MAX)"},
      // letter case does not matter (an upper-case DECIMAL(31,2) must not become text)
      {"DB2", "MsSql", "VARCHAR(10)", "nvarchar(10)"},
      {"DB2", "MsSql", "DECIMAL(31,2)", "decimal(31,2)"},
      {"DB2", "MsSql", "TIMESTAMP(12)", "datetime2(7)"},
      // a length that is no number
      {"DB2", "MsSql", "nvarchar(abc)", "varchar(255)"},
  };
  // The source text goes into the failure message, since a table of many rows would otherwise not
  // say which one failed.
  for (const auto& c : cases) EXPECT_EQ(Convert(c), c.expected) << c.source;
}

// The older single-byte rows, where a site asks for them in config.ini.
TEST(DBFieldTypeMap, Db2CharAsVarcharKeepsTheSingleByteTypes) {
  // Only the single-byte character and clob rows change under this setting. The graphic types and
  // long varchar give the same national types as in the default table.
  const TypeCase cases[] = {
      {"DB2", "MsSql", "character(10)", "char(10)"},
      {"DB2", "MsSql", "char(10)", "char(10)"},
      {"DB2", "MsSql", "varchar(100)", "varchar(100)"},
      {"DB2", "MsSql", "varchar(5000)", "varchar(MAX)"},
      {"DB2", "MsSql", "clob", "varchar(MAX)"},
      // the graphic types were Unicode before and stay so
      {"DB2", "MsSql", "vargraphic(50)", "nvarchar(50)"},
      {"DB2", "MsSql", "long varchar", "nvarchar(MAX)"},
  };
  // The setting is static and read by every map, so it is switched on for the loop and off again
  // afterwards. EXPECT_EQ does not leave the test on failure, so the reset at the end is always
  // reached.
  TDBImportSettings::SetDB2CharAsVarchar(true);
  for (const auto& c : cases) EXPECT_EQ(Convert(c), c.expected) << c.source;
  TDBImportSettings::SetDB2CharAsVarchar(false);
  // After the reset, character(10) goes back to nchar(10). This shows the switch takes effect on
  // the next conversion and leaves later tests with the default rows.
  EXPECT_EQ(Convert(cases[0]), "nchar(10)");
}

// Only the major number of the version text decides. Under 9 the date and time types all collapse
// to datetime, whatever their precision. Under 8 the large objects become NTEXT and IMAGE.
TEST(DBFieldTypeMap, OlderSqlServers) {
  // 2005 (9) has no date/time/datetime2; 2000 (8) has no MAX types either.
  EXPECT_EQ(Convert({"DB2", "MsSql", "timestamp", ""}, "Microsoft SQL Server 9.00.5000"), "datetime");
  EXPECT_EQ(Convert({"DB2", "MsSql", "date", ""}, "Microsoft SQL Server 9.00.5000"), "datetime");
  EXPECT_EQ(Convert({"DB2", "MsSql", "timestamp(6)", ""}, "Microsoft SQL Server 9.00.5000"), "datetime");
  EXPECT_EQ(Convert({"DB2", "MsSql", "clob", ""}, "Microsoft SQL Server 8.00.2039"), "NTEXT");
  EXPECT_EQ(Convert({"DB2", "MsSql", "blob", ""}, "Microsoft SQL Server 8.00.2039"), "IMAGE");
  EXPECT_EQ(Convert({"DB2", "MsSql", "dbclob", ""}, "Microsoft SQL Server 8.00.2039"), "NTEXT");
  // From 15 on, timestamp maps to datetime2, as it does with no version text.
  EXPECT_EQ(Convert({"DB2", "MsSql", "timestamp", ""}, "Microsoft SQL Server 15.00.2000"), "datetime2");
  // A version text that names the release instead of a dotted number is also accepted and counts
  // as new enough for datetime2.
  EXPECT_EQ(Convert({"DB2", "MsSql", "timestamp", ""}, "Microsoft SQL Server 2008 R2 (SP2)"), "datetime2");

  // With an 8.x target the MAX types are rewritten even from an MsSql source, and lower-case "max"
  // is matched too. Names and order are kept, and int passes unchanged.
  TDBFieldTypeMap same;
  same.SetSourceDBType("MsSql");
  same.SetTargetDBType("SQL Server");
  same.SetTargetServerVersionText("Microsoft SQL Server 8.00.194");
  TNameTypeList in = {{"A", "varchar(MAX)"}, {"B", "int"}, {"C", "varbinary(max)"}};
  TNameTypeList expected = {{"A", "TEXT"}, {"B", "int"}, {"C", "IMAGE"}};
  EXPECT_EQ(same.ConvertTypes(in), expected);

  // The setter is called outside the try, so an unreadable version text is accepted when set. The
  // Exception comes only from the conversion that needs the version.
  TDBFieldTypeMap bad;
  bad.SetSourceDBType("DB2");
  bad.SetTargetDBType("MsSql");
  bad.SetTargetServerVersionText("Microsoft SQL Server vNext");
  try {
    bad.ConvertType("int");
    // FAIL is reached only if ConvertType returns instead of throwing.
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The message quotes the whole version text as it was given.
    EXPECT_STREQ(e.what(), "Cannot read the SQL Server version from \"Microsoft SQL Server vNext\"");
  }
}

// The awkward types across every pair of the four kinds.
TEST(DBFieldTypeMap, EveryPairOfKinds) {
  // Decimals too wide for the target become text of their precision plus 2, for example
  // decimal(38,4) to varchar(40) and numeric(60,3) to varchar(62). A DB2 target first tries
  // decfloat, so decimal(34,4) gives decfloat(34). Every SQLite integer spelling maps to bigint,
  // whatever its declared width. An empty SQLite type maps to varchar with no length.
  const TypeCase cases[] = {
      // integers keep their width
      {"MsSql", "Postgres", "smallint", "smallint"},
      {"MsSql", "Postgres", "tinyint", "smallint"},
      {"MsSql", "DB2", "bigint", "bigint"},
      {"Postgres", "MsSql", "int4", "int"},
      {"Postgres", "DB2", "integer", "integer"},
      {"Postgres", "Sqlite", "bigint", "bigint"},
      {"Sqlite", "Postgres", "integer", "bigint"},
      // SQLite holds 64-bit integers in a column of any integer spelling
      {"Sqlite", "MsSql", "int", "bigint"},
      {"Sqlite", "Postgres", "INT", "bigint"},
      {"Sqlite", "DB2", "smallint", "bigint"},
      {"Sqlite", "Postgres", "tinyint", "bigint"},
      {"Sqlite", "Postgres", "mediumint", "bigint"},
      {"Sqlite", "Postgres", "int8", "bigint"},
      {"Sqlite", "Postgres", "unsigned big int", "bigint"},
      {"Sqlite", "MsSql", "integer unsigned", "bigint"},
      {"DB2", "Postgres", "bigint", "bigint"},
      {"DB2", "Sqlite", "integer", "integer"},
      // exact decimals
      {"DB2", "Postgres", "decimal(31,2)", "numeric(31,2)"},
      {"MsSql", "DB2", "decimal(34,4)", "decfloat(34)"},
      {"MsSql", "DB2", "decimal(38,4)", "varchar(40)"},
      {"Postgres", "DB2", "numeric(50,2)", "varchar(52)"},
      {"Postgres", "MsSql", "numeric(12,3)", "decimal(12,3)"},
      {"Postgres", "MsSql", "numeric(60,3)", "varchar(62)"},
      {"DB2", "Sqlite", "decimal(10,2)", "decimal(10,2)"},
      {"DB2", "Sqlite", "decimal(31,2)", "text"},
      {"Sqlite", "Postgres", "decimal(10,2)", "numeric(10,2)"},
      {"MsSql", "Postgres", "money", "numeric(19,4)"},
      // floating point
      {"MsSql", "Postgres", "float", "double precision"},
      {"Postgres", "MsSql", "double precision", "float"},
      {"Postgres", "DB2", "float8", "double"},
      // dates stay dates, timestamps keep fractions and zones where they can
      {"DB2", "Postgres", "timestamp", "timestamp"},
      {"DB2", "Postgres", "timestamp(3)", "timestamp(3)"},
      {"DB2", "Postgres", "timestamp(0)", "timestamp(0)"},
      {"DB2", "Postgres", "timestamp(12)", "timestamp(6)"},
      {"DB2", "Sqlite", "timestamp(12)", "timestamp"},
      {"MsSql", "Postgres", "datetime2", "timestamp"},
      {"MsSql", "Postgres", "datetimeoffset", "timestamptz"},
      {"Postgres", "MsSql", "timestamp with time zone", "datetimeoffset"},
      {"Postgres", "MsSql", "timestamp(3) without time zone", "datetime2(3)"},
      {"Postgres", "MsSql", "date", "date"},
      {"Sqlite", "MsSql", "datetime", "datetime"},
      {"MsSql", "DB2", "datetime", "timestamp"},
      {"Postgres", "DB2", "time without time zone", "time"},
      // text lengths are kept; Unicode sources go to national types
      {"Postgres", "MsSql", "character varying(100)", "nvarchar(100)"},
      {"Postgres", "MsSql", "character varying", "nvarchar(255)"},
      {"Postgres", "MsSql", "character(5)", "nchar(5)"},
      {"Postgres", "DB2", "varchar(20000)", "dbclob"},
      {"Postgres", "Sqlite", "varchar(40)", "nvarchar(40)"},
      {"MsSql", "Postgres", "nvarchar(50)", "varchar(50)"},
      {"MsSql", "DB2", "nvarchar(50)", "vargraphic(50)"},
      {"MsSql", "DB2", "varchar(40000)", "clob"},
      {"MsSql", "Sqlite", "char(3)", "char(3)"},
      {"DB2", "Postgres", "vargraphic(70)", "varchar(70)"},
      {"DB2", "Postgres", "character", "char(255)"},
      {"Sqlite", "DB2", "varchar(300)", "vargraphic(300)"},
      // binary stays binary
      {"MsSql", "Postgres", "varbinary(50)", "bytea"},
      {"MsSql", "Postgres", "binary(16)", "bytea"},
      {"MsSql", "DB2", "varbinary(50)", "varbinary(50)"},
      {"Postgres", "MsSql", "bytea", "varbinary(MAX)"},
      {"Postgres", "Sqlite", "bytea", "blob"},
      {"Sqlite", "MsSql", "blob", "varbinary(MAX)"},
      {"DB2", "Postgres", "blob", "bytea"},
      // large objects become the target's large types
      {"MsSql", "Postgres", "varchar(MAX)", "text"},
      {"MsSql", "DB2", "nvarchar(MAX)", "dbclob"},
      {"MsSql", "DB2", "varbinary(MAX)", "blob"},
      {"MsSql", "Sqlite", "ntext", "text"},
      {"Postgres", "MsSql", "text", "nvarchar(MAX)"},
      {"Postgres", "DB2", "text", "dbclob"},
      {"Sqlite", "MsSql", "text", "nvarchar(MAX)"},
      {"DB2", "Postgres", "clob", "text"},
      {"DB2", "Sqlite", "dbclob", "text"},
      // the rest
      {"MsSql", "Postgres", "bit", "boolean"},
      {"Postgres", "MsSql", "boolean", "bit"},
      {"Postgres", "DB2", "bool", "smallint"},
      {"Postgres", "MsSql", "uuid", "uniqueidentifier"},
      {"MsSql", "Postgres", "uniqueidentifier", "uuid"},
      {"Postgres", "MsSql", "jsonb", "nvarchar(MAX)"},
      {"Postgres", "MsSql", "xml", "xml"},
      {"Postgres", "MsSql", "point", "varchar(255)"},
      {"Sqlite", "Postgres", "", "varchar"},
  };
  // Both kind names are printed, because the same source text appears under several pairs with
  // different expected results.
  for (const auto& c : cases) EXPECT_EQ(Convert(c), c.expected) << c.from << " " << c.source << " -> " << c.to;
}

TEST(DBFieldTypeMap, SelectionRules) {
  TDBFieldTypeMap map;
  // With no kinds selected, the conversion gives an empty text instead of throwing.
  EXPECT_EQ(map.ConvertType("int"), "");  // nothing selected
  map.SetSourceDBType("DB2");
  map.SetTargetDBType("PostgreSQL");
  // An unknown target name is ignored, and the earlier selection stays in force.
  map.SetTargetDBType("Oracle");  // unknown: keeps PostgreSQL
  // The alias "PostgreSQL" is stored under its kind name "Postgres".
  EXPECT_EQ(map.TargetKind(), "Postgres");
  // The DB2 integer reaches the Postgres target unchanged.
  EXPECT_EQ(map.ConvertType("integer"), "integer");

  TDBFieldTypeMap same;
  same.SetSourceDBType("Postgres");
  same.SetTargetDBType("Postgres");
  TNameTypeList in = {{"A", "numeric(50,2)"}};
  // Postgres to Postgres leaves numeric(50,2) alone, although toward DB2 the same type becomes
  // varchar(52).
  EXPECT_EQ(same.ConvertTypes(in), in);  // the same kind keeps its types
}

// Platform field type names are mapped per target kind. On MsSql, types with no column of their
// own, such as ftFMTBcd, ftBCD and ftCursor, fall back to varchar(255). A boolean becomes bit,
// boolean or smallint depending on the kind.
TEST(PlatformFieldTypeMap, PerKind) {
  struct Case {
    const char* kind;
    const char* type;
    const char* expected;
  } cases[] = {
      {"MsSql", "ftString", "varchar(255)"},
      {"MsSql", "ftWideString", "nvarchar(255)"},
      {"MsSql", "ftLargeint", "bigint"},
      {"MsSql", "ftInteger", "int"},
      {"MsSql", "ftSmallint", "smallint"},
      {"MsSql", "ftBoolean", "bit"},
      {"MsSql", "ftFMTBcd", "varchar(255)"},
      {"MsSql", "ftBCD", "varchar(255)"},
      {"MsSql", "ftGuid", "uniqueidentifier"},
      {"MsSql", "ftTimeStamp", "datetime2"},
      {"MsSql", "ftDate", "date"},
      {"MsSql", "ftMemo", "varchar(MAX)"},
      {"MsSql", "ftWideMemo", "nvarchar(MAX)"},
      {"MsSql", "ftBytes", "varbinary(MAX)"},
      {"MsSql", "ftVarBytes", "varbinary(MAX)"},
      {"MsSql", "ftCursor", "varchar(255)"},
      {"Postgres", "ftLargeint", "bigint"},
      {"Postgres", "ftBlob", "bytea"},
      {"Postgres", "ftWideMemo", "text"},
      {"Postgres", "ftFloat", "double precision"},
      {"Postgres", "ftTimeStampOffset", "timestamptz"},
      {"Postgres", "ftBoolean", "boolean"},
      {"Sqlite", "ftInteger", "integer"},
      {"Sqlite", "ftBlob", "blob"},
      {"DB2", "ftWideString", "vargraphic(255)"},
      {"DB2", "ftMemo", "clob"},
      {"DB2", "ftDateTime", "timestamp"},
      {"DB2", "ftBoolean", "smallint"},
  };
  for (const auto& c : cases) {
    // A new map per row keeps the target of one row from leaking into the next.
    TPlatformFieldTypeMap map;
    map.SetTargetDBType(c.kind);
    EXPECT_EQ(map.MapFieldType(c.type), c.expected) << c.kind << " " << c.type;
  }
  TPlatformFieldTypeMap old;
  old.SetTargetDBType("SQL Server");
  // This map takes the major version as a number, not as a text to read. With 9, ftTimeStamp falls
  // back to datetime as in the DB2 conversion above.
  old.SetSqlServerVersion(9);
  EXPECT_EQ(old.MapFieldType("ftTimeStamp"), "datetime");
  // A map with no target selected gives an empty text.
  EXPECT_EQ(TPlatformFieldTypeMap().MapFieldType("ftString"), "");
}

TEST(PlatformFieldTypeMap, DefaultFieldTypeReplacesString) {
  // The static default replaces only the ftString column; ftWideString keeps its own
  // nvarchar(255).
  TDBImportSettings::SetDefaultFieldType("nvarchar(100)");
  TPlatformFieldTypeMap map;
  map.SetTargetDBType("MsSql");
  EXPECT_EQ(map.MapFieldType("ftString"), "nvarchar(100)");
  EXPECT_EQ(map.MapFieldType("ftWideString"), "nvarchar(255)");
  TDBImportSettings::SetDefaultFieldType("");
  // The same map object sees the cleared setting. The default is therefore read on each
  // MapFieldType call, not copied when the map is built. Clearing it at the end also leaves later
  // tests with varchar(255).
  EXPECT_EQ(map.MapFieldType("ftString"), "varchar(255)");
}

}  // namespace
}  // namespace velmora
