#pragma once
//! Builds the row statements that writers run against a target table: the
//! parameterised INSERT, UPDATE and upsert, TRUNCATE and DELETE, and, for
//! writers that send values inside the statement text, the literal of one
//! value. Works on a TDBTableStruct (not owned) and the SQL helper of its kind
//! (owned). Every field of the structure's FieldNames is written, in order.
//!
//! Statements carry named ":p_..." markers; the query object turns them into
//! ODBC "?" markers (dbaccess/ParamTranslator.h).
//!
//! One thread at a time.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/FieldTypes.h"
#include "schema/DateFormatParserIntf.h"

namespace velmora {

class TDBHelper;
class TDBTableStruct;

//! True for a date, time or timestamp already in the standard text form:
//! "yyyy-mm-dd", "hh:mm:ss[.f]" or "yyyy-mm-dd hh:mm:ss[.f]" (1 to 9
//! fraction digits). Only the form is checked, not the ranges.
bool IsStandardDateText(std::string_view text);

class TSqlCreator {
 public:
  TSqlCreator();
  ~TSqlCreator();
  TSqlCreator(const TSqlCreator&) = delete;
  TSqlCreator& operator=(const TSqlCreator&) = delete;

  //! Keeps the structure (not owned) and creates the helper of its DBType.
  //! Throws Exception for a structure without a kind, and the class
  //! registry's error for a kind without a helper.
  void SetTableStruct(TDBTableStruct& tableStruct);
  TDBTableStruct& TableStruct() const;
  TDBHelper& Helper() const;

  //! The structure's ReadSourceSampleForToFile; DateFields become the names
  //! of its DateFormats.
  void ReadSourceSample(const TSampleRows& rows);
  //! NumericFields become the names whose type is in the number class.
  void SetFieldTypes(const std::map<std::string, TFieldType>& types);
  //! When false, values are bare markers in every statement (no convert()
  //! or date function around them), for writers that bind typed values.
  void SetUseValueExpressions(bool on) { UseValueExpressions_ = on; }

  //! Parameter names, field classes and value expressions from the structure.
  void Prepare();
  //! Prepare, then by WriteMode (any case): "update" -> GetUpdateSQL,
  //! "upsert" -> GetUpsertSQL, anything else -> GetInsertSQL.
  std::string GetWriteSQL();
  //! Prepare, then an INSERT whose values are the bare markers.
  std::string GetPlainInsertSQL();
  //! The INSERT of the prepared fields.
  std::string GetInsertSQL() const;
  //! The UPDATE by key of the prepared fields. Throws Exception when the key
  //! is not usable (see CheckKey): an UPDATE without it would change every row.
  std::string GetUpdateSQL() const;
  //! The helper's upsert by the key field(s): a row whose key columns all
  //! match is updated (keys and identity fields untouched), any other is
  //! inserted. Throws like GetUpdateSQL.
  std::string GetUpsertSQL() const;
  //! The written fields that are identity columns of the target (found by
  //! the writer in the target's catalog): the upsert never updates them.
  void SetIdentityFields(std::vector<std::string> names) { IdentityFields_ = std::move(names); }
  //! name=type text of the target's columns as its catalog gives them, for
  //! kinds whose upsert types its values (DB2). Names match without case.
  void SetTargetTypes(std::vector<std::pair<std::string, std::string>> types) { TargetTypes_ = std::move(types); }
  //! "truncate table " / "delete from " + the qualified table name.
  std::string GetTruncateSQL() const;
  std::string GetDeleteSQL() const;

  //! The statement with the marker slot of field index filled by the literal
  //! of value. Only whole markers outside string literals and comments are
  //! filled (":p_A_0" never hits ":p_A_0_001"). A value that is not a strict
  //! number is always quoted. Throws EInputError (with the field's name) for a
  //! number, boolean or date that does not parse.
  std::string InlineValue(const std::string& sql, std::size_t index, const std::string& value);
  //! The statement with the marker slot of field index filled by literal as
  //! it stands (a value the caller has already made a literal: a checked
  //! number, the kind's binary literal, null).
  std::string InlineLiteral(const std::string& sql, std::size_t index, const std::string& literal) const;

  //! The number text in SQL notation; the notation is detected from the
  //! first text of the field and detected again when a later text does not
  //! parse. Throws EInputError "Field <name>: \"text\" is not a number".
  std::string ParseNumber(std::size_t index, const std::string& text);
  //! ParseNumber into out (whose memory is reused), for the writers' per-value path.
  void ParseNumberInto(std::size_t index, std::string_view text, std::string& out);
  //! The standard date text of a value by the field's format (detected from
  //! the first value and kept when the field has none). A value the format
  //! does not read (or that no layout reads) is returned as it stands, never
  //! read by another layout: the server accepts or refuses it, and
  //! DateValueNote then explains the refusal. Throws nothing of its own.
  std::string FormatDateValue(const std::string& field, const std::string& text);
  //! FormatDateValue of the field at index into out (whose memory is
  //! reused), for the writers' per-value path.
  void FormatDateInto(std::size_t index, std::string_view text, std::string& out);
  //! For the value of a date field that FormatDateValue handed on as it
  //! stands: "Field <name>: \"<text>\" does not read as <format>; it went to
  //! the server as it stands" (or "... is in no known date layout; ...").
  //! Empty for a value that converts, for a NULL mark, and for other fields.
  //! May be called on another thread than the conversions (a writer that
  //! reports a refused row while values are converted ahead).
  std::string DateValueNote(std::size_t index, std::string_view text);
  //! True when the field has a null-value text and value equals it upper-cased.
  bool IsNullValue(const std::string& field, const std::string& value) const;
  //! "", "-", "--", "null", "N/A" (any case) and the zero dates.
  static bool IsNullDate(const std::string& text);

  bool IsDateField(const std::string& field) const;
  bool IsNumberField(const std::string& field) const;
  bool IsLobField(const std::string& field) const;
  bool HasLobFields() const { return !LobFields_.empty(); }
  bool HasBinaryLob() const { return HasBinaryLob_; }
  //! True when some database type text equals text.
  bool HasDBTypeValue(const std::string& text) const;
  const std::vector<std::string>& ParamNames() const { return ParamNames_; }
  const std::vector<std::string>& ValueExprs() const { return ValueExprs_; }
  const std::vector<std::string>& FieldNames() const;
  //! The platform type of the field at a position.
  TFieldType FieldType(std::size_t index) const;
  //! The date expression of a field (DB2: TIMESTAMP_FORMAT(:p,'fmt')).
  std::string DateExpr(std::size_t index) const;

 private:
  TDBTableStruct* Struct_ = nullptr;
  std::unique_ptr<TDBHelper> Helper_;
  std::vector<std::string> ParamNames_, DateFields_, NumberFields_, LobFields_, NumericFields_, ValueExprs_;
  std::unique_ptr<TNumberParserIntf> NumberParser_;
  std::vector<std::string> NumberFormats_;
  //! Per field: whether its date format is known yet, and that format's
  //! writer of values in the standard form (nullptr when it has none).
  struct TDateColumn {
    bool Known = false;
    TDateFormatParserIntf::TDateTextWriter Writer = nullptr;
  };
  std::vector<TDateColumn> DateColumns_;
  //! Serialises the date parser and the writes of detected formats between
  //! the converting thread and DateValueNote.
  std::mutex DateMutex_;
  bool HasBinaryLob_ = false;
  bool UseValueExpressions_ = true;
  std::vector<std::string> IdentityFields_;
  std::vector<std::pair<std::string, std::string>> TargetTypes_;

  std::string QualifiedName() const;
  std::string PlainExpr(std::size_t index) const;
  //! Throws when the key of the write mode is not usable.
  std::vector<std::string> CheckKey(const std::string& mode) const;
  std::string InsertText(const std::vector<std::string>& values) const;
  std::string Literal(std::size_t index, const std::string& value, bool& wholeExpr);
};

}  // namespace velmora
