#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server tests.
# usage: tests/server/pg-cluster.sh start|stop|halt|resume DIR
# start: a fresh cluster in DIR (a leftover one there is stopped and removed
# first), listening on a Unix socket in DIR only, trust for local users, with
# the database "tellmont_test" owned by the role "tellmont". As root the
# server runs as a plain user (tellmont-test).
# stop: stops the server and removes DIR.
# halt / resume: stops the server of DIR and starts it again, keeping its data
# (a server that went away in the middle of a session).
# TELLMONT_PG_OPTIONS: more server settings ("-c lc_messages=de_DE.UTF-8").
set -euo pipefail

action=${1:-}
dir=${2:-}
[[ -n "$action" && -n "$dir" ]] || { echo "usage: $0 start|stop|halt|resume DIR" >&2; exit 2; }

bindir=${PG_BINDIR:-}
if [[ -z "$bindir" ]]; then
    for d in /usr/lib/postgresql/*/bin; do [[ -x "$d/initdb" ]] && bindir=$d; done
fi
[[ -n "$bindir" && -x "$bindir/initdb" ]] || { echo "PostgreSQL server binaries not found (install postgresql)" >&2; exit 1; }

runuser_=()
owner=$(id -un)
if [[ $(id -u) -eq 0 ]]; then
    owner=tellmont-test
    id -u "$owner" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$owner"
    runuser_=(runuser -u "$owner" --)
fi

stop_server() {
    if [[ -f "$dir/data/postmaster.pid" ]]; then
        "${runuser_[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    # A server whose pg_ctl could not reach it (killed run): end it by its pid file.
    if [[ -f "$dir/data/postmaster.pid" ]]; then
        pid=$(head -1 "$dir/data/postmaster.pid" 2>/dev/null || true)
        [[ -n "$pid" ]] && kill -QUIT "$pid" 2>/dev/null || true
        sleep 1
    fi
}

case "$action" in
start)
    stop_server
    rm -rf "$dir"
    mkdir -p "$dir"
    [[ $(id -u) -eq 0 ]] && chown "$owner" "$dir"
    "${runuser_[@]}" "$bindir/initdb" -D "$dir/data" -U tellmont --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; exit 1; }
    # Socket only: no TCP port, so parallel runs never collide.
    "${runuser_[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c full_page_writes=off ${TELLMONT_PG_OPTIONS:-}" start >/dev/null \
        || { cat "$dir/server.log" >&2; exit 1; }
    # A database of character type C: ILIKE folds only ASCII there, so the
    # tests show that searches fold every letter on any server.
    "${runuser_[@]}" "$bindir/createdb" -h "$dir" -p 5432 -U tellmont --locale=C --template=template0 tellmont_test
    echo "cluster up in $dir (user $owner)"
    ;;
stop)
    stop_server
    rm -rf "$dir"
    ;;
halt)
    "${runuser_[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
resume)
    "${runuser_[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c full_page_writes=off ${TELLMONT_PG_OPTIONS:-}" start >/dev/null \
        || { cat "$dir/server.log" >&2; exit 1; }
    ;;
*)
    echo "usage: $0 start|stop|halt|resume DIR" >&2
    exit 2
    ;;
esac
