#!/usr/bin/env bash
# Demo: installs what is missing, builds (Release, build/release), starts three stand-in lock
# systems on this machine (loopback only) and opens the console on them, with settings of its
# own so a user's real settings stay untouched. Quitting the console or Ctrl-C stops the
# stand-ins. Ports can be moved with DEMO_HTTP_PORT and DEMO_TLS_PORT (first of three
# consecutive ports). Without a display it shows the console under Xvfb in screenshots.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

# Without a display the same console and stand-ins run under Xvfb: a short tour is walked by
# scripts/screenshots and written as PNGs (DEMO_SCREENSHOTS picks the folder).
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    shots=$(realpath -m "${DEMO_SCREENSHOTS:-build/demo-screenshots}")
    echo "demo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the demo" \
        "under Xvfb and taking screenshots of a short tour instead."
    scripts/screenshots "$shots"
    echo
    echo "demo: the tour's screenshots are in $shots:"
    (cd "$shots" && ls -1 ./*.png | sed 's|^\./|  |')
    exit 0
fi

scripts/install-deps
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLW_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target lockbox-sim lockwarden-studio

sim=$root/build/release/sim/lockbox-sim
console=$root/build/release/src/lockwarden-studio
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

# The console's own settings location: the stored lock list holds the three stand-ins, two of
# them with their certificate already trusted; "Filiale Köln" shows the trust step.
config=$work/config
mkdir -p "$config/Kestrion GmbH"
fingerprint=$(openssl x509 -in "$root/build/release/sim/certs/cert.pem" -outform DER |
    sha256sum | cut -d' ' -f1)
cat >"$config/Kestrion GmbH/Lockwarden Studio.conf" <<CONF
[General]
hostLength=3
lastLgInId=$admin_id
ListName=Demo Schlösser

[hosts]
host0=127.0.0.1:$tls_port
host1=127.0.0.1:$((tls_port + 1))
host2=127.0.0.1:$((tls_port + 2))

[trustedCertificates]
127.0.0.1_$tls_port=$fingerprint
127.0.0.1_$((tls_port + 2))=$fingerprint
CONF

cat <<INFO

Three stand-in lock systems are running (test doubles on 127.0.0.1 only):

  Hauptstelle Frankfurt  https://127.0.0.1:$tls_port    (web also http://127.0.0.1:$http_port/)
  Filiale Köln           https://127.0.0.1:$((tls_port + 1))    (only SSL; its certificate is not trusted yet)
  Filiale München        https://127.0.0.1:$((tls_port + 2))    (web also http://127.0.0.1:$((http_port + 2))/)

Demo login for the console:  ID-Nummer $admin_id   Passwort $admin_password

"Filiale Köln" shows "Zertifikat nicht vertrauenswürdig": right-click it and choose
"Zertifikat vertrauen..." to compare and trust its fingerprint:
  $fingerprint

"Filiale München" drops out one minute after the start and comes back 45 seconds later:
the status bar names it, its row is highlighted, and the counts follow.

Opening the console now. Quit it (Datei > Beenden) or press Ctrl-C here to stop everything.
INFO

# set_fault PORT MODE: switches a stand-in's fault through its loopback control page.
set_fault() {
    exec 3<>"/dev/tcp/127.0.0.1/$1" || return 0
    printf 'GET /lwsim/fault?mode=%s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$2" >&3
    cat <&3 >/dev/null || true
    exec 3<&-
}
(sleep 60 && set_fault $((http_port + 2)) drop && sleep 45 &&
    set_fault $((http_port + 2)) none) &
pids+=($!)

XDG_CONFIG_HOME=$config "$console" || true
