/*
 * Implements the conversion session factory. Initialize fills the registration tables through the
 * concrete factory's Register* overrides. LoadSession reads the conversion type from the session
 * file's main section (completed and checked by CompleteSessionType, or set from the file type for
 * older file destinations), then NewSession builds the set-level models. It picks them by whether
 * the type is one-to-one, N-to-one or N-to-N, takes the item-level models from
 * SourceClasses/DestClasses through LookUp and the class registry, and lets the new session read
 * the rest of the file. SetLevelClass and the static *Class helpers only name window classes;
 * creating them is left to the caller.
 */
#include "session/ConvertSessionObjectFactory.h"

#include <filesystem>

#include "base/Exception.h"
#include "base/MyIniFile.h"

namespace velmora {

// Each table is emptied just before its Register* call, so a second Initialize rebuilds the tables
// rather than appending to them; ExtensionTypes is a vector and would otherwise hold every
// extension twice.
void TConvertSessionObjectFactory::Initialize() {
  ExtensionTypes.clear();
  RegisterExtensions();
  FileSettings.clear();
  RegisterFileSettings();
  FormClasses.clear();
  RegisterForms();
  SourceClasses.clear();
  DestClasses.clear();
  RegisterClasses();
}

// extension() keeps the point, so "run.uld" gives ".uld", matched in exact case; a path with no
// extension returns false without a lookup.
bool TConvertSessionObjectFactory::IsSessionFile(const std::string& path) const {
  std::string ext = std::filesystem::path(path).extension().string();
  return !ext.empty() && !TypeOfExtension(ext).empty();
}

// A linear search over the pairs in registration order; if an extension was registered twice, the
// first entry wins.
std::string TConvertSessionObjectFactory::TypeOfExtension(const std::string& extension) const {
  for (const auto& [ext, type] : ExtensionTypes) {
    if (ext == extension) return type;
  }
  return {};
}

// Callers treat an empty SectionName in the returned setting as "no such conversion type".
TSessionFileSetting TConvertSessionObjectFactory::GetFileSetting(const std::string& convertType) const {
  auto it = FileSettings.find(convertType);
  return it == FileSettings.end() ? TSessionFileSetting{} : it->second;
}

// Four cases, by which keys the file names: none (the extension decides), both parts without
// ConvertType (joined as SourceType + "To" + DestType, e.g. "Table" and "Query" give
// "TableToQuery", which must have a file setting), one part only (the extension decides), or
// ConvertType (which must have a file setting). Afterwards ConvertType is always set, and both
// parts are filled or checked against it.
void TConvertSessionObjectFactory::CompleteSessionType(TConvertTypeOptions& type, const std::string& path,
                                                       const std::string& section) const {
  const std::string ext = std::filesystem::path(path).extension().string();
  const std::string extType = TypeOfExtension(ext);
  // Always throws; the message names the key, its value, the section and the file, so a user can
  // find the line to correct.
  auto fail = [&](const char* key, const std::string& value, const std::string& why) {
    throw EInputError("Invalid value \"" + value + "\" of key \"" + key + "\" in section [" + section + "] of file \"" +
                      path + "\": " + why);
  };
  const bool named = !type.ConvertType.empty();
  // With nothing named, an empty section means the file has no main section at all, which is why
  // the message distinguishes that from a section without ConvertType.
  if (!named && type.SourceType.empty() && type.DestType.empty()) {
    if (extType.empty()) {
      throw EInputError("Session file \"" + path + "\" does not say what kind of conversion it holds: " +
                        (section.empty() ? std::string("it has no main section ([Load])")
                                         : "section [" + section + "] has no key \"ConvertType\"") +
                        ", and \"" + ext + "\" is not the extension of a session file");
    }
    type.ConvertType = extType;
  } else if (!named && !type.SourceType.empty() && !type.DestType.empty()) {
    type.ConvertType = type.SourceType + "To" + type.DestType;
    if (GetFileSetting(type.ConvertType).SectionName.empty()) {
      fail("SourceType", type.SourceType,
           "with DestType \"" + type.DestType + "\" it makes no kind of conversion" + KnownTypes());
    }
  } else if (!named) {
    // One part named: the extension gives the type, and the part must fit it.
    const char* key = type.SourceType.empty() ? "DestType" : "SourceType";
    const std::string& value = type.SourceType.empty() ? type.DestType : type.SourceType;
    // The part that was named is not checked here; agree below rejects it if it differs from the
    // part the extension's type gives.
    if (extType.empty()) {
      fail(key, value,
           "the other part of the conversion type is missing, and \"" + ext +
               "\" is not the extension of a session file");
    }
    type.ConvertType = extType;
  } else if (GetFileSetting(type.ConvertType).SectionName.empty()) {
    fail("ConvertType", type.ConvertType, "not a kind of conversion" + KnownTypes());
  }
  // The parts follow from the type; a part the file names must be that one.
  const auto parts = TConvertTypeOptions::FromConvertType(type.ConvertType);
  // The message says where the expected part came from: the ConvertType key, or the extension
  // together with the type it gave.
  const std::string whence =
      named ? "ConvertType \"" + type.ConvertType + "\"" : "the extension \"" + ext + "\" (" + type.ConvertType + ")";
  // Fills a missing part from the type and rejects a differing one, so a file naming only
  // SourceType cannot silently get models for another source than the extension's type has.
  auto agree = [&](const char* key, std::string& part, const std::string& expected) {
    if (part.empty()) {
      part = expected;
    } else if (part != expected) {
      fail(key, part, "does not agree with " + whence + ", which makes it \"" + expected + "\"");
    }
  };
  agree("SourceType", type.SourceType, parts->SourceType);
  agree("DestType", type.DestType, parts->DestType);
}

// Example: types A, B, C give " (A, B or C)"; a single type gives " (A)", because the i == 0 test
// comes first; an empty table gives "", so messages end without parentheses.
std::string TConvertSessionObjectFactory::KnownTypes() const {
  std::string list;
  for (std::size_t i = 0; i < ExtensionTypes.size(); ++i) {
    list += (i == 0 ? " (" : i + 1 == ExtensionTypes.size() ? " or " : ", ") + ExtensionTypes[i].second;
  }
  return list.empty() ? list : list + ")";
}

// The type is read and completed before the session exists, because NewSession chooses the model
// classes from it; the session then reads the full file into those models.
std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::LoadSession(const std::string& path) const {
  std::error_code ec;
  // The error_code overload does not throw; a missing path, a directory or a failed status check
  // all give the same EInputError.
  if (!std::filesystem::is_regular_file(path, ec)) throw EInputError("Session file \"" + path + "\" does not exist");
  // The type is read from the main section the models are read from (the
  // session's LoadFromFile), so that the models made for it are the ones
  // the file describes.
  TMyIniFile file(path);
  const std::string section = TConvertTypeOptions::MainSectionOf(file);
  auto type = std::make_unique<TConvertTypeOptions>();
  // With no main section the type stays empty, and CompleteSessionType falls back to the
  // extension.
  if (!section.empty()) type->LoadFromFile(file, section);
  // Older file destinations skip CompleteSessionType: DestType comes from [Unload] DestType,
  // falling back to [Unload] FileType; "CSV" becomes "Txt", and a file set adds "Set" (FileType
  // "CSV" with SelectFileSet gives "TxtSet"). ConvertType and SourceType stay as read.
  if (type->DestType == "SelectFile" || type->DestType == "SelectFileSet") {
    // File destinations of older files: the file type decides.
    std::string fileType = file.ReadString("Unload", "DestType");
    if (fileType.empty() || fileType == "SelectFile") fileType = file.ReadString("Unload", "FileType");
    if (fileType == "CSV") fileType = "Txt";
    if (type->DestType == "SelectFileSet") fileType += "Set";
    type->DestType = fileType;
  } else {
    CompleteSessionType(*type, path, section);
  }
  std::unique_ptr<TConvertSession> session = NewSession(std::move(type));
  session->LoadFromFile(path);
  return session;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(
    std::unique_ptr<TConvertTypeOptions> type) const {
  // All three models are built before the session; any New* that throws leaves nothing half made,
  // and the type is then released with its unique_ptr.
  if (!type) throw Exception("TConvertSessionObjectFactory.NewSession: no conversion type");
  auto sourceSet = NewSourceSetOptions(*type);
  auto destSet = NewDestSetOptions(*type);
  auto itemMap = NewItemMapOptions(*type);
  return std::make_unique<TConvertSession>(*this, std::move(type), std::move(sourceSet), std::move(destSet),
                                           std::move(itemMap));
}

// Replaces the class of an already registered type in place, keeping its position; otherwise
// appends. operator[] creates the role's list on first use.
void TConvertSessionObjectFactory::RegisterSourceClass(const std::string& role, const std::string& type,
                                                       const std::string& className) {
  auto& list = SourceClasses[role];
  for (auto& [t, c] : list) {
    if (t == type) {
      c = className;
      return;
    }
  }
  list.emplace_back(type, className);
}

// Same rule as RegisterSourceClass, on DestClasses.
void TConvertSessionObjectFactory::RegisterDestClass(const std::string& role, const std::string& type,
                                                     const std::string& className) {
  auto& list = DestClasses[role];
  for (auto& [t, c] : list) {
    if (t == type) {
      c = className;
      return;
    }
  }
  list.emplace_back(type, className);
}

std::string TConvertSessionObjectFactory::LookUp(const std::map<std::string, TTypeClassList>& table,
                                                 const std::string& type, const std::string& role, const char* op,
                                                 const char* kind) {
  // "Csv" and "Tsv" share the "Txt" classes, but the error text reports the type as asked. An
  // entry with an empty class name counts as not found.
  std::string lookFor = (type == "Csv" || type == "Tsv") ? "Txt" : type;
  auto list = table.find(role);
  if (list == table.end()) {
    throw Exception(std::string("TConvertSessionObjectFactory.") + op + " TryGetValue False Error " + kind +
                    "/ClassType: " + type + "/" + role);
  }
  for (const auto& [t, c] : list->second) {
    if (t == lookFor && !c.empty()) return c;
  }
  throw Exception(std::string("TConvertSessionObjectFactory.") + op + " Result Empty Error " + kind +
                  "/ClassType: " + type + "/" + role);
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& type, const std::string& role) const {
  return LookUp(SourceClasses, type, role, "GetSourceTypeClass", "SourceType");
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& type, const std::string& role) const {
  return LookUp(DestClasses, type, role, "GetDestTypeClass", "DestType");
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(const std::string& type) const {
  // The registry creates the class under QualifiedName of the looked-up name; a lookup failure
  // throws before anything is created.
  return TRttiUtil::CreateObjectByName<TSourceOptions>(QualifiedName(GetSourceTypeClass(type, "SourceOptions")));
}

std::unique_ptr<TSourceSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(
    const std::string& type) const {
  return TRttiUtil::CreateObjectByName<TSourceSetChoiceOptions>(
      QualifiedName(GetSourceTypeClass(type, "SourceSetChoiceOptions")));
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(const std::string& type) const {
  return TRttiUtil::CreateObjectByName<TDestOptions>(QualifiedName(GetDestTypeClass(type, "DestOptions")));
}

std::unique_ptr<TDestSetContainOptions> TConvertSessionObjectFactory::NewDestSetContainOptions(
    const std::string& type) const {
  return TRttiUtil::CreateObjectByName<TDestSetContainOptions>(
      QualifiedName(GetDestTypeClass(type, "DestSetContainOptions")));
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSourceObject(const std::string& type,
                                                                       const std::string& role) const {
  return TRttiUtil::CreateObjectByName(QualifiedName(GetSourceTypeClass(type, role)));
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewDestObject(const std::string& type,
                                                                     const std::string& role) const {
  return TRttiUtil::CreateObjectByName(QualifiedName(GetDestTypeClass(type, role)));
}

// Declared noreturn, so the New* functions that end with it need no return statement.
void TConvertSessionObjectFactory::ThrowTypeError(const char* op, const TConvertTypeOptions& type) {
  throw Exception(std::string("TConvertSessionObjectFactory.") + op + " Error ConvertTypeOptions: " + type.Describe());
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    const TConvertTypeOptions& type) const {
  // One-to-one takes the source type itself; the set kinds take its item type from ItemTypeOf and
  // also get a choice model and a set-type tag.
  if (type.IsOneToOne()) {
    return std::make_unique<T1ItemSourceSetOptions>(type.SourceType, NewSourceOptions(type.SourceType));
  }
  if (type.IsNToOne() || type.IsNToN()) {
    std::string item = TConvertTypeOptions::ItemTypeOf(type.SourceType);
    return std::make_unique<TNItemSourceSetOptions>(item, type.IsNToOne() ? "SetTypeNTo1" : "SetTypeNToN",
                                                    NewSourceOptions(item), NewSourceSetChoiceOptions(item));
  }
  ThrowTypeError("NewSourceSetOptions", type);
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(
    const TConvertTypeOptions& type) const {
  // N-to-one writes a single destination, so it shares the one-item destination set with
  // one-to-one.
  if (type.IsOneToOne() || type.IsNToOne()) {
    return std::make_unique<T1ItemDestSetOptions>(type.DestType, NewDestOptions(type.DestType));
  }
  if (type.IsNToN()) {
    std::string item = TConvertTypeOptions::ItemTypeOf(type.DestType);
    return std::make_unique<TNItemDestSetOptions>(item, NewDestOptions(item), NewDestSetContainOptions(item));
  }
  ThrowTypeError("NewDestSetOptions", type);
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(
    const TConvertTypeOptions& type) const {
  if (type.IsOneToOne()) return std::make_unique<T1To1ItemMapOptions>();
  if (type.IsNToOne()) return std::make_unique<TNTo1ItemMapOptions>();
  // Only N-to-N maps columns, using the abstract column factories with the full set types.
  if (type.IsNToN()) {
    return std::make_unique<TNToNItemMapOptions>(NewItemMapSourceColumnOptions(type.SourceType),
                                                 NewItemMapDestColumnOptions(type.DestType));
  }
  ThrowTypeError("NewItemMapOptions", type);
}

TConvertSessionObjectFactory::TSetLevelClass TConvertSessionObjectFactory::SetLevelClass(
    const std::string& operation, const TConvertTypeOptions& type) const {
  std::string sourceItem = TConvertTypeOptions::ItemTypeOf(type.SourceType);
  std::string destItem = TConvertTypeOptions::ItemTypeOf(type.DestType);
  bool one = type.IsOneToOne(), nTo1 = type.IsNToOne(), nToN = type.IsNToN();
  // setType is used only in branches where the type is not one-to-one, where it tells N-to-one
  // from N-to-N.
  const char* setType = nTo1 ? "SetTypeNTo1" : "SetTypeNToN";
  // These two operations are answered before the type check, so an unsupported type gives an empty
  // item-map controller name or TConvertUIPackage without throwing.
  if (operation == "NewItemMapController") {
    if (one || nTo1) return {"TNullItemMapController", "", ""};
    if (nToN) return {"TNToNItemMapController", "", ""};
    return {};
  }
  if (operation == "NewConvertUIPackage") {
    // Every type gets a package; only N-to-N gets the batch one.
    return {nToN ? "TBatchConvertUIPackage" : "TConvertUIPackage", "", ""};
  }
  if (!one && !nTo1 && !nToN) {
    // The error text for NewExecuteController names the operation "NewExcuteController".
    std::string op = operation == "NewExecuteController" ? "NewExcuteController" : operation;
    ThrowTypeError(op.c_str(), type);
  }
  if (operation == "NewSourceSetController") {
    return one ? TSetLevelClass{"T1ItemSourceSetController", type.SourceType, ""}
               : TSetLevelClass{"TNItemSourceSetController", sourceItem, setType};
  }
  if (operation == "NewDestSetController") {
    return nToN ? TSetLevelClass{"TNItemDestSetController", destItem, ""}
                : TSetLevelClass{"T1ItemDestSetController", type.DestType, ""};
  }
  if (operation == "NewSourceAreaUIPackage") {
    // A single source's area package comes from the registration tables under the role
    // "SourceUIPackage"; set kinds use a fixed class built with the item type and set type.
    return one ? TSetLevelClass{GetSourceTypeClass(type.SourceType, "SourceUIPackage"), type.SourceType, ""}
               : TSetLevelClass{"TNItemSourceSetUIPackage", sourceItem, setType};
  }
  if (operation == "NewDestAreaUIPackage") {
    return nToN ? TSetLevelClass{"TNItemDestSetUIPackage", destItem, ""}
                : TSetLevelClass{GetDestTypeClass(type.DestType, "DestUIPackage"), type.DestType, ""};
  }
  if (operation == "NewExecuteUIPackage") {
    return {one ? "TConvertExecuteUIPackage" : "TNItemConvertExecuteUIPackage", "", ""};
  }
  if (operation == "NewExecuteController") {
    return {one ? "TConvertSessionExecuteController" : "TNItemConvertSessionExecuteController", "", ""};
  }
  if (operation == "NewItemMapUIPackage") {
    return {nToN ? "TItemMapUIPackage" : "TNullItemMapUIPackage", "", ""};
  }
  // Reached only with a supported type and an operation none of the branches above knows.
  throw Exception("TConvertSessionObjectFactory.SetLevelClass: unknown operation " + operation);
}

std::string TConvertSessionObjectFactory::WizardDialogClass(const std::string& itemType,
                                                            const std::string& dialogType) const {
  if (dialogType == "Summary") return itemType == "Table" ? "TPreviewSummaryDlg" : "TSimpleSummaryDlg";
  // Any item type containing "Set", such as "TableSet", gets the dialog for a set of outputs.
  if (dialogType == "Convert") return itemType.find("Set") != std::string::npos ? "TOutputAllDlg" : "TOutputDlg";
  throw Exception("Error ItemType/DlgType: " + itemType + "/" + dialogType);
}

std::string TConvertSessionObjectFactory::PreviewUIPackageClass(const std::string& destType) {
  return destType == "Table" ? "TGridPreviewUIPackage" : "TPartUIPackage";
}

std::string TConvertSessionObjectFactory::PreviewControllerClass(const std::string& destType) {
  return destType == "Table" ? "TGridPreviewController" : "TNullPreviewController";
}

std::string TConvertSessionObjectFactory::FieldMapUIPackageClass(const std::string& destType) {
  return destType == "TableSet" ? "TPartUIPackage" : "TFieldMapUIPackage";
}

// Decided by DestType alone; any destination but "Table" or "TableSet" throws through
// ThrowTypeError.
std::string TConvertSessionObjectFactory::FieldMapControllerClass(const TConvertTypeOptions& type) const {
  if (type.DestType == "Table") return "TTableFieldMapController";
  if (type.DestType == "TableSet") return "TNullFieldMapController";
  ThrowTypeError("NewFieldMapController", type);
}

}  // namespace velmora
