#!/usr/bin/env bash
# The compile launcher lets a compile's messages and status through and keeps
# what the compiler said about an object beside it, in OBJECT.warnings, also
# with a launcher of the user's own inside it (as ccache is); a compile
# without a word, or a failed one, leaves no such file.
# usage: record_warnings_beside_object.sh <record-warnings.sh> <C++ compiler>
set -euo pipefail
launcher=$1
cxx=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
mkdir obj
compile() { # source, then a launcher of one's own if any: obj/a.o through the launcher
  printf '%s\n' "$1" >a.cpp
  shift
  rc=0
  "$launcher" "$@" "$cxx" -Wall -Wextra -c a.cpp -o obj/a.o >out 2>&1 || rc=$?
}
bad=0
check() { # what, then a command that must hold
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; cat out; bad=1; fi
}
warns='int f() { int unused = 0; return 0; }'

compile "$warns"
check "a warning fails no compile" test "$rc" -eq 0
check "the object is made" test -s obj/a.o
check "the warning is shown" grep -q "unused" out
check "the warning is kept beside the object" grep -qs "warning:.*unused" obj/a.o.warnings
compile 'int f() { return 0; }'
check "a compile without a word leaves no record" test ! -e obj/a.o.warnings
compile "$warns" env
check "with a launcher inside, the warning is kept" grep -qs "warning:.*unused" obj/a.o.warnings
compile 'int f() { return undeclared; }'
check "a failed compile fails" test "$rc" -ne 0
check "its error is shown" grep -q "undeclared" out
check "a failed compile leaves no record" test ! -e obj/a.o.warnings
exit $bad
