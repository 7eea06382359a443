#!/usr/bin/env bash
# Sets up the machine, builds app-shell and the sample app bundle (only those: scripts/test.sh builds
# the tests and benchmarks), and runs it on the bundle. Arguments go to app-shell (see --help); type
# commands on standard input: reload, open URL, activity TYPE [URL], quit. Standard output carries
# only the program's own: what the set-up and the build print goes to standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >&2
"$root/scripts/build.sh" --target app-shell "$root/build" -DCMAKE_BUILD_TYPE=Release >&2
exec "$root/build/app/app-shell" "$@"
