#!/usr/bin/env bash
# Sets up the machine, builds, and runs the app shell on the sample app bundle. Arguments go to
# app-shell (see --help); type commands on standard input: reload, open URL, activity TYPE [URL], quit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release >&2
exec "$root/build/app/app-shell" "$@"
