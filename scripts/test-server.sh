#!/usr/bin/env bash
# Starts or stops the local Firebird server that the server tests use.
#   test-server.sh start STATEDIR   sets the SYSDBA password the program uses, starts the server on 127.0.0.1:3050
#   test-server.sh stop STATEDIR    stops the server this script started
set -euo pipefail
action=${1:?start or stop}
state=${2:?state folder}
password=qk7mz2v9x
security=/var/lib/firebird/3.0/system/security3.fdb
mkdir -p "$state"

listening() { ss -ltn 2>/dev/null | grep -q '127.0.0.1:3050\|\*:3050\|0.0.0.0:3050'; }

# The server does not end on SIGTERM when it runs in the foreground: give it a moment, then kill it.
stop_pid() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 20); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
}

case "$action" in
start)
  # Another server (the distribution's service) would hold the security database
  # with a password we do not know: stop it, the tests need their own.
  if listening; then
    service firebird3.0 stop >/dev/null 2>&1 || true
    for pid in $(pgrep -x fbguard) $(pgrep -x firebird); do stop_pid "$pid"; done
    for _ in $(seq 50); do listening || break; sleep 0.1; done
  fi
  printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$password" \
    | isql-fb -q -user SYSDBA "$security" >/dev/null
  /usr/sbin/firebird >"$state/server.log" 2>&1 &
  echo $! >"$state/server.pid"
  for _ in $(seq 100); do listening && exit 0; sleep 0.1; done
  echo "O servidor Firebird não iniciou; veja $state/server.log" >&2
  exit 1
  ;;
stop)
  if [ -f "$state/server.pid" ]; then
    stop_pid "$(cat "$state/server.pid")"
    rm -f "$state/server.pid"
  fi
  ;;
*) echo "uso: $0 start|stop PASTA" >&2; exit 2 ;;
esac
