// The application with TCP keepalives to PostgreSQL that give up within
// seconds (1 s without traffic, then a probe a second, dropped after 2
// unanswered), for the tests of a server that falls silent: the defaults
// take about two minutes. Otherwise the same program as velmora.
#include "app/Velmora.h"
#include "dbaccess/kinds/PostgresKeepalive.h"

int main(int argc, char** argv) {
  velmora::SetPostgresKeepalive({1, 1, 2});
  return velmora::RunVelmora(argc, argv);
}
