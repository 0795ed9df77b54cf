#!/usr/bin/env bash
# The build as CMake configured it compiles through the warning launcher: a
# source with a planted warning, compiled by the very command the build runs
# for one of its objects (its object and source swapped for the planted
# ones), leaves the compiler's words beside its object, where test.sh looks.
# usage: configured_compile_keeps_warnings.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One of the program's own sources (not one the build generates); the list is
# read whole before it is searched, so no pipe closes early under pipefail.
targets=$(ninja -C "$build" -t targets all)
obj=$(sed -n '/_autogen\//d; s/^\([^ ]*\.cpp\.o\): .*/\1/p' <<<"$targets" | sed -n 1p)
[ -n "$obj" ] || { echo "FAILED: the build has no C++ object"; exit 1; }
cmd=$(ninja -C "$build" -t commands "$obj" | tail -1)
src=$(sed -n 's/.* -c \([^ ]*\).*/\1/p' <<<"$cmd")
[ -n "$src" ] || { echo "FAILED: no source in the compile of $obj: $cmd"; exit 1; }
printf 'int planted() { int unused = 0; return 0; }\n' >"$tmp/planted.cpp"
planted=${cmd//"$obj"/"$tmp/planted.o"}
planted=${planted//"$src"/"$tmp/planted.cpp"}
echo "compiling as $obj is compiled: $planted"

rc=0
(cd "$build" && bash -c "$planted") >"$tmp/out" 2>&1 || rc=$?
bad=0
check() { # what, then a command that must hold
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; cat "$tmp/out"; bad=1; fi
}
check "the planted source compiles" test "$rc" -eq 0
check "its object is made" test -s "$tmp/planted.o"
check "the warning is kept beside the object" grep -qs "unused" "$tmp/planted.o.warnings"
exit $bad
