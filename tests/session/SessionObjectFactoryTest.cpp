/*
 * Checks how the session object factory picks classes: which option models each conversion type
 * gets, and how it refuses unsupported types, unknown kinds and roles, unregistered classes and
 * registered classes of the wrong kind. Each refusal is checked by its message. The last test
 * covers file settings, extension lookup and wizard dialog classes per type. Message runs a call
 * and returns its exception text, or "(no error)", so errors can be compared as strings.
 */
#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "base/Exception.h"
#include "session/models/QuerySourceOptions.h"
#include "session/models/TableDestOptions.h"
#include "session/models/TableSourceOptions.h"

namespace velmora {
namespace {

class SessionObjectFactoryTest : public test::SessionTest {};

// Catches only std::exception. A call that does not throw gives "(no error)", which never equals
// an expected message.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// Each type lists its expected source-set, source, destination-set, destination and item-map class
// names and its set type. Every session has six models.
TEST_F(SessionObjectFactoryTest, EachConversionTypeGetsItsSetLevelModels) {
  struct Case {
    const char* type;
    const char* sourceSet;
    const char* source;
    const char* destSet;
    const char* dest;
    const char* itemMap;
    const char* setType;
  } cases[] = {
      {"TableToTable", "T1ItemSourceSetOptions", "TTableSourceOptions", "T1ItemDestSetOptions", "TTableDestOptions",
       "T1To1ItemMapOptions", "SetType1To1"},
      {"QueryToTable", "T1ItemSourceSetOptions", "TQuerySourceOptions", "T1ItemDestSetOptions", "TTableDestOptions",
       "T1To1ItemMapOptions", "SetType1To1"},
      {"TableSetToTable", "TNItemSourceSetOptions", "TTableSourceOptions", "T1ItemDestSetOptions", "TTableDestOptions",
       "TNTo1ItemMapOptions", "SetTypeNTo1"},
      {"TableSetToTableSet", "TNItemSourceSetOptions", "TTableSourceOptions", "TNItemDestSetOptions",
       "TTableDestOptions", "TNToNItemMapOptions", "SetTypeNToN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto s = NewSession(c.type);
    EXPECT_EQ(s->SourceSetOptions().ClassName(), c.sourceSet);
    EXPECT_EQ(s->SourceSetOptions().Source().ClassName(), c.source);
    EXPECT_EQ(s->SourceSetOptions().Source().SetType, c.setType);
    EXPECT_EQ(s->DestSetOptions().ClassName(), c.destSet);
    EXPECT_EQ(s->DestSetOptions().Dest().ClassName(), c.dest);
    EXPECT_EQ(s->ItemMapOptions().ClassName(), c.itemMap);
    EXPECT_EQ(s->Models().size(), 6u);
  }
  // For TableSetToTable, the item-map UI package is the null package, and the source-set
  // controller carries item type "Table" and set type "SetTypeNTo1".
  auto nTo1 = TConvertTypeOptions::FromConvertType("TableSetToTable");
  EXPECT_EQ(Factory.SetLevelClass("NewItemMapUIPackage", *nTo1).ClassName, "TNullItemMapUIPackage");
  EXPECT_EQ(Factory.SetLevelClass("NewExecuteUIPackage", *nTo1).ClassName, "TNItemConvertExecuteUIPackage");
  auto src = Factory.SetLevelClass("NewSourceSetController", *nTo1);
  EXPECT_EQ(src.ClassName, "TNItemSourceSetController");
  EXPECT_EQ(src.ItemType, "Table");
  EXPECT_EQ(src.SetType, "SetTypeNTo1");
}

// For TableToTableSet, each New call throws with its method name and Describe().
// NewItemMapController gives an empty class name instead of throwing.
TEST_F(SessionObjectFactoryTest, AnUnsupportedTypeIsRefusedWithItsDescription) {
  auto bad = TConvertTypeOptions::FromConvertType("TableToTableSet");
  const std::string describe = bad->Describe();
  EXPECT_EQ(Message([&] { Factory.NewSourceSetOptions(*bad); }),
            "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: " + describe);
  EXPECT_EQ(Message([&] { Factory.NewDestSetOptions(*bad); }),
            "TConvertSessionObjectFactory.NewDestSetOptions Error ConvertTypeOptions: " + describe);
  EXPECT_EQ(Message([&] { Factory.NewItemMapOptions(*bad); }),
            "TConvertSessionObjectFactory.NewItemMapOptions Error ConvertTypeOptions: " + describe);
  EXPECT_EQ(Message([&] { Factory.SetLevelClass("NewExecuteController", *bad); }),
            "TConvertSessionObjectFactory.NewExcuteController Error ConvertTypeOptions: " + describe);
  EXPECT_EQ(Factory.SetLevelClass("NewItemMapController", *bad).ClassName, "");
  // NewSession fails with the NewSourceSetOptions message, so the source set is the first model it
  // builds.
  EXPECT_EQ(Message([&] { Factory.NewSession(std::move(bad)); }),
            "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: " + describe);
}

// Lookups give short class names. QualifiedName turns "TableSourceOptions" into
// "UTableSourceOptions.TTableSourceOptions". Source types Txt and Csv have no SourceOptions entry,
// and that is reported as an empty result.
TEST_F(SessionObjectFactoryTest, ItemClassesComeFromTheTablesThroughTheRegistry) {
  EXPECT_EQ(Factory.GetSourceTypeClass("Table", "SourceOptions"), "TableSourceOptions");
  EXPECT_EQ(Factory.GetSourceTypeClass("Table", "SourceUIPackage"), "ShowDataSourceUIPackage");
  EXPECT_EQ(TConvertSessionObjectFactory::QualifiedName("TableSourceOptions"),
            "UTableSourceOptions.TTableSourceOptions");
  EXPECT_EQ(Factory.NewSourceOptions("Query")->ClassName(), "TQuerySourceOptions");
  EXPECT_EQ(
      Message([&] { Factory.NewSourceOptions("Txt"); }),
      "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: Txt/SourceOptions");
  EXPECT_EQ(
      Message([&] { Factory.NewSourceOptions("Csv"); }),
      "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: Csv/SourceOptions");
  EXPECT_EQ(
      Message([&] { Factory.GetDestTypeClass("Table", "NoSuchRole"); }),
      "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error DestType/ClassType: Table/NoSuchRole");
  // A window class the GUI has not registered yet.
  EXPECT_EQ(Message([&] { Factory.NewSourceObject("Table", "SourceController"); }),
            "Can not find class type: UShowDataSourceController.TShowDataSourceController");
  // A registered class of the wrong kind.
  Factory.RegisterDestClass("DestOptions", "Odd", "SchemaContainOptions");
  // "Odd" is registered with SchemaContainOptions, a class that is not destination options, so
  // creating it fails in the cast.
  EXPECT_NE(Message([&] { Factory.NewDestOptions("Odd"); }).find("Cast Error"), std::string::npos);
  EXPECT_EQ(Message([&] { Factory.NewItemMapSourceColumnOptions("Table"); }),
            "TDBTransferSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: Table");
}

// TableSetToTable has its own recent-list key and file filter, and an unknown type gives an empty
// extension. TypeOfExtension takes the leading dot and matches case-sensitively.
TEST_F(SessionObjectFactoryTest, FilingSettingsAndDialogs) {
  auto setting = Factory.GetFileSetting("TableSetToTable");
  EXPECT_EQ(setting.RecentListKey, "SimilarTablesSessions");
  EXPECT_EQ(setting.FileFilter, "Similar Tables To 1 Table Import Session(*.uls)|*.uls");
  EXPECT_EQ(Factory.GetFileSetting("Other").DefaultExt, "");
  EXPECT_EQ(Factory.TypeOfExtension(".ula"), "TableSetToTableSet");
  EXPECT_EQ(Factory.TypeOfExtension(".ULA"), "");
  EXPECT_EQ(Factory.WizardDialogClass("Query", "Source"), "TOpenQueryDlg");
  EXPECT_EQ(Factory.WizardDialogClass("TableSet", "Convert"), "TOutputAllDlg");
  EXPECT_EQ(Factory.WizardDialogClass("Query", "Summary"), "TSimpleSummaryDlg");
  // Query has no "Dest" wizard dialog, so the lookup throws naming both keys.
  EXPECT_EQ(Message([&] { Factory.WizardDialogClass("Query", "Dest"); }), "Error ItemType/DlgType: Query/Dest");
  EXPECT_FALSE(Factory.ShowNullIfColumn());
}

}  // namespace
}  // namespace velmora
