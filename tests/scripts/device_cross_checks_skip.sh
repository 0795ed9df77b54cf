#!/usr/bin/env bash
# The cross-checks against the real device recordings (suite DeviceFiles)
# skip where the recordings are missing, each with one line naming the folder
# it looked in, and nothing fails: run with VETTARO_DEVICE_DATA naming an
# empty folder, as a clone without the recordings beside it runs them.
# usage: device_cross_checks_skip.sh <test_recordings_logic>
set -euo pipefail
program=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/no-recordings"
rc=0
VETTARO_DEVICE_DATA=$tmp/no-recordings "$program" --gtest_filter='DeviceFiles.*' >"$tmp/out" 2>&1 || rc=$?
cat "$tmp/out"
ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$tmp/out")
skipped=$(grep -c '^\[  SKIPPED \] DeviceFiles\.[^ ]* (' "$tmp/out" || true)
named=$(grep -c "^no device recordings in $tmp/no-recordings " "$tmp/out" || true)
bad=0
check() { # what, then a command that must hold
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; bad=1; fi
}
check "the run passes" test "$rc" -eq 0
check "some cross-checks ran" test "${ran:-0}" -gt 0
check "every one skipped ($skipped of ${ran:-0})" test "$skipped" -eq "${ran:-0}"
check "each skip names the folder it looked in ($named)" test "$named" -eq "${ran:-0}"
check "none failed" test -z "$(grep '^\[  FAILED  \]' "$tmp/out" || true)"
exit $bad
