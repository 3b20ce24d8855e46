#!/usr/bin/env bash
# Demo: installs what is missing, builds (Release, build/release) and starts three stand-in lock
# systems on this machine (loopback only), prints how to reach them and stops them on Ctrl-C.
# Ports can be moved with DEMO_HTTP_PORT and DEMO_TLS_PORT (first of three consecutive ports).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

scripts/install-deps
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLW_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target lockbox-sim

sim=$root/build/release/sim/lockbox-sim
http_port=${DEMO_HTTP_PORT:-18080}
tls_port=${DEMO_TLS_PORT:-18443}
admin_id=4711
admin_password=Tresor-2024
work=$(mktemp -d "${TMPDIR:-/tmp}/lockwarden-demo.XXXXXX")

pids=()
stop_all() {
    trap - INT TERM EXIT
    if [ ${#pids[@]} -gt 0 ]; then
        echo
        echo "Stopping the stand-in lock systems..."
        kill "${pids[@]}" 2>/dev/null || true
        wait "${pids[@]}" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# start_box INDEX NAME SEED MEMBERS LOCKS [extra options…]
start_box() {
    local i=$1 name=$2 seed=$3 members=$4 locks=$5
    shift 5
    "$sim" --port $((http_port + i)) --tls-port $((tls_port + i)) \
        --server-name "$name" --seed "$seed" --members "$members" --locks "$locks" \
        --admin-id "$admin_id" --admin-password "$admin_password" \
        --db "$work/box$i.sqlite" "$@" >"$work/box$i.log" 2>&1 &
    pids+=($!)
}

start_box 0 "Hauptstelle Frankfurt" 11 120 3
start_box 1 "Filiale Köln" 12 45 2 --only-ssl
start_box 2 "Filiale München" 13 30 1

for i in 0 1 2; do
    for _ in $(seq 100); do
        grep -q '^ready$' "$work/box$i.log" 2>/dev/null && break
        if ! kill -0 "${pids[$i]}" 2>/dev/null; then
            echo "demo: stand-in $i did not start:" >&2
            cat "$work/box$i.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    grep -q '^ready$' "$work/box$i.log" || { echo "demo: stand-in $i is not ready" >&2; exit 1; }
done

cat <<INFO

Three stand-in lock systems are running (test doubles on 127.0.0.1 only):

  Hauptstelle Frankfurt  API https://127.0.0.1:$tls_port/lockwarden2.api    web http://127.0.0.1:$http_port/
  Filiale Köln           API https://127.0.0.1:$((tls_port + 1))/lockwarden2.api    web https://127.0.0.1:$((tls_port + 1))/  (only SSL)
  Filiale München        API https://127.0.0.1:$((tls_port + 2))/lockwarden2.api    web http://127.0.0.1:$((http_port + 2))/

  Lock systems for the console: 127.0.0.1:$tls_port, 127.0.0.1:$((tls_port + 1)), 127.0.0.1:$((tls_port + 2))
  Administrator: user number $admin_id, password $admin_password
  HTTPS uses a self-signed test certificate (build/release/sim/certs/cert.pem).
  Plain HTTP of each box: ports $http_port to $((http_port + 2)).

Press Ctrl-C to stop them.
INFO

wait "${pids[@]}"
