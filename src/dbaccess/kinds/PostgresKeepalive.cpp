/*
 * Holds one process-wide TPgKeepalive behind a mutex, starting at the struct's defaults. Setting
 * replaces it and reading takes a copy, so the text builders see one consistent set.
 */
#include "dbaccess/kinds/PostgresKeepalive.h"

#include <mutex>

#include "base/Exception.h"

namespace velmora {

namespace {

std::mutex& KeepaliveMutex() {
  static std::mutex m;
  return m;
}

TPgKeepalive& KeepaliveInForce() {
  static TPgKeepalive k;
  return k;
}

}  // namespace

TPgKeepalive PostgresKeepalive() {
  std::lock_guard lock(KeepaliveMutex());
  return KeepaliveInForce();
}

void SetPostgresKeepalive(const TPgKeepalive& keepalive) {
  // Checked before the lock is taken: a rejected set leaves the settings in force unchanged.
  if (keepalive.Idle < 1 || keepalive.Interval < 1 || keepalive.Count < 1)
    throw Exception("TCP keepalive times and probe count must be at least 1");
  std::lock_guard lock(KeepaliveMutex());
  KeepaliveInForce() = keepalive;
}

std::vector<std::pair<std::string, std::string>> PostgresKeepaliveSettings() {
  TPgKeepalive k = PostgresKeepalive();
  return {{"keepalives", "1"},
          {"keepalives_idle", std::to_string(k.Idle)},
          {"keepalives_interval", std::to_string(k.Interval)},
          {"keepalives_count", std::to_string(k.Count)}};
}

std::string PostgresKeepaliveOptions() {
  std::string text;
  // With the defaults this gives "keepalives=1 keepalives_idle=60 keepalives_interval=10
  // keepalives_count=6".
  for (const auto& [key, value] : PostgresKeepaliveSettings()) text += (text.empty() ? "" : " ") + key + "=" + value;
  return text;
}

}  // namespace velmora
