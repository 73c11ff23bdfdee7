#pragma once
//! The working description of one table, query result or flat file as the
//! data transfer engine sees it: field names in write order, each field's
//! platform type and database type text, date formats, null-value texts, the
//! write mode and key of a target, and the date-format parser of the kind.
//! TDBTableStruct binds it to a database side and fills it from there.
//!
//! Owned by its option model; one thread at a time.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/FieldTypes.h"
#include "dbaccess/NameValueList.h"
#include "schema/DateFormatParserIntf.h"

namespace velmora {

class TDBConnection;
class TDBDictionary;
class TDBObjectFactory;

class TTableStruct {
 public:
  //! The text of DateFormats that asks for detection from the data.
  static constexpr const char* kAutoDetect = "auto detect";

  //! Empty lists, "Replace", the generic date-format parser.
  TTableStruct();
  virtual ~TTableStruct();
  TTableStruct(const TTableStruct&) = delete;
  TTableStruct& operator=(const TTableStruct&) = delete;

  std::string DBType;  //!< kind word ("DB2", "MsSql", ...) or "" for files; set through SetDBType
  TNameValueList DateFormats;
  TNameValueList NullValues;
  std::vector<std::string> NumberFields;
  std::vector<std::string> SourceFieldNames;
  TNameValueList FieldDBTypes;
  std::map<std::string, TFieldType> FieldTypes;
  std::vector<std::string> FieldNames;
  std::string Schema;
  std::string TableName;
  std::string WriteMode = "Replace";
  //! The key of "update"/"upsert": one column or several joined by ",".
  std::string KeyField;

  //! Empties names, lists and types; WriteMode "Replace" (the parser stays).
  void Clear();
  //! Takes a new kind (kind word or provider name) and, when it differs,
  //! the date-format parser of that kind.
  void SetDBType(const std::string& kind);
  void SetFieldNames(const std::vector<std::string>& names) { FieldNames = names; }
  //! name=type name ("ftString") for each of FieldNames.
  TNameValueList GetFieldTypeNames() const;
  //! The platform type of a field; ftUnknown when it has none.
  TFieldType FieldType(const std::string& name) const;
  bool IsDateTimeField(const std::string& name) const;
  //! True when some date format is "auto detect" (any case).
  bool HasAutoDetectFormats() const;
  //! The key columns (KeyField split at ",", trimmed, empty parts dropped).
  std::vector<std::string> KeyFields() const;

  //! Replaces every "auto detect" format by the one detected from the rows.
  //! Throws Exception "TTableStruct.ReadSourceSample, FieldName: ..." when a
  //! field lies beyond the sample's columns.
  void ReadSourceSample(const TSampleRows& rows);
  //! Fresh DateFormats and NumberFields from the rows (flat-file targets).
  void ReadSourceSampleForToFile(const TSampleRows& rows);
  //! FieldTypes guessed from text rows: ftMemo, ftDateTime/ftTimeStamp,
  //! ftInteger, ftFloat or ftString.
  void ReadSourceSampleForFieldTypes(const TSampleRows& rows);

  TDateFormatParserIntf& DateFormatParser() { return *DateFormatParser_; }

 private:
  std::unique_ptr<TDateFormatParserIntf> DateFormatParser_;
  void CheckSampleColumns(const std::string& operation, const TSampleRows& rows) const;
  //! The detected, usable date format of a column ("" when none).
  std::string DetectUsableFormat(const TSampleRows& rows, std::size_t column);
};

class TDBTableStruct : public TTableStruct {
 public:
  //! Binds the structure to a side (not owned) and takes its kind.
  void SetFactory(TDBObjectFactory& factory);
  //! The same for a connection and its dictionary without a factory (not owned).
  void SetConnection(TDBConnection& connection, TDBDictionary& dictionary);
  TDBObjectFactory* Factory() const { return Factory_; }
  TDBConnection* Connection() const { return Connection_; }
  TDBDictionary* Dictionary() const { return Dictionary_; }

  //! FieldDBTypes from the dictionary, then names and platform types from
  //! "<select of the table> where 1=0". Needs a side, Schema and TableName.
  //! Throws Exception "TDBTableStruct.FillStruct: no database side" without
  //! a side, and the database's errors unchanged.
  void FillStruct();
  //! Names and platform types of the statement's result columns (the query
  //! reads no row). Throws the database's errors.
  void FetchFieldNamesAndTypes(const std::string& sql);

 private:
  TDBObjectFactory* Factory_ = nullptr;
  TDBConnection* Connection_ = nullptr;
  TDBDictionary* Dictionary_ = nullptr;
};

}  // namespace velmora
