#pragma once
//! The PostgreSQL row sink: loads through libpq's COPY ("copy") when the load
//! appends or replaces, on a connection of its own opened with the target's
//! settings; updates and upserts go through ODBC parameter arrays. Failed
//! windows are replayed row by row under savepoints either way.

#include <memory>

#include "engine/writers/UniDBWriter.h"

namespace velmora {

class TPgConnection;

class TPostgresWriter : public TUniDBWriter {
 public:
  TPostgresWriter();
  ~TPostgresWriter() override;
  void AfterWork() override;

 protected:
  std::string ChooseWriteMode() override;
  std::unique_ptr<TWriteChannel> MakeChannel(const std::string& mode, const std::vector<TColumnBinding>& cols) override;

 private:
  std::unique_ptr<TPgConnection> Copy_;
};

}  // namespace velmora
