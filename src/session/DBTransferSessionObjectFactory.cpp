/*
 * Fills the base factory's registration tables for database-to-database conversions and answers
 * its per-type questions. The constructor runs the base's Initialize. The Register overrides tie
 * session file extensions to four conversion types, give each type its file settings, and name the
 * UI package, options and controller classes of each source and destination kind. The item-map
 * methods accept only "TableSet" and throw for any other type. WizardDialogClass answers five
 * dialog pairs itself and leaves the rest to the base class.
 */
#include "session/DBTransferSessionObjectFactory.h"

#include "base/Exception.h"

namespace velmora {

TDBTransferSessionObjectFactory::TDBTransferSessionObjectFactory() { Initialize(); }

void TDBTransferSessionObjectFactory::RegisterExtensions() {
  // Keys keep their leading dot. .uld and .ulq lead to a single table or a query; .uls and .ula
  // both start from a set of tables.
  ExtensionTypes = {
      {".uld", "TableToTable"}, {".ulq", "QueryToTable"}, {".uls", "TableSetToTable"}, {".ula", "TableSetToTableSet"}};
}

void TDBTransferSessionObjectFactory::RegisterFileSettings() {
  // Each entry holds four texts: a name per type, a file-dialog filter of description and pattern
  // joined by "|", the extension without its dot, and "Load".
  FileSettings["TableToTable"] = {"TableSessions", "Import From Table Session(*.uld)|*.uld", "uld", "Load"};
  FileSettings["QueryToTable"] = {"QuerySessions", "Import From Query Session(*.ulq)|*.ulq", "ulq", "Load"};
  FileSettings["TableSetToTableSet"] = {"AllSessions", "Batch Table Import Session(*.ula)|*.ula", "ula", "Load"};
  FileSettings["TableSetToTable"] = {"SimilarTablesSessions", "Similar Tables To 1 Table Import Session(*.uls)|*.uls",
                                     "uls", "Load"};
}

void TDBTransferSessionObjectFactory::RegisterClasses() {
  // One source kind and the class names of its UI package, options and controller.
  struct Row {
    const char *type, *package, *options, *controller;
  };
  static const Row kSource[] = {
      {"Table_Origin", "TableSourceUIPackage", "TableSourceOptions", "TableSourceController"},
      {"Query_Origin", "QuerySourceUIPackage", "QuerySourceOptions", "QuerySourceController"},
      {"Table", "ShowDataSourceUIPackage", "TableSourceOptions", "ShowDataSourceController"},
      {"Query", "ShowDataSourceUIPackage", "QuerySourceOptions", "ShowDataSourceController"},
  };
  // Each row yields three registrations under its type, twelve in all. "Table" and "Query" share
  // the ShowDataSource package and controller but keep their own options classes, which the
  // "_Origin" types also use.
  for (const Row& r : kSource) {
    RegisterSourceClass("SourceUIPackage", r.type, r.package);
    RegisterSourceClass("SourceOptions", r.type, r.options);
    RegisterSourceClass("SourceController", r.type, r.controller);
  }
  // Set choice is registered only under "Table", with the schema-choice classes.
  RegisterSourceClass("SourceSetChoiceUIPackage", "Table", "SchemaChoiceUIPackage");
  RegisterSourceClass("SourceSetChoiceOptions", "Table", "SchemaChoiceOptions");
  RegisterSourceClass("SourceSetChoiceController", "Table", "SchemaChoiceController");

  // The destination side has the one kind "Table", with single-table classes and schema-contain
  // classes for sets.
  RegisterDestClass("DestUIPackage", "Table", "TableDestUIPackage");
  RegisterDestClass("DestOptions", "Table", "TableDestOptions");
  RegisterDestClass("DestController", "Table", "TableDestController");
  RegisterDestClass("DestSetContainUIPackage", "Table", "SchemaContainUIPackage");
  RegisterDestClass("DestSetContainOptions", "Table", "SchemaContainOptions");
  RegisterDestClass("DestSetContainController", "Table", "SchemaContainController");
}

std::unique_ptr<TItemMapSourceColumnOptions> TDBTransferSessionObjectFactory::NewItemMapSourceColumnOptions(
    const std::string& type) const {
  // Only the table-set type has a column-map model; any other type, an empty one included, throws
  // with the type appended.
  if (type != "TableSet") {
    throw Exception("TDBTransferSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: " + type);
  }
  return std::make_unique<TTableItemMapSourceColumnOptions>();
}

std::unique_ptr<TItemMapDestColumnOptions> TDBTransferSessionObjectFactory::NewItemMapDestColumnOptions(
    const std::string& type) const {
  if (type != "TableSet") {
    throw Exception("TDBTransferSessionObjectFactory.NewItemMapDestColumnOptions Error DestType: " + type);
  }
  return std::make_unique<TTableItemMapDestColumnOptions>();
}

// Returns a class name rather than an object, under the same "TableSet" rule and message form as
// the model factories.
std::string TDBTransferSessionObjectFactory::ItemMapSourceColumnControllerClass(const std::string& type) const {
  if (type != "TableSet") {
    throw Exception("TDBTransferSessionObjectFactory.NewItemMapSourceColumnController Error SourceType: " + type);
  }
  return "TTableItemMapSourceColumnController";
}

std::string TDBTransferSessionObjectFactory::ItemMapDestColumnControllerClass(const std::string& type) const {
  if (type != "TableSet") {
    throw Exception("TDBTransferSessionObjectFactory.NewItemMapDestColumnController Error DestType: " + type);
  }
  return "TTableItemMapDestColumnController";
}

std::string TDBTransferSessionObjectFactory::ItemMapFieldsConfigColumnControllerClass(const std::string& type) const {
  if (type != "TableSet") {
    throw Exception("TDBTransferSessionObjectFactory.NewItemMapFiledsConfigColumnController Error DestType: " + type);
  }
  return "TTableItemMapFiledsConfigColumnController";
}

std::string TDBTransferSessionObjectFactory::WizardDialogClass(const std::string& itemType,
                                                               const std::string& dialogType) const {
  // Pairs are tried in order with exact, case-sensitive comparison: ("Table", "Source") gives
  // TOpenTableDlg, while ("TableSet", "Source") matches none here.
  if (dialogType == "Source" && itemType == "Table") return "TOpenTableDlg";
  if (dialogType == "Source" && itemType == "Query") return "TOpenQueryDlg";
  if (dialogType == "SourceSet" && itemType == "TableSet") return "TSelectSourceDBSchemaDlg";
  if (dialogType == "Dest" && itemType == "Table") return "TSetTableDlg";
  if (dialogType == "DestSet" && itemType == "TableSet") return "TSelectDestDBSchemaDlg";
  // Any unlisted pair, such as ("Query", "Dest"), is answered by the base class.
  return TConvertSessionObjectFactory::WizardDialogClass(itemType, dialogType);
}

}  // namespace velmora
