#pragma once
//! The Sqlite row source: the ODBC reader as it is (the kind's differences live
//! in its connection string and helper).

#include "engine/readers/UniDBReader.h"

namespace velmora {

class TSqliteReader : public TUniDBReader {};

}  // namespace velmora
