#!/bin/sh
# The compiler launcher of every build (CMakeLists.txt puts it first in each
# compile command): runs the compile it is given (a launcher of the user's
# own, such as ccache, then the compiler) and lets its messages through. What
# the compiler says about an object it compiled is kept beside the object, in
# OBJECT.warnings; an object compiled without a word, or not at all, has no
# such file. No build fails for a warning, so the test command and the run
# command compile alike and switching between them rebuilds nothing;
# scripts/test.sh fails on the records after building, those of objects an
# earlier build compiled included.
obj=
prev=
for arg in "$@"; do
  [ "$prev" = "-o" ] && obj=$arg
  prev=$arg
done
[ -n "$obj" ] || exec "$@"

record=$obj.warnings
"$@" 2>"$record.new"
rc=$?
cat "$record.new" >&2
if [ "$rc" -eq 0 ] && [ -s "$record.new" ]; then
  mv -f "$record.new" "$record"
else
  rm -f "$record.new" "$record"
fi
exit "$rc"
