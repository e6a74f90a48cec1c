#!/usr/bin/env bash
# Starts or stops a local Firebird server for the server tests and the benchmark.
#   test-server.sh start STATEDIR [PORT]   sets the SYSDBA password the program uses, starts the server on
#                                          127.0.0.1:PORT (3050 when not given)
#   test-server.sh stop STATEDIR           stops the server this script started
# On a port other than 3050 the server belongs to STATEDIR alone: its own configuration, its
# own copy of the security database and its own process name, so that it neither stops nor is
# stopped by the tests' server on 3050. Its lock folder is $FIREBIRD_LOCK (else STATEDIR/lock);
# programs that open its database files directly while it runs must use the same one.
set -euo pipefail
action=${1:?start or stop}
state=${2:?state folder}
port=${3:-3050}
password=qk7mz2v9x
security=/var/lib/firebird/3.0/system/security3.fdb
mkdir -p "$state"

listening() { ss -ltn 2>/dev/null | grep -q "127.0.0.1:$port \|\*:$port \|0.0.0.0:$port "; }

# The server does not end on SIGTERM when it runs in the foreground: give it a moment, then kill it.
stop_pid() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 20); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
}

set_password() { # DATABASE
  printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$password" \
    | isql-fb -q -user SYSDBA "$1" >/dev/null
}

wait_until_listening() {
  for _ in $(seq 100); do listening && exit 0; sleep 0.1; done
  echo "O servidor Firebird não iniciou; veja $state/server.log" >&2
  exit 1
}

# A server of our own on another port: a root folder whose configuration names the port and
# the security database copy, the rest (plugins, messages, character sets) the system's. The
# character-set module must lie in the root's own intl folder (a linked folder is refused).
start_private() {
  if listening; then
    echo "A porta $port já está em uso." >&2
    exit 1
  fi
  local system_root root lock
  system_root=$(dirname "$(ls /usr/lib/*/firebird/3.0/firebird.msg | head -n 1)")
  root=$(cd "$state" && pwd)/root
  lock=${FIREBIRD_LOCK:-$(cd "$state" && pwd)/lock}
  mkdir -p "$root" "$lock"
  for entry in UDF firebird.msg lib plugins plugins.conf fbtrace.conf; do
    ln -sfn "$system_root/$entry" "$root/$entry"
  done
  mkdir -p "$root/intl"
  cp "$system_root/intl/libfbintl.so" "$root/intl/"
  ln -sfn "$system_root/intl/fbintl.conf" "$root/intl/fbintl.conf"
  [ -f "$state/security3.fdb" ] || cp "$security" "$state/security3.fdb"
  local secdb
  secdb=$(cd "$state" && pwd)/security3.fdb
  printf 'RemoteServicePort = %s\nRemoteBindAddress = localhost\nSecurityDatabase = %s\n' "$port" "$secdb" \
    >"$root/firebird.conf"
  printf 'security.db = %s\n' "$secdb" >"$root/databases.conf"
  FIREBIRD_LOCK=$lock set_password "$secdb"
  ln -sfn /usr/sbin/firebird "$state/fbserver-$port"
  FIREBIRD=$root FIREBIRD_LOCK=$lock "$state/fbserver-$port" >"$state/server.log" 2>&1 &
  echo $! >"$state/server.pid"
  wait_until_listening
}

case "$action" in
start)
  if [ "$port" != 3050 ]; then
    start_private
  fi
  # Another server (the distribution's service) would hold the security database
  # with a password we do not know: stop it, the tests need their own.
  if listening; then
    service firebird3.0 stop >/dev/null 2>&1 || true
    for pid in $(pgrep -x fbguard) $(pgrep -x firebird); do stop_pid "$pid"; done
    for _ in $(seq 50); do listening || break; sleep 0.1; done
  fi
  set_password "$security"
  /usr/sbin/firebird >"$state/server.log" 2>&1 &
  echo $! >"$state/server.pid"
  wait_until_listening
  ;;
stop)
  if [ -f "$state/server.pid" ]; then
    stop_pid "$(cat "$state/server.pid")"
    rm -f "$state/server.pid"
  fi
  ;;
*) echo "uso: $0 start|stop PASTA [PORTA]" >&2; exit 2 ;;
esac
