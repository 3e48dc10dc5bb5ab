#!/usr/bin/env bash
# Sourced by the test command: starts a private PostgreSQL on 127.0.0.1 for the tests and
# exports KELVORA_TEST_PG_HOST / _PORT / _USER, and KELVORA_TEST_PG_LOG, the server's log (a
# session that turns log_statement on there shows each statement it sent, to count round
# trips). The server stops when the shell exits.

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pg_bin" ]; then
    echo "PostgreSQL is not installed" >&2
    return 1
fi

KELVORA_PG_DIR=$(mktemp -d /tmp/kelvora-pg.XXXXXX)
KELVORA_TEST_PG_PORT=${KELVORA_TEST_PG_PORT:-$(( 20000 + RANDOM % 20000 ))}

run_pg() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$KELVORA_PG_DIR"
    KELVORA_TEST_PG_USER=postgres
else
    KELVORA_TEST_PG_USER=$(id -un)
fi

run_pg "$pg_bin/initdb" -D "$KELVORA_PG_DIR/data" -U "$KELVORA_TEST_PG_USER" -A trust \
    --no-sync -E UTF8 --locale=C.UTF-8 >"$KELVORA_PG_DIR/initdb.log" 2>&1 ||
    { cat "$KELVORA_PG_DIR/initdb.log" >&2; return 1; }

# A port that happens to be taken gets another try on another port.
kelvora_pg_started=0
for _try in 1 2 3 4 5; do
    if run_pg "$pg_bin/pg_ctl" -D "$KELVORA_PG_DIR/data" -l "$KELVORA_PG_DIR/server.log" -w -t 60 \
        -o "-p $KELVORA_TEST_PG_PORT -k $KELVORA_PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
        start >/dev/null; then
        kelvora_pg_started=1
        break
    fi
    KELVORA_TEST_PG_PORT=$(( 20000 + RANDOM % 20000 ))
done
if [ "$kelvora_pg_started" -ne 1 ]; then
    cat "$KELVORA_PG_DIR/server.log" >&2
    return 1
fi

kelvora_stop_pg() {
    run_pg "$pg_bin/pg_ctl" -D "$KELVORA_PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$KELVORA_PG_DIR"
}
trap kelvora_stop_pg EXIT

export KELVORA_TEST_PG_HOST=127.0.0.1
export KELVORA_TEST_PG_PORT
export KELVORA_TEST_PG_USER
export KELVORA_TEST_PG_LOG="$KELVORA_PG_DIR/server.log"
echo "PostgreSQL for the tests on 127.0.0.1:$KELVORA_TEST_PG_PORT"
