#!/usr/bin/env bash
# Writes app/app-shell.order: the functions of app-shell that its launches run (a fresh container, a
# downloaded bundle chosen, a warm container, a launch with a URL), found with valgrind's callgrind
# on a release build. The link puts those functions side by side (see app/CMakeLists.txt), so that a
# launch touches fewer pages of code. Run it again after changes to what a launch does; names that
# no longer exist are ignored by the link, new ones are merely left in place. The build is one of its
# own, linked without that order: valgrind names no object for code in the launch section, so a list
# written from an ordered build would lose the very functions it already places.
#   scripts/launch-order.sh        (build folder: $BUILD_DIR or build-launch-order/; needs valgrind)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-launch-order}
command -v valgrind >/dev/null || { echo "launch-order.sh: needs valgrind (apt-get install valgrind)" >&2; exit 1; }
"$root/scripts/build.sh" --target app-shell "$build" -DCMAKE_BUILD_TYPE=Release -DSHELL_LAUNCH_ORDER=OFF >&2
app=$build/app/app-shell
sample=$build/app/sample.app

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
launch() {  # launch NAME CONTAINER [ARGUMENTS...]
  local name=$1 container=$2
  shift 2
  valgrind --tool=callgrind --demangle=no --dump-instr=no --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$work/$name.out" "$app" --container "$container" --app "$sample" --run-for 0 "$@" \
    </dev/null >/dev/null 2>"$work/$name.log" || { cat "$work/$name.log" >&2; exit 1; }
}

mkdir -p "$work/fresh" "$work/downloaded/Documents/ota/active"
launch fresh "$work/fresh"
cp "$sample/main.jsbundle" "$work/downloaded/Documents/ota/active/index.bundle"
launch downloaded-first "$work/downloaded"
launch downloaded "$work/downloaded"
rm -r "$work/downloaded/Documents/ota"
launch warm "$work/downloaded"
launch url "$work/downloaded" --url "https://example.com/path?query=1"

# Each function once, in the order the runs first name it; only the program's own, and only names
# a section can carry (callgrind marks recursion levels with a "'N" suffix).
{
  echo "# Functions that app-shell's launches run, placed side by side by the link."
  echo "# Written by scripts/launch-order.sh; one mangled name a line."
  for run in fresh downloaded-first downloaded warm url; do
    awk '/^ob=/ { mine = ($0 ~ /\/app-shell$/) } /^fn=/ && mine { print substr($0, 4) }' "$work/$run.out"
  done | sed "s/'[0-9]*\$//" | grep -E '^[A-Za-z0-9_.$]+$' | awk '!seen[$0]++'
} >"$root/app/app-shell.order"
echo "wrote $root/app/app-shell.order ($(grep -vc '^#' "$root/app/app-shell.order") functions)" >&2
