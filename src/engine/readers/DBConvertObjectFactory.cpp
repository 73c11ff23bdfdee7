/*
 * Builds a connection's kind-specific reader, writer and date-format parser by name: GetDBKind
 * maps the provider name to a kind, DBKindClassName joins kind and suffix into the registered
 * class name, and the registry creates the object and casts it to the asked type.
 */
#include "engine/readers/DBConvertObjectFactory.h"

#include "base/AppConfig.h"
#include "base/DBKinds.h"
#include "base/Exception.h"
#include "base/RttiUtil.h"
#include "dbaccess/DBConnection.h"
#include "engine/parsing/DateFormatParser.h"
#include "engine/readers/UniDBReader.h"
#include "engine/writers/UniDBWriter.h"

namespace velmora {

std::string TDBConvertObjectFactory::GetDBKind() const {
  if (!Connection_) throw Exception("No connection");
  return ProviderNameToDBKind(Connection_->ProviderName());
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::NewDataReader() const {
  // GetDBKind runs before Connection_ is dereferenced, so a missing connection throws "No
  // connection" first.
  auto reader = TRttiUtil::CreateObjectByName<TUniDBReader>(DBKindClassName(GetDBKind(), "Reader"));
  reader->SetConnection(*Connection_);
  // An out-of-range setting falls back: 0 or 70000 both give 50 rows per round trip.
  reader->SetFetchRows(EffectiveReadBuffer(TAppConfig::Get().ReadBuffer()));
  return reader;
}

std::unique_ptr<TUniDBWriter> TDBConvertObjectFactory::NewDataWriter() const {
  auto writer = TRttiUtil::CreateObjectByName<TUniDBWriter>(DBKindClassName(GetDBKind(), "Writer"));
  writer->SetConnection(*Connection_);
  return writer;
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::NewDateFormatParser(const std::string& kind) {
  // Static and connection-free: the caller supplies the kind.
  return TRttiUtil::CreateObjectByName<TDateFormatParser>(DBKindClassName(kind, "DateFormatParser"));
}

}  // namespace velmora
