#pragma once
//! The column mapping of one target table as the field-map page and the
//! "Map Fields" dialog edit it: one row per source column, automatic
//! matching of source to target columns, the checks made before a mapping is
//! accepted, and the transfer of the rows into the source and destination
//! models. The grids of the window work on these rows.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/FieldsMapStringTranslator.h"
#include "session/models/DestOptions.h"
#include "session/models/SourceOptions.h"

namespace velmora {

//! A refused mapping: the offending row (0-based) and the message.
struct TFieldMapProblem {
  int Row = -1;
  std::string Message;
};

class TFieldMapper {
 public:
  //! Proposes the format of a target column from the source's sample values
  //! of that row (date-format detection); empty for none.
  using TFormatProposer =
      std::function<std::string(const std::string& targetColumn, const std::vector<std::string>& samples)>;

  std::vector<TFieldMapRow> Rows;
  std::vector<std::string> TargetColumns;  // the target table's columns in table order

  //! One included row per source column, NULL marker "NULL", then matched
  //! against the target columns: by trimmed name (without regard to case),
  //! then with ".", ":" and "\" read as "_", then - when the counts are
  //! equal - by position. A matched row gets the proposer's format.
  static TFieldMapper AutoMap(const std::vector<std::string>& sourceColumns,
                              const std::vector<std::string>& targetColumns,
                              const std::vector<std::vector<std::string>>& sampleRows = {},
                              const TFormatProposer& proposer = nullptr);
  //! The rows of a stored mapping text; throws EInputError for a malformed text.
  static TFieldMapper FromMappingText(const std::string& text, const std::vector<std::string>& targetColumns);
  std::string ToMappingText() const { return FieldMapRowsToText(Rows); }

  //! The first problem, or none: nothing included ("please select table
  //! fields."), an included row without target ("please config field #n"),
  //! two included rows with one target ("field #j should not same as field
  //! #i please change it."), an update key no included row targets
  //! ("Please check Update Key: <key>"). Rows count from 1 in messages.
  std::optional<TFieldMapProblem> Check(bool mapColumns, const std::string& updateKey = {},
                                        bool allowEmptyTargets = false) const;

  //! Column mapping off: the source's MapColumns becomes false, nothing else
  //! changes. On: the rows replace the source's chosen columns and the
  //! destination's entries.
  void ApplyTo(TSourceOptions& source, TDestOptions& dest, bool mapColumns) const;
};

}  // namespace velmora
