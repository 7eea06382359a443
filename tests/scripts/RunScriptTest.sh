#!/usr/bin/env bash
# scripts/run.sh keeps standard output for the program's JSON lines: whatever setting up the machine
# and building print goes to standard error. Runs a copy of the script beside stand-ins for the
# set-up (which prints as a package installation does), the build and the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts" "$work/build/app"
cp "$root/scripts/run.sh" "$work/scripts/run.sh"
cat >"$work/scripts/setup.sh" <<'STUB'
#!/usr/bin/env bash
echo "Selecting previously unselected package libexample."
echo "Setting up libexample (1.0) ..."
STUB
cat >"$work/scripts/build.sh" <<'STUB'
#!/usr/bin/env bash
echo "[1/1] Linking CXX executable app/app-shell"
STUB
cat >"$work/build/app/app-shell" <<'STUB'
#!/usr/bin/env bash
echo "{\"event\":\"bundle-loaded\",\"arguments\":\"$*\"}"
STUB
chmod +x "$work/scripts/"*.sh "$work/build/app/app-shell"

passed=0
failed=0
check() { # name, then a command that must succeed
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $name" >&2
    failed=$((failed + 1))
  fi
}

"$work/scripts/run.sh" --run-for 0 >"$work/out" 2>"$work/err"
check "standard output holds the program's line alone" \
  test "$(cat "$work/out")" = '{"event":"bundle-loaded","arguments":"--run-for 0"}'
check "the installation's lines go to standard error" grep -q "Setting up libexample" "$work/err"
check "the build's lines go to standard error" grep -q "Linking CXX executable" "$work/err"
if [ "$failed" -ne 0 ]; then
  echo "standard output was:" >&2
  cat "$work/out" >&2
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
