#!/usr/bin/env bash
# Installs what is missing, builds and runs every test suite:
#   0. every C++ file formatted as .clang-format says (scripts/check-format), and the English
#      translation complete with no German text outside tr() (scripts/check-translations),
#      and every folder of src/ including only folders below it (scripts/check-layers),
#   1. the whole suite built with AddressSanitizer + UndefinedBehaviorSanitizer,
#   2. the concurrency suites built with ThreadSanitizer,
#   3. the hardened Release build: hardening, unit suites, installing and the .deb
#      (scripts/check-install).
# Tests run offscreen against stand-in lock boxes on 127.0.0.1, each suite with its own
# private secret service.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps

echo "== Formatting"
scripts/check-format

echo "== Translations"
scripts/check-translations

echo "== Layers"
scripts/check-layers

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$PWD/tests/tsan-qt.supp"

configure() { # build dir, sanitizer, shared libraries (ON/OFF)
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLW_SANITIZE="$2" \
        -DLW_WERROR=ON -DLW_BUILD_BENCH=OFF -DLW_SHARED_LIBS="$3" >/dev/null
}
run_ctest() { # build dir, ctest arguments…
    local dir=$1
    shift
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: every suite"
# Shared libraries: each of the many suites links in a fraction of the time.
configure build/asan address ON
cmake --build build/asan -j "$jobs"
run_ctest build/asan

echo "== ThreadSanitizer: concurrency suites"
# Static: the suppressions of Qt's own reference counting (tests/tsan-qt.supp) match the frames
# of a static link only.
configure build/tsan thread OFF
# Build only what the concurrency suites need: their executables and the stand-ins.
mapfile -t suites < <(ctest --test-dir build/tsan -N -L concurrency | sed -n 's/^ *Test *#[0-9]*: *//p')
if [ ${#suites[@]} -gt 0 ]; then
    cmake --build build/tsan -j "$jobs" --target "${suites[@]}" lockbox-sim staffdir-sim
    run_ctest build/tsan -L concurrency
fi

echo "== Hardened Release build: hardening, unit suites, install, package"
scripts/check-install
