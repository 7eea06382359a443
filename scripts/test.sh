#!/usr/bin/env bash
# Sets up the machine, builds with warnings as errors and runs every test.
#   test.sh              the tests on a release build
#   test.sh --sanitizers the same, then again under ASan+UBSan and under ThreadSanitizer
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)

run_suite() {
  local dir=$1
  shift
  "$root/scripts/build.sh" "$dir" -DSHELL_WERROR=ON "$@"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

run_suite "$root/build" -DCMAKE_BUILD_TYPE=Release
if [ "${1:-}" = "--sanitizers" ]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHELL_SANITIZE=address -DSHELL_BENCHMARKS=OFF
  echo "== ThreadSanitizer"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    run_suite "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHELL_SANITIZE=thread -DSHELL_BENCHMARKS=OFF
fi
