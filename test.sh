#!/usr/bin/env bash
# Installs what is missing, builds and runs every test suite:
#   1. the whole suite built with AddressSanitizer + UndefinedBehaviorSanitizer,
#   2. the concurrency suites built with ThreadSanitizer.
# Tests run offscreen against stand-in lock boxes on 127.0.0.1 and a private secret service.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan-qt.supp"

run_suite() { # build dir, sanitizer, ctest arguments…
    local dir=$1 san=$2
    shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLW_SANITIZE="$san" \
        -DLW_WERROR=ON -DLW_BUILD_BENCH=OFF >/dev/null
    cmake --build "$dir" -j "$jobs"
    ./scripts/with-keyring ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: every suite"
run_suite build/asan address

echo "== ThreadSanitizer: concurrency suites"
run_suite build/tsan thread -L concurrency
