#!/usr/bin/env bash
# The test and run commands configure the build alike, so switching between
# them rebuilds nothing; the test command fails on the warnings the build kept
# beside an object (record-warnings.sh), also those of an object that an
# earlier build (the run command's) compiled, while the run command never
# fails for one. The scripts run in a copy of the tree whose setup step only
# notes its arguments, with a build folder of three objects, a program that
# says it started and a ctest that says it ran.
# usage: test_and_run_build_alike.sh <test.sh> <run.sh>
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/tree/scripts" "$tmp/tree/build/bin" "$tmp/tree/build/obj" "$tmp/bin"
cp "$1" "$tmp/tree/scripts/test.sh"
cp "$2" "$tmp/tree/scripts/run.sh"
printf '#!/usr/bin/env bash\necho "$*" >"%s/setup-args"\n' "$tmp" >"$tmp/tree/scripts/setup.sh"
printf '#!/usr/bin/env bash\necho started\n' >"$tmp/tree/build/bin/vettaro"
printf '#!/usr/bin/env bash\necho "ctest ran"\n' >"$tmp/bin/ctest"
chmod +x "$tmp/tree/scripts/"*.sh "$tmp/tree/build/bin/vettaro" "$tmp/bin/ctest"
cat >"$tmp/tree/build/build.ninja" <<'NINJA'
rule cc
  command = touch $out
build obj/a.o: cc ../a.cpp
build obj/b.o: cc ../b.cpp
build obj/c.o: cc ../c.cpp
NINJA

bad=0
run() { # test|run: the script's output in $tmp/out, its status in rc
  rc=0
  (cd "$tmp" && DISPLAY=:99 VETTARO_BUILD_DIR= PATH="$tmp/bin:$PATH" bash "tree/scripts/$1.sh") >"$tmp/out" 2>&1 || rc=$?
  cp "$tmp/setup-args" "$tmp/setup-args-$1"
}
check() { # what, then a command that must hold
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; cat "$tmp/out"; bad=1; fi
}

run test
check "test.sh passes a build without warnings" test "$rc" -eq 0
check "test.sh runs the tests" grep -q "ctest ran" "$tmp/out"
run run
check "run.sh starts the program" grep -q started "$tmp/out"
check "test.sh and run.sh configure alike" cmp -s "$tmp/setup-args-test" "$tmp/setup-args-run"

# A warning kept by an earlier build of b.o (run.sh's), which this one did not redo.
printf 'b.cpp:3:7: warning: unused variable '"'"'n'"'"' [-Wunused-variable]\n' >"$tmp/tree/build/obj/b.o.warnings"
run run
check "run.sh starts the program despite a warning" grep -q started "$tmp/out"
run test
check "test.sh fails on a warning an earlier build kept" test "$rc" -ne 0
check "test.sh shows the warning and its object" \
  bash -c "grep -q 'obj/b.o' '$tmp/out' && grep -q 'unused variable' '$tmp/out'"
check "test.sh runs no test then" bash -c "! grep -q 'ctest ran' '$tmp/out'"

# The record of an object the build no longer makes (its source removed).
mv "$tmp/tree/build/obj/b.o.warnings" "$tmp/tree/build/obj/gone.o.warnings"
run test
check "a record of an object no longer built does not count" test "$rc" -eq 0
exit $bad
