#pragma once
//! The DB2 row sink: the ODBC writer with text lengths checked before binding.

#include "engine/writers/UniDBWriter.h"

namespace velmora {

class TDB2Writer : public TUniDBWriter {
 protected:
  bool ChecksTextLength() const override { return true; }
};

}  // namespace velmora
