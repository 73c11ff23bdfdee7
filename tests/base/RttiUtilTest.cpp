/*
 * Tests class lookup by qualified name. QualifiedClassName turns TName into UName.TName, the same
 * form DBKindClassName builds. After the test classes are registered, CreateObjectByName builds an
 * object from the exact, case-sensitive qualified name and checks that it derives from the
 * requested type. An unknown name throws and is also logged at error level. A registered class of
 * the wrong type throws a cast error naming the real type, with no such log line.
 */
#include <gtest/gtest.h>

#include "base/DBKinds.h"
#include "base/Exception.h"
#include "base/Log.h"
#include "base/RttiUtil.h"

namespace velmora {

// Stand-ins of a kind's classes, registered the way each layer registers its own.
class TRegTestHelper : public TObject {};
class TRegTestDB2DBHelper : public TRegTestHelper {};
class TRegTestOther : public TObject {};

namespace {

void RegisterTestClasses() {
  // Registration makes a class findable by its qualified name; TRegTestHelper itself is not
  // registered.
  TRttiUtil::RegisterClass<TRegTestDB2DBHelper>();
  TRttiUtil::RegisterClass<TRegTestOther>();
}

TEST(RttiUtil, QualifiedNamesFollowTheModuleRule) {
  EXPECT_EQ(TRttiUtil::QualifiedClassName("TDB2DBHelper"), "UDB2DBHelper.TDB2DBHelper");
  EXPECT_EQ(TRttiUtil::QualifiedClassName("TMsSqlDBHelper"), DBKindClassName("SQL Server", "DBHelper"));
  EXPECT_EQ(TRegTestOther().ClassName(), "TRegTestOther");
}

TEST(RttiUtil, CreateObjectByName) {
  RegisterTestClasses();
  // Collects error lines from the global logger; it is removed at the end, before it leaves scope.
  TMemoryLogAppender log(llError);
  TLog::Logger().AddAppender(&log);
  struct Case {
    const char* name;
    const char* qualified;
    const char* error;  // nullptr: created
  };
  const Case cases[] = {
      {"found", "URegTestDB2DBHelper.TRegTestDB2DBHelper", nullptr},
      {"misspelt", "URegTestDB2DBHelpr.TRegTestDB2DBHelpr",
       "Can not find class type: URegTestDB2DBHelpr.TRegTestDB2DBHelpr"},
      {"case_differs", "uregtestdb2dbhelper.tregtestdb2dbhelper",
       "Can not find class type: uregtestdb2dbhelper.tregtestdb2dbhelper"},
      {"wrong_class", "URegTestOther.TRegTestOther", "Cast Error: TObject to TRegTestHelper, Real type: TRegTestOther"},
  };
  for (const Case& c : cases) {
    log.Clear();
    if (!c.error) {
      std::unique_ptr<TRegTestHelper> obj = TRttiUtil::CreateObjectByName<TRegTestHelper>(c.qualified);
      ASSERT_TRUE(obj) << c.name;
      EXPECT_EQ(obj->ClassName(), "TRegTestDB2DBHelper");
      continue;
    }
    try {
      TRttiUtil::CreateObjectByName<TRegTestHelper>(c.qualified);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.error) << c.name;
    }
    // A class that is not found is also logged at error level.
    bool notFound = std::string(c.error).rfind("Can not find", 0) == 0;
    // Only the "Can not find" message must appear as an error log line.
    EXPECT_EQ(log.GetText().find(std::string("[error]\t") + c.error) != std::string::npos, notFound) << c.name;
  }
  TLog::Logger().RemoveAppender(&log);
}

}  // namespace
}  // namespace velmora
