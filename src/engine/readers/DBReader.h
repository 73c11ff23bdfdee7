#pragma once
//! A row source that is a database query: the statement, the table it reads
//! (empty for a query source), the record count and the column names.

#include <string>
#include <vector>

#include "engine/readers/DataReader.h"

namespace velmora {

class TDBReader : public TDataReader {
 public:
  std::string SourceType = "Table";  //!< "Table" or "Query"
  std::string SQL;
  std::string SchemaName;
  std::string TableName;
  //! Rows measured at Open; 0 when closed, -1 when the count failed.
  std::int64_t RecordCount = 0;
  std::vector<std::string> FieldNames;

  std::int64_t GetRecordCount() override { return RecordCount; }
  int GetFieldCount() override { return static_cast<int>(FieldNames.size()); }
  //! "From Query: " + the statement (abbreviated above 256 characters), or
  //! "From Table: " + [schema + "."] + table.
  std::string GetSourceDesc() override;
  //! The bad-record file in the documents folder's "Velmora" folder, named
  //! after the table (query sources after their statement), see BadFileBaseName.
  std::string GetBadFileName() override;
  virtual void SetFetchRows(int rows) = 0;
  virtual int GetFetchRows() const = 0;
};

}  // namespace velmora
