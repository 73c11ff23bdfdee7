#pragma once
//! Creating a target table from a source: the description of a source table
//! mapped onto the target kind (TTableInfoMapper), column types proposed for
//! a query's result fields (TTableCreateHelper), and the creation of missing
//! target tables during a run, with their indexes after the load
//! (TCreateDestTableCommand).
//!
//! The dialogs that let a user edit the proposal before it runs belong to the
//! GUI, which uses these classes. One thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/NameValueList.h"
#include "dbaccess/TableInfo.h"
#include "schema/DBFieldTypeMap.h"
#include "schema/PlatformFieldTypeMap.h"

namespace velmora {

class TDBDictionary;
class TSqlExecutor;
class TTableCreator;

//! A column default as catalogs write it, reduced to its value: "((0))" ->
//! "0", "('abc')" -> "abc", "N'abc'" -> "abc", "'it''s'" -> "it's",
//! "(getdate())" -> "getdate()", "'x'::character varying" -> "x", a sequence
//! ("nextval('t_id_seq'::regclass)") -> "". "CURRENT TIMESTAMP" stays.
std::string SimplifyDefaultValue(const std::string& text);

class TTableInfoMapper {
 public:
  //! The dictionary the source table is read from (not owned).
  explicit TTableInfoMapper(TDBDictionary& sourceDictionary) : Dictionary_(&sourceDictionary) {}
  //! A mapper for descriptions already read (MapInfo only; Map throws).
  TTableInfoMapper() = default;
  //! The target server's version text (SQL Server: picks the date types).
  void SetTargetServerVersionText(const std::string& text) { TypeMap_.SetTargetServerVersionText(text); }

  //! The source table's description with Schema/TableName of the target,
  //! defaults simplified, types mapped to the target kind, indexes and keys
  //! the target cannot hold removed, and an identity column made the key of a
  //! table that has none. Throws the dictionary's errors unchanged, and
  //! Exception "TTableInfoMapper.Map: no source dictionary" without one.
  std::unique_ptr<TTableInfo> Map(const std::string& sourceKind, const std::string& sourceSchema,
                                  const std::string& destTable, const std::string& destSchema,
                                  const std::string& destKind, const std::string& sourceTable);
  //! The same mapping on a description already read (changed in place).
  void MapInfo(TTableInfo& info, const std::string& sourceKind, const std::string& destKind);
  //! What the last mapping left out of the table and why, one line each
  //! ("Index ix of T is not created: ..."), for the run's log.
  const std::vector<std::string>& Notes() const { return Notes_; }

 private:
  TDBDictionary* Dictionary_ = nullptr;
  std::vector<std::string> Notes_;
  TDBFieldTypeMap TypeMap_;
};

class TTableCreateHelper {
 public:
  std::string TableName;
  //! name=column type of the proposed table.
  TNameValueList FieldColumnTypes;
  //! Names known without types.
  std::vector<std::string> FieldNamesOnly;

  //! FieldColumnTypes from name=platform type name ("ID=ftInteger") by the
  //! target kind's platform type map.
  void BuildFieldTypes(const TNameValueList& fields, const std::string& destKind);
  //! The field list a create-table dialog starts from: FieldColumnTypes when
  //! set; else each of FieldNamesOnly with the default column type, an empty
  //! name as "Field_" + position, a repeated name with "_2", "_3", ...
  TNameValueList ProposedFields(const std::string& defaultColumnType) const;

  TPlatformFieldTypeMap& TypeMap() { return TypeMap_; }

 private:
  TPlatformFieldTypeMap TypeMap_;
};

//! Creates missing target tables during a run of many tables: the table now,
//! its indexes once its rows are loaded.
class TCreateDestTableCommand {
 public:
  //! The target's script executor (not owned) and kind.
  TCreateDestTableCommand(TSqlExecutor& executor, const std::string& destKind);
  ~TCreateDestTableCommand();

  //! Maps the source table (read through sourceDictionary) and runs its
  //! CREATE TABLE; the index statements are kept for CreateIndexes. Returns
  //! the created table's name. Throws the dictionary's and the server's errors.
  std::string CreateFromSourceTable(TDBDictionary& sourceDictionary, const std::string& sourceKind,
                                    const std::string& sourceSchema, const std::string& destTable,
                                    const std::string& destSchema, const std::string& sourceTable,
                                    const std::string& targetServerVersionText = {});
  //! Runs the kept index statements (and the kind's after-load statements).
  //! Throws Exception naming each failed statement.
  void CreateIndexes();
  //! Creates a table from name=type entries (query sources): names cleaned,
  //! all columns nullable, no key; table and indexes at once. Returns the
  //! cleaned table name.
  std::string CreateFromFieldList(const std::string& schema, const std::string& table, const TNameValueList& nameTypes);

  TTableCreator& Creator() { return *Creator_; }
  //! The description last created (null before).
  const TTableInfo* Info() const { return Info_.get(); }
  //! What the mapping of the last CreateFromSourceTable left out (see TTableInfoMapper::Notes).
  const std::vector<std::string>& Notes() const { return Notes_; }

 private:
  std::string DestKind_;
  std::vector<std::string> Notes_;
  std::unique_ptr<TTableCreator> Creator_;
  std::unique_ptr<TTableInfo> Info_;
};

}  // namespace velmora
