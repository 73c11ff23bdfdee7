#pragma once
//! Makes every object whose class depends on the kind of conversion, so that
//! the wizard, the session and the command line never name concrete classes.
//!
//! Set-level models follow from the conversion type (one-to-one, N-to-one,
//! N-to-N); item-level models are looked up in registration tables that map
//! an item type ("Table", "Query") and a role ("SourceOptions", ...) to a
//! class name N, created through the class registry as "U" + N + ".T" + N.
//! The window's classes (UI packages, controllers, dialogs) are named by the
//! same tables and rules; the GUI registers and creates them, so the factory
//! works without them.
//!
//! Construct a concrete factory (TDBTransferSessionObjectFactory); it fills
//! its tables in its constructor. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "session/ConvertSession.h"
#include "session/SessionFileSetting.h"
#include "session/SessionObjectFactory.h"
#include "session/models/DestSetContainOptions.h"
#include "session/models/ItemMapColumnOptions.h"
#include "session/models/SourceSetChoiceOptions.h"

namespace velmora {

class TConvertSessionObjectFactory : public TSessionObjectFactory {
 public:
  using TTypeClassList = std::vector<std::pair<std::string, std::string>>;  // item type -> class name

  std::vector<std::pair<std::string, std::string>> ExtensionTypes;  // ".uld" -> "TableToTable"
  std::map<std::string, TSessionFileSetting> FileSettings;          // conversion type -> setting
  std::map<std::string, std::string> FormClasses;                   // empty in this system
  std::map<std::string, TTypeClassList> SourceClasses;              // role -> list
  std::map<std::string, TTypeClassList> DestClasses;                // role -> list

  bool IsSessionFile(const std::string& path) const override;
  //! The type from the file's main section, else from its extension
  //! (CompleteSessionType, whose EInputError it throws); then NewSession and
  //! the session's LoadFromFile.
  std::unique_ptr<TConvertSession> LoadSession(const std::string& path) const override;
  //! A session of the type (taken over): set-level models by the type's
  //! rule, item-level models from the tables. Throws Exception with the rule's
  //! error text for an unsupported type.
  std::unique_ptr<TConvertSession> NewSession(std::unique_ptr<TConvertTypeOptions> type) const;

  //! Completes and checks the conversion type read from `section` of the
  //! session file `path` (section empty: the file has no main section): a
  //! missing ConvertType is made of the two parts, missing parts come from
  //! ConvertType, and a file that names none of the three takes the type of
  //! its extension. Throws EInputError naming the file, section and key when
  //! the keys disagree with each other or with the extension, or make no
  //! conversion type this program has sessions of: models made for such a
  //! type would not be the ones the file describes.
  void CompleteSessionType(TConvertTypeOptions& type, const std::string& path, const std::string& section) const;

  //! The registered setting of a conversion type, or an empty one.
  TSessionFileSetting GetFileSetting(const std::string& convertType) const;
  //! The conversion type of an extension (with point, exact case), or empty.
  std::string TypeOfExtension(const std::string& extension) const;

  //! Registers (or replaces) the class of an item type for a role.
  void RegisterSourceClass(const std::string& role, const std::string& type, const std::string& className);
  void RegisterDestClass(const std::string& role, const std::string& type, const std::string& className);
  //! The class name for the item type and role ("Csv"/"Tsv" look up "Txt").
  //! Throws Exception "TConvertSessionObjectFactory.GetSourceTypeClass
  //! TryGetValue False Error SourceType/ClassType: <type>/<role>" for an
  //! unknown role and "... Result Empty Error ..." for an unknown type.
  std::string GetSourceTypeClass(const std::string& type, const std::string& role) const;
  std::string GetDestTypeClass(const std::string& type, const std::string& role) const;
  //! "U" + N + ".T" + N.
  static std::string QualifiedName(const std::string& className) { return "U" + className + ".T" + className; }

  //! Item-level models, created through the class registry; a registered
  //! class of the wrong kind throws the registry's cast error.
  std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& type) const;
  std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const std::string& type) const;
  std::unique_ptr<TDestOptions> NewDestOptions(const std::string& type) const;
  std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(const std::string& type) const;
  //! Any item-level object of a role (for the window's classes), untyped.
  std::unique_ptr<TObject> NewSourceObject(const std::string& type, const std::string& role) const;
  std::unique_ptr<TObject> NewDestObject(const std::string& type, const std::string& role) const;

  //! Set-level models by the type's rule; an unsupported type throws
  //! "TConvertSessionObjectFactory.New<...> Error ConvertTypeOptions: " + Describe.
  std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& type) const;
  std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& type) const;
  std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& type) const;

  //! A window class chosen by a set-level rule: its name and the arguments
  //! it is built with (item type, set type), for the GUI to create.
  struct TSetLevelClass {
    std::string ClassName;
    std::string ItemType;  // empty when the class takes no item type
    std::string SetType;   // "SetTypeNTo1"/"SetTypeNToN" or empty
  };
  //! operation is one of "NewSourceSetController", "NewDestSetController",
  //! "NewSourceAreaUIPackage", "NewDestAreaUIPackage", "NewExecuteUIPackage",
  //! "NewExecuteController", "NewItemMapUIPackage", "NewItemMapController",
  //! "NewConvertUIPackage". Throws the operation's error text for an
  //! unsupported type; "NewItemMapController" then gives an empty class name.
  TSetLevelClass SetLevelClass(const std::string& operation, const TConvertTypeOptions& type) const;
  //! The form class of a wizard dialog ("Summary" and "Convert" here;
  //! concrete factories add theirs first); throws
  //! "Error ItemType/DlgType: <item>/<dlg>" when none matches.
  virtual std::string WizardDialogClass(const std::string& itemType, const std::string& dialogType) const;
  //! "TGridPreviewUIPackage" for "Table", else "TPartUIPackage".
  static std::string PreviewUIPackageClass(const std::string& destType);
  //! "TGridPreviewController" for "Table", else "TNullPreviewController".
  static std::string PreviewControllerClass(const std::string& destType);
  //! "TPartUIPackage" for "TableSet", else "TFieldMapUIPackage".
  static std::string FieldMapUIPackageClass(const std::string& destType);
  //! "TTableFieldMapController" for "Table", "TNullFieldMapController" for
  //! "TableSet"; other types throw "TConvertSessionObjectFactory.NewFieldMapController
  //! Error ConvertTypeOptions: " + Describe.
  virtual std::string FieldMapControllerClass(const TConvertTypeOptions& type) const;

  virtual std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(const std::string& type) const = 0;
  virtual std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(const std::string& type) const = 0;
  //! Class names of the item-map column controllers (created by the GUI).
  virtual std::string ItemMapSourceColumnControllerClass(const std::string& type) const = 0;
  virtual std::string ItemMapDestColumnControllerClass(const std::string& type) const = 0;
  virtual std::string ItemMapFieldsConfigColumnControllerClass(const std::string& type) const = 0;
  //! Whether the field-map grid shows its "NULLIF" column.
  virtual bool ShowNullIfColumn() const { return true; }

 protected:
  //! Fills the tables through the Register* operations; called by the
  //! concrete factory's constructor.
  void Initialize();
  virtual void RegisterExtensions() = 0;
  virtual void RegisterFileSettings() = 0;
  virtual void RegisterForms() = 0;
  virtual void RegisterClasses() = 0;

 private:
  //! " (TableToTable, ... or ...)": the registered types, for messages.
  std::string KnownTypes() const;
  static std::string LookUp(const std::map<std::string, TTypeClassList>& table, const std::string& type,
                            const std::string& role, const char* op, const char* kind);
  [[noreturn]] static void ThrowTypeError(const char* op, const TConvertTypeOptions& type);
};

}  // namespace velmora
