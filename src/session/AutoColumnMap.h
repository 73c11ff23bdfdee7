#pragma once
//! The column map of an item whose session stores none (no target columns
//! listed): the chosen source columns are matched to the target table's
//! columns as the field-map page would match them (by name without regard
//! to case, then with ".", ":" and "\" read as "_", then by position when
//! the source has as many columns as the table), and the map is checked as
//! the page checks it before the first row is read. Without this, such an
//! item wrote its values into the table's columns by position, whatever
//! their names: a target with one more column in the middle got every later
//! value in the wrong column.
//!
//! Where names and positions agree, the map is the one by position that
//! such sessions always had. Formats and NULL markers are not proposed: the
//! item converts its values as it did without a map.

#include <string>
#include <vector>

#include "session/models/SourceOptions.h"
#include "session/models/TableDestOptions.h"

namespace velmora {

//! Where each chosen source column goes.
struct TAutoColumnMap {
  std::vector<int> SourceIndexes;    // positions in the source's OriginColumnNames, in writing order
  std::vector<std::string> Targets;  // the target column of each, as the table writes it
};

//! Maps source's chosen columns (every column when none is chosen) to dest's
//! table columns (TableColumns). keptWriterColumns, when not null, are the
//! columns of a writer an earlier item of the session started (several
//! tables into one): the map then writes exactly those, in their order.
//! Throws Exception naming the source, the target and the column, followed
//! by the field-map check's own text ("please config field #n", "field #j
//! should not same as field #i please change it.", "Please check Update
//! Key: <key>"), when a chosen column has no target, two have one, the
//! update key is not written, or the kept writer's columns are not matched.
TAutoColumnMap MapColumnsAutomatically(const TSourceOptions& source, const TTableDestOptions& dest,
                                       const std::vector<std::string>* keptWriterColumns = nullptr);

}  // namespace velmora
