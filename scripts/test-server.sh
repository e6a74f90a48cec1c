#!/usr/bin/env bash
# Starts or stops a Firebird server of its own for the server tests and the benchmark.
#   test-server.sh start STATEDIR [PORT]   starts the server on 127.0.0.1:PORT (when not given, the
#                                          first free port from 3065) and writes the port to STATEDIR/port
#   test-server.sh stop STATEDIR           stops the server this script started there
# TEST_SERVER_MODE=SuperClassic starts it in shared mode, in which programs that open the same
# database files with their embedded engine (FIREBIRD=STATEDIR/root, the same lock folder) can
# work beside it; the default is Firebird's own, Super, which keeps the files to itself.
# The server belongs to STATEDIR alone: its own configuration (FIREBIRD), its own copy of the
# security database with the SYSDBA password the program uses, its own lock folder
# (FIREBIRD_LOCK, else STATEDIR/lock) and its own process name. It stops no other server and
# writes nothing outside STATEDIR: the system's security database is only copied. Programs that
# open its database files directly while it runs must use the same lock folder.
set -euo pipefail
action=${1:?start or stop}
state=${2:?state folder}
port=${3:-}
password=qk7mz2v9x
security=/var/lib/firebird/3.0/system/security3.fdb
mkdir -p "$state"
state=$(cd "$state" && pwd)

listening() { ss -ltn 2>/dev/null | grep -q "[:.]$1 "; }

first_free_port() {
  local candidate=3065
  while listening "$candidate"; do candidate=$((candidate + 1)); done
  echo "$candidate"
}

# The server does not end on SIGTERM when it runs in the foreground: give it a moment, then kill it.
stop_pid() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 20); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
  # Gone before returning: a start right after must find the port free.
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
}

stop_own_server() {
  if [ -f "$state/server.pid" ]; then
    stop_pid "$(cat "$state/server.pid")"
    rm -f "$state/server.pid"
  fi
}

# Through the private root's configuration: user management writes to the security database
# that configuration names (the copy); with the system's, it would write the system's own.
set_password() { # LOCKFOLDER
  printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$password" \
    | FIREBIRD=$state/root FIREBIRD_LOCK=$1 isql-fb -q -user SYSDBA "$state/security3.fdb" >/dev/null
}

# A loaded machine (a build beside the tests) may take its time.
wait_until_listening() {
  for _ in $(seq 300); do listening "$port" && return 0; sleep 0.1; done
  echo "O servidor Firebird não iniciou; veja $state/server.log" >&2
  exit 1
}

# A root folder whose configuration names the port and the security database copy, the rest
# (plugins, messages, character sets) the system's. The character-set module must lie in the
# root's own intl folder (a linked folder is refused).
prepare_root() {
  local system_root root=$state/root
  system_root=$(dirname "$(ls /usr/lib/*/firebird/3.0/firebird.msg | head -n 1)")
  mkdir -p "$root/intl"
  for entry in UDF firebird.msg lib plugins plugins.conf fbtrace.conf; do
    ln -sfn "$system_root/$entry" "$root/$entry"
  done
  cp "$system_root/intl/libfbintl.so" "$root/intl/"
  ln -sfn "$system_root/intl/fbintl.conf" "$root/intl/fbintl.conf"
  [ -f "$state/security3.fdb" ] || cp "$security" "$state/security3.fdb"
  printf 'RemoteServicePort = %s\nRemoteBindAddress = localhost\nSecurityDatabase = %s\nServerMode = %s\n' \
    "$port" "$state/security3.fdb" "${TEST_SERVER_MODE:-Super}" >"$root/firebird.conf"
  printf 'security.db = %s\n' "$state/security3.fdb" >"$root/databases.conf"
}

start() {
  stop_own_server
  [ -n "$port" ] || port=$(first_free_port)
  if listening "$port"; then
    echo "A porta $port já está em uso." >&2
    exit 1
  fi
  local lock=${FIREBIRD_LOCK:-$state/lock}
  mkdir -p "$lock"
  prepare_root
  set_password "$lock"
  ln -sfn /usr/sbin/firebird "$state/fbserver-$port"
  FIREBIRD=$state/root FIREBIRD_LOCK=$lock "$state/fbserver-$port" >"$state/server.log" 2>&1 &
  echo $! >"$state/server.pid"
  echo "$port" >"$state/port"
  wait_until_listening
}

case "$action" in
start) start ;;
stop) stop_own_server ;;
*) echo "uso: $0 start|stop PASTA [PORTA]" >&2; exit 2 ;;
esac
