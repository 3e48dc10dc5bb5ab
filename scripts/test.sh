#!/usr/bin/env bash
# Installs, builds, starts a private PostgreSQL and runs every test.
#
# --sanitize: builds into build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the unit tests and the counter trial there (not the end-to-end roads). Any report
# of either sanitizer, in a test or in a process a test started, fails the run.
#
# KELVORA_JOBS: how many compilers and tests run at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${KELVORA_JOBS:-$(nproc)}

sanitize=0
case "${1:-}" in
    "") ;;
    --sanitize) sanitize=1 ;;
    *)
        echo "usage: bash scripts/test.sh [--sanitize]" >&2
        exit 2
        ;;
esac

bash scripts/install-deps.sh

if [ "$sanitize" -eq 0 ]; then
    BUILD=${KELVORA_BUILD_DIR:-build}
    # Line tables only: a failure's backtrace still names every function and line, and the
    # build takes a fifth of the disk (every test links the program's libraries in whole).
    cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORA_BUILD_TESTS=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
    cmake --build "$BUILD" -j"$jobs"

    source scripts/pg-test-server.sh

    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$BUILD" --output-on-failure -j"$jobs"
    exit 0
fi

BUILD=${KELVORA_SANITIZE_BUILD_DIR:-build-sanitize}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
# -O1 and line tables only: the reports name every function and line, and the build takes
# far less time than with full debug information.
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORA_BUILD_TESTS=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags"
cmake --build "$BUILD" -j"$jobs"

source scripts/pg-test-server.sh

# The first report ends the process with a failure, so the test fails and ctest shows the
# report. A report from a process whose end a test does not look at is still in the log.
# intercept_tls_get_addr=0: GCC's sanitizer runtime (up to GCC 13) takes a thread's dynamic TLS
# block for one with the header glibc dropped in 2.25 whenever the block happens to start 16
# bytes past a page, reads a bogus range from it, and the leak check's tracer then dies on it
# at the process's end, after every test case passed (google/sanitizers#1322). Without the
# interceptor the leak check leaves dynamic TLS blocks out and runs to the end.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

status=0
ctest --test-dir "$BUILD" --output-on-failure -j"$jobs" -LE e2e || status=$?

log="$BUILD/Testing/Temporary/LastTest.log"
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$log"; then
    grep -nE -A3 "ERROR: (Address|Leak)Sanitizer|runtime error:" "$log" >&2
    echo "The sanitizers reported faults (above; whole reports in $log)." >&2
    status=1
fi
exit "$status"
