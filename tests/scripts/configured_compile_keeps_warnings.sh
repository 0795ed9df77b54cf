#!/usr/bin/env bash
# The build as CMake configured it compiles through the warning launcher:
# every compile command of every target (those built only on request
# included) starts with it, but the one documented exception, the bench's
# copy of an older XML reader (target xml_reader_bench_before), which is
# measured as it was, warnings and all. And a source with a planted warning,
# compiled by the very command the build runs for one of its objects (its
# object and source swapped for the planted ones), leaves the compiler's words
# beside its object, where test.sh looks.
# usage: configured_compile_keeps_warnings.sh <build folder> <scripts/record-warnings.sh>
set -euo pipefail
build=$(cd "$1" && pwd)
launcher=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bad=0
check() { # what, then a command that must hold
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; [ -s "$tmp/out" ] && cat "$tmp/out"; bad=1; fi
}

# Every compile rule of the build but the exception's; ninja prints their
# commands one a line (as JSON strings, whose escapes do not touch the first
# word). Lists are read whole before they are searched, so no pipe closes
# early under pipefail.
rules=$(ninja -C "$build" -t rules)
compile_rules=$(grep -E '^(C|CXX)_COMPILER__' <<<"$rules" | grep -v '^CXX_COMPILER__xml_reader_bench_before_' || true)
[ -n "$compile_rules" ] || { echo "FAILED: the build has no compile rule"; exit 1; }
# shellcheck disable=SC2086 # one rule a word
ninja -C "$build" -t compdb $compile_rules >"$tmp/compdb.json"
sed -n 's/^ *"command": "\(.*\)",$/\1/p' "$tmp/compdb.json" >"$tmp/commands"
total=$(wc -l <"$tmp/commands")
without=$(awk -v l="$launcher" '$1 != l' "$tmp/commands")
check "the build has compile commands ($total)" test "$total" -gt 0
check "every compile command starts with the warning launcher" test -z "$without"
if [ -n "$without" ]; then
  echo "compiled without $launcher:"
  sed 's/.* -o \([^ ]*\).*/  \1/' <<<"$without"
fi

# One of the program's own sources (not one the build generates).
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
check "the planted source compiles" test "$rc" -eq 0
check "its object is made" test -s "$tmp/planted.o"
check "the warning is kept beside the object" grep -qs "unused" "$tmp/planted.o.warnings"
exit $bad
