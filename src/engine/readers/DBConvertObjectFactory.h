#pragma once
//! Per-side creator of the engine's kind-specific classes: readers, writers
//! and date-format parsers, found in the class registry under
//! "U" + kind + suffix + "." + "T" + kind + suffix.
//!
//! One per side; the connection is not owned. One thread.

#include <memory>
#include <string>

namespace velmora {

class TDBConnection;
class TDBReader;
class TUniDBWriter;
class TDateFormatParser;

class TDBConvertObjectFactory {
 public:
  void SetConnection(TDBConnection* connection) { Connection_ = connection; }
  TDBConnection* Connection() const { return Connection_; }
  //! The kind of the connection's provider ("Postgres", "MsSql", "Sqlite", "DB2", ...).
  //! Throws Exception "No connection" without one.
  std::string GetDBKind() const;
  //! "U<Kind>Reader.T<Kind>Reader", bound to the connection, fetching the
  //! configured "ReadBuffer" rows per round trip (50 when outside 1..65535).
  //! Throws Exception "Can not find class type: ..." or "Cast Error: ...".
  std::unique_ptr<TDBReader> NewDataReader() const;
  //! "U<Kind>Writer.T<Kind>Writer", bound to the connection. Throws as NewDataReader.
  std::unique_ptr<TUniDBWriter> NewDataWriter() const;
  //! "U<Kind>DateFormatParser.T<Kind>DateFormatParser". Throws as NewDataReader.
  static std::unique_ptr<TDateFormatParser> NewDateFormatParser(const std::string& kind);
  //! The read buffer to use for a configured value.
  static int EffectiveReadBuffer(long long configured) {
    return configured >= 1 && configured <= 65535 ? static_cast<int>(configured) : 50;
  }

 private:
  TDBConnection* Connection_ = nullptr;
};

}  // namespace velmora
