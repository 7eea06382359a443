#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time from the seed corpus in
# fuzz/corpus/. The seeds are copied to a scratch corpus, so the repo's stays small; a crash leaves
# its input in build-fuzz/artifacts/ and fails the run (make it a test).
#   fuzz.sh            each target for FUZZ_SECONDS (default 45) seconds
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
seconds=${FUZZ_SECONDS:-45}
build="$root/build-fuzz"
targets=(command_line entitlements property_list)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSHELL_FUZZERS=ON -DSHELL_TESTS=OFF -DSHELL_BENCHMARKS=OFF -DSHELL_WERROR=ON >/dev/null
cmake --build "$build" --target "${targets[@]/%/_fuzzer}"

mkdir -p "$build/artifacts"
passed=0
failed=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp "$root/fuzz/corpus/$target/"* "$corpus/"
  echo "== fuzzing $target for ${seconds}s"
  # The decoders log every refusal on stderr: -close_fd_mask=2 keeps that out, not the reports.
  if "$build/fuzz/${target}_fuzzer" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=8192 -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$build/artifacts/${target}-"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "fuzzing done: $passed target(s) clean, $failed with findings"
[ "$failed" -eq 0 ]
