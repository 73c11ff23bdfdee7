// The wizard's grid logic and framework without databases: automatic column
// mapping and the checks of the column map, the item map's destinations,
// the suspend guard, control look-up and the controller contract.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "base/Exception.h"
#include "wizard/DataConvertController.h"
#include "wizard/controllers/FieldMapController.h"
#include "wizard/models/FieldMapModel.h"
#include "wizard/models/ItemMapModel.h"

namespace velmora {
namespace {

using Names = std::vector<std::string>;

// Gathers each row's Target in row order, so one comparison checks a whole mapping; a row left
// unmapped contributes an empty string.
Names Targets(const TFieldMapper& m) {
  Names out;
  for (const auto& r : m.Rows) out.push_back(r.Target);
  return out;
}

// One automatic-mapping case. positionOnlyWhenNoneByName selects the item-map rule, where rows are
// filled by position only if no source matched a target by name.
struct MapCase {
  const char* name;
  Names sources, targets;
  bool positionOnlyWhenNoneByName;
  Names expected;
};

TEST(WizardFieldMap, AutomaticMappingCases) {
  const MapCase cases[] = {
      {"dotted name to underscore, case ignored", {"ORDER.ID", "CUSTOMER"}, {"ORDER_ID", "customer", "extra"}, false,
       {"ORDER_ID", "customer"}},
      {"entirely different names by position", {"a", "b", "c"}, {"x", "y", "z"}, false, {"x", "y", "z"}},
      {"counts differ: no position", {"a", "b"}, {"x", "y", "z"}, false, {"", ""}},
      {"column map: position fills the unmatched row", {"id", "b", "c"}, {"ID", "y", "z"}, false, {"ID", "y", "z"}},
      // The item map keeps positions only when no column matched by name.
      {"item map: a name match drops positions", {"id", "b", "c"}, {"c", "y", "ID"}, true, {"ID", "", "c"}},
      {"item map: no name match keeps positions", {"a", "b"}, {"x", "y"}, true, {"x", "y"}},
  };
  // Trace of "item map: a name match drops positions": "id" matches "ID" with case ignored and "c"
  // matches "c", so "b" stays empty instead of taking "y".
  for (const MapCase& c : cases) {
    TFieldMapper m = AutoMapColumns(c.sources, c.targets, {}, nullptr, nullptr, c.positionOnlyWhenNoneByName);
    EXPECT_EQ(Targets(m), c.expected) << c.name;
  }
}

TEST(WizardFieldMap, GridEditsAndChecks) {
  TFieldMapModel grid;
  // A and B match by name. C has no name match and takes K by position, as in the "column map"
  // case, so the check at the next assertion finds nothing wrong.
  grid.SetMapper(AutoMapColumns({"A", "B", "C"}, {"A", "B", "K"}, {}, nullptr, nullptr, false));
  int proposed = 0;
  // Counts its calls and proposes a format only for row 0 mapped to B. This shows that a target
  // edit asks once for the edited row and stores the answer in that row's Format.
  grid.Proposer = [&](int row, const std::string& target) {
    ++proposed;
    return target == "B" && row == 0 ? std::string("yyyy-mm-dd") : std::string();
  };
  EXPECT_EQ(grid.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Table Field");
  EXPECT_FALSE(grid.Mapper().Check(true));
  // A person maps row 1 onto B as well: refused with both row numbers.
  ASSERT_TRUE(grid.setData(grid.index(0, TFieldMapModel::colTarget), "B", Qt::EditRole));
  EXPECT_EQ(proposed, 1);
  EXPECT_EQ(grid.Mapper().Rows[0].Format, "yyyy-mm-dd");
  auto problem = grid.Mapper().Check(true);
  ASSERT_TRUE(problem);
  // Messages number rows from 1 while Row is the 0-based index: index 1 is "field #2", and it
  // clashes with row index 0, "field #1".
  EXPECT_EQ(problem->Message, "field #2 should not same as field #1 please change it.");
  EXPECT_EQ(problem->Row, 1);
  // Unticking row 2 leaves an update key no row maps.
  ASSERT_TRUE(grid.setData(grid.index(1, TFieldMapModel::colInclude), Qt::Unchecked, Qt::CheckStateRole));
  problem = grid.Mapper().Check(true, "A");
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->Message, "Please check Update Key: A");
  grid.SetAll(false);
  EXPECT_EQ(grid.Mapper().Check(true)->Message, "please select table fields.");
  grid.SetAll(true);
  // Only the third row lacks a target here, so the message names it "#3".
  grid.SetTarget(2, "");
  EXPECT_EQ(grid.Mapper().Check(true)->Message, "please config field #3");
}

TEST(WizardItemMap, DestinationsAndStoredPairs) {
  TItemMapModel grid;
  // "new one" reaches "new_one" only through the passed function, which turns blanks into
  // underscores.
  grid.SetSources({"orders", "customers.csv", "new one"});
  grid.SetDestTables({"ORDERS", "customers", "new_one"});
  grid.AutoDestinations([](const std::string& n) {
    std::string out = n;
    for (char& c : out) c = c == ' ' ? '_' : c;
    return out;
  });
  ASSERT_EQ(grid.Rows().size(), 3u);
  EXPECT_EQ(grid.Rows()[0].Dest, "ORDERS");
  EXPECT_EQ(grid.Rows()[1].Dest, "customers");
  EXPECT_EQ(grid.Rows()[2].Dest, "new_one");
  grid.SetDestTables({"ORDERS"});
  // With only ORDERS left and no function, "customers.csv" finds no table, so it gets kToBeCreated
  // and has no existing destination.
  grid.AutoDestinations({});
  EXPECT_EQ(grid.Rows()[1].Dest, kToBeCreated);
  EXPECT_TRUE(grid.ExistingDest(1).empty());
  // Stored pairs: a stored "To Be Created" whose table now exists takes it;
  // a destination that is gone shows "To Be Created"; unlisted rows untick.
  grid.LoadItems({{true, "orders", kToBeCreated}, {false, "customers.csv", "gone"}});
  EXPECT_EQ(grid.Items(), (std::vector<TItemMapItem>{{true, "orders", "ORDERS"},
                                                     {false, "customers.csv", kToBeCreated},
                                                     {false, "new one", kToBeCreated}}));
  EXPECT_FALSE(grid.Check());
  grid.SetAll(false);
  EXPECT_EQ(grid.Check()->Message, "please select tables");
  grid.SetAll(true);
  grid.SetDest(2, "");
  EXPECT_EQ(grid.Check()->Message, "please config dest table #3");
  // Records the table a row's creation made; from then on ExistingDest returns it.
  grid.SetCreatedDest(1, "customers_csv");
  EXPECT_EQ(grid.ExistingDest(1), "customers_csv");
}

// A controller over one edit: loading happens with events suspended.
class TEditController : public TDataConvertController {
 public:
  QLineEdit* Edit = nullptr;
  std::string Value;
  int Saves = 0;
  // Find throws when the control is missing. Watch registers the edit's change event, which shows
  // up as "edtValue.OnChange".
  void CreateView() override {
    Edit = TUIPackage::Find<QLineEdit>(Package_->Owner(), "edtValue");
    MakeView().Watch(Edit);
  }
  void LoadSessionOptions() override {
    // The scoped guard keeps setText from raising OnChanged while loading, so LoadAll below counts
    // no change.
    TSuspendEvents quiet(*View_);
    Edit->setText(QString::fromStdString(Value));
  }
  void SaveSessionOptions() override {
    ++Saves;
    Value = Edit->text().toStdString();
  }
};

// It adds a sub-controller but does not override InitUIForSubControllers, so InitUI throws and
// names the class.
class TParentController : public TDataConvertController {
 public:
  TEditController Child;
  TParentController() { AddSubController(&Child); }
};

TEST(WizardFramework, LoadingRaisesNoChangeAndLookUpsFailByName) {
  QWidget page;
  page.setObjectName("SomeDlg");
  auto* edit = new QLineEdit(&page);
  edit->setObjectName("edtValue");
  TPageUIPackage package(&page);
  TEditController c;
  int changes = 0;
  c.OnChanged = [&](QObject*) { ++changes; };
  ASSERT_TRUE(c.InitUI(&package));
  EXPECT_EQ(c.View()->RegisteredEvents(), (std::vector<std::string>{"edtValue.OnChange"}));
  c.Value = "loaded";
  c.LoadAll();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(c.Saves, 0);
  // One typed change raises OnChanged once and leaves the typed text in Value.
  edit->setText("typed");  // as a person types
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(c.Value, "typed");

  try {
    // The message names both the control and the owner's objectName. Passing false instead returns
    // nullptr.
    TUIPackage::Find<QComboBox>(&page, "cbbMissing");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Can not find 'cbbMissing' in 'SomeDlg'");
  }
  EXPECT_EQ(TUIPackage::Find<QComboBox>(&page, "cbbMissing", false), nullptr);
  TParentController parent;
  try {
    parent.InitUI(&package);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Should inherited InitUIForSubControllers for TParentController");
  }
}

}  // namespace
}  // namespace velmora
