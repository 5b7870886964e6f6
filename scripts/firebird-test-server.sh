#!/usr/bin/env bash
# Starts or stops the Firebird server that the network tests use, on loopback only.
#   firebird-test-server.sh start STATEDIR   prints the environment the tests read
#   firebird-test-server.sh stop STATEDIR
set -euo pipefail
action=$1
state=$2
security=/var/lib/firebird/3.0/system/security3.fdb
port=3050

case "$action" in
start)
  mkdir -p "$state/data"
  # Users are created while the server is stopped, straight in the security database.
  if pgrep -x firebird >/dev/null; then
    # A server started by the package holds the security database; the tests need their own.
    echo "stopping the Firebird server that is already running" >&2
    invoke-rc.d firebird3.0 stop >/dev/null 2>&1 || true
    pkill -x firebird || true
    for _ in $(seq 1 50); do pgrep -x firebird >/dev/null || break; sleep 0.1; done
    pkill -9 -x firebird || true
    for _ in $(seq 1 20); do pgrep -x firebird >/dev/null || break; sleep 0.1; done
    if pgrep -x firebird >/dev/null; then
      echo "the running Firebird server did not stop" >&2
      exit 1
    fi
  fi
  isql-fb -q -user SYSDBA "$security" >/dev/null <<SQL
create or alter user ${ZELV_DB_USER:-DEMO} password '${ZELV_DB_PASSWORD:-wendalorik}' using plugin Srp;
grant create database to user ${ZELV_DB_USER:-DEMO};
commit;
SQL
  # The packaged configuration binds remote connections to localhost.
  grep -Eq '^\s*RemoteBindAddress\s*=\s*(localhost|127\.0\.0\.1|::1)' /etc/firebird/3.0/firebird.conf \
    || { echo "firebird.conf does not bind the server to loopback" >&2; exit 1; }
  /usr/sbin/firebird >"$state/server.log" 2>&1 &
  echo $! >"$state/server.pid"
  for _ in $(seq 1 50); do
    if ! kill -0 "$(cat "$state/server.pid")" 2>/dev/null; then
      break
    fi
    # The server binds to "localhost", which resolves to 127.0.0.1 or ::1 by the hosts file:
    # reach it by the same name.
    if (exec 3<>/dev/tcp/localhost/$port) 2>/dev/null; then
      echo "ZELV_TEST_SERVER=localhost"
      echo "ZELV_TEST_SERVER_DIR=$state/data"
      exit 0
    fi
    sleep 0.2
  done
  echo "the Firebird server did not start:" >&2
  cat "$state/server.log" >&2
  exit 1
  ;;
stop)
  if [ -f "$state/server.pid" ]; then
    pid=$(cat "$state/server.pid")
    # The server's own shutdown on SIGTERM can take long; the test databases are disposable.
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$state/server.pid"
  fi
  ;;
*)
  echo "usage: $0 start|stop STATEDIR" >&2
  exit 2
  ;;
esac
