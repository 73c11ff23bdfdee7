#pragma once
//! An SQL query on the source database as the source of a conversion. The
//! query text is kept in its own sub-model ("Sql"), saved on one line with
//! its line breaks encoded.

#include <memory>
#include <string>

#include "session/models/SourceOptions.h"

namespace velmora {

class TSourceQueryOptions : public TDataConvertModel {
 public:
  std::string Sql;

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  //! The trimmed texts are equal.
  bool Equals(const TDataConvertModel& other) const override;
};

class TQuerySourceOptions : public TSourceOptions {
 public:
  TQuerySourceOptions();
  TSourceQueryOptions& QueryOptions() { return *Query_; }
  const std::string& Sql() const { return Query_->Sql; }
  void SetSql(const std::string& sql) { Query_->Sql = sql; }

  //! The trimmed query without one trailing ";": what the reader runs.
  std::string ReaderSql() const;

  bool IsDefined() const override { return !ReaderSql().empty(); }
  void FillTableStruct() override;
  void FillDBTableStruct(TDBTableStruct& s) const override;
  std::string SourceKind() const override { return "Query"; }
  std::string BuildSampleSql() const override { return ReaderSql(); }
  //! The query itself; the chosen columns are picked from its result.
  std::string BuildRunSql() const override { return ReaderSql(); }
  //! The query when shorter than 85 characters, else its first 80 + " ...".
  std::string GetItemCaption() const override;
  std::string GetItemName() const override { return ItemName; }
  void SetItemName(const std::string& name) override { ItemName = name; }
  std::string GetDescription() const override;

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;

 private:
  std::unique_ptr<TSourceQueryOptions> Query_;
};

}  // namespace velmora
