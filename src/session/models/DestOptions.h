#pragma once
//! Where the rows of one item go: the target columns in mapping order with
//! their value formats and NULL markers, and the item-position flags that
//! the item map sets when several sources share one target.

#include <string>
#include <utility>
#include <vector>

#include "session/models/DataConvertModel.h"

namespace velmora {

//! One target column entry.
struct TDestItemInfo {
  std::string Name;
  std::string DateFormat;  // date or number format; "auto detect" asks for detection
  std::string NullIf;      // the value that stands for NULL
  bool Flag = false;       // carried through mapping texts; always false here
};

class TDestOptions : public TDataConvertModel {
 public:
  using TNameValues = std::vector<std::pair<std::string, std::string>>;

  std::vector<std::string> DestFieldNames;  // target columns in mapping order
  TNameValues DateFormats;                  // column -> format
  TNameValues NullIfs;                      // column -> NULL marker
  std::vector<std::string> FlaggedFields;

  // Set by the item map during a run of several items.
  bool ItemPrepared = false;
  bool KeepWriter = false;
  bool FirstItem = false;
  bool LastItem = false;

  void ClearFields();
  //! Appends a target column; its format is kept only when the column takes
  //! a format (AcceptsDateFormat), its NULL marker only when not empty.
  void AddDestItem(const TDestItemInfo& info);
  //! The same without the format test (entries read from a session file).
  void AddDestItemRaw(const TDestItemInfo& info);
  //! By position in DestFieldNames; empty text or false past the end or for
  //! a column without an entry.
  std::string GetDestField(int i) const;
  std::string GetDateFormat(int i) const;
  std::string GetNullIf(int i) const;
  bool IsFlagged(int i) const;

  //! True when a value format applies to the target column (a date or time
  //! column of the target table).
  virtual bool AcceptsDateFormat(const std::string& column) const = 0;
  //! False when the run creates structures only and moves no rows.
  virtual bool NeedsData() const { return true; }
  virtual std::string GetItemCaption() const = 0;
  virtual std::string GetItemName() const = 0;
  //! Lists every column of the target table, each with format "auto detect".
  virtual void AddAllDestFields() = 0;

  //! Compares the three lists' texts.
  bool Equals(const TDataConvertModel& other) const override;

 private:
  void AddEntry(const TDestItemInfo& info, bool checkFormat);
};

//! The value stored for name, or empty.
std::string ValueOf(const TDestOptions::TNameValues& list, const std::string& name);

}  // namespace velmora
