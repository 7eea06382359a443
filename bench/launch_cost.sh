#!/usr/bin/env bash
# Builds (release) and runs the launch-cost comparison: app-shell --run-for 0 on the sample bundle
# against the plain launch (the same work as a plain program, the target) and a hello world (for
# reference), interleaved, median ratios of ROUNDS rounds for a warm container, a downloaded bundle
# chosen and a fresh container (see bench/LaunchCost.cpp).
#   bench/launch_cost.sh [ROUNDS]      (default 200; build folder: $BUILD_DIR or build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh" --target launch_cost "$build" -DCMAKE_BUILD_TYPE=Release
"$build/bench/launch_cost" "${1:-200}"
