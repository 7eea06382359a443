#!/usr/bin/env bash
# build.sh [--target NAME]... DIR [cmake options...]: configures (once) and builds the project into
# DIR: every target, or only the named ones and what they need.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=()
while [ "${1:-}" = "--target" ]; do
  targets+=(--target "$2")
  shift 2
done
dir=$1
shift
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" "${targets[@]}"
