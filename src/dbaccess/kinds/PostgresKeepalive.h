#pragma once
//! TCP keepalives of every connection to a PostgreSQL server (the driver's and
//! the COPY channels'), so that a server that vanishes without closing the
//! connection (a firewall or NAT that drops it, a host that loses power)
//! ends the waiting call with an error instead of leaving it waiting for an
//! answer that never comes. A call that still has data in flight is ended by
//! the system's retransmission limit; keepalives cover the call that waits.
//!
//! Defaults: the first probe after 60 s without traffic, then one every 10 s,
//! the connection given up after 6 unanswered probes (about two minutes).
//! A busy server answers probes at the TCP level, so a long statement or a
//! lock wait is never cut short by them.
//!
//! Tests, which cannot wait minutes, set shorter times (SetPostgresKeepalive).
//!
//! Thread-safe.

#include <string>
#include <utility>
#include <vector>

namespace velmora {

struct TPgKeepalive {
  int Idle = 60;      // seconds without traffic before the first probe
  int Interval = 10;  // seconds between unanswered probes
  int Count = 6;      // unanswered probes before the connection is dropped
};

//! The settings in force: the defaults, or what SetPostgresKeepalive set.
TPgKeepalive PostgresKeepalive();
//! Replaces the settings for the connections made from now on; each value
//! must be at least 1 (else Exception).
void SetPostgresKeepalive(const TPgKeepalive& keepalive);
//! libpq keywords and values: keepalives, keepalives_idle,
//! keepalives_interval, keepalives_count.
std::vector<std::pair<std::string, std::string>> PostgresKeepaliveSettings();
//! The same as "key=value" words separated by blanks (a libpq option text,
//! as psqlodbc's "pqopt" takes it).
std::string PostgresKeepaliveOptions();

}  // namespace velmora
