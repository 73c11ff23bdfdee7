#pragma once
//! The session object factory of database-to-database conversions: the four
//! conversion types, their session files and the table and query classes.

#include "session/ConvertSessionObjectFactory.h"

namespace velmora {

class TDBTransferSessionObjectFactory : public TConvertSessionObjectFactory {
 public:
  //! Fills the registration tables.
  TDBTransferSessionObjectFactory();

  //! Only "TableSet": the table models; other types throw
  //! "TDBTransferSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: " + type
  //! (and the matching texts for the other four).
  std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(const std::string& type) const override;
  std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(const std::string& type) const override;
  std::string ItemMapSourceColumnControllerClass(const std::string& type) const override;
  std::string ItemMapDestColumnControllerClass(const std::string& type) const override;
  std::string ItemMapFieldsConfigColumnControllerClass(const std::string& type) const override;
  //! Source and destination dialogs, then the base's.
  std::string WizardDialogClass(const std::string& itemType, const std::string& dialogType) const override;
  //! False: the field-map grid hides "NULLIF".
  bool ShowNullIfColumn() const override { return false; }

 protected:
  void RegisterExtensions() override;
  void RegisterFileSettings() override;
  void RegisterForms() override {}
  void RegisterClasses() override;
};

}  // namespace velmora
