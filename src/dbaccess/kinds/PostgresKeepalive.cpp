#include "dbaccess/kinds/PostgresKeepalive.h"

#include <cstdlib>

#include "base/TextUtils.h"

namespace velmora {

TPgKeepalive PostgresKeepalive() {
  TPgKeepalive k;
  const char* env = std::getenv("VELMORA_TEST_PG_KEEPALIVE");
  if (!env || !*env) return k;
  std::vector<std::string> parts = Split(env, ",");
  if (parts.size() != 3) return k;
  long long v[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (!TryParseInteger(Trim(parts[static_cast<std::size_t>(i)]), v[i]) || v[i] < 1 || v[i] > 86400) return k;
  }
  return {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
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
  for (const auto& [key, value] : PostgresKeepaliveSettings()) text += (text.empty() ? "" : " ") + key + "=" + value;
  return text;
}

}  // namespace velmora
