#!/usr/bin/env bash
# Builds Vettaro and runs every test headless.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# --sanitize: the program and every test built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, in a folder of their own
# (build-asan/, or VETTARO_SANITIZE_BUILD_DIR); any report but a leak's stops
# its test program and fails the run.
if [ "${1:-}" = "--sanitize" ]; then
  ./scripts/setup.sh --sanitize
  BUILD_DIR=${VETTARO_SANITIZE_BUILD_DIR:-build-asan}
  export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
else
  ./scripts/setup.sh
  BUILD_DIR=${VETTARO_BUILD_DIR:-build}
fi
# A warning fails the checks, with the compiler and Qt of the release they run
# on: they keep the code free of them. Every compile kept what the compiler
# said beside its object (scripts/record-warnings.sh), this build's or an
# earlier one's (run.sh's) that this one did not redo. Records of objects the
# build no longer makes (a source file removed) do not count.
warned=$(LC_ALL=C comm -12 \
  <(cd "$BUILD_DIR" && find . -name '*.warnings' -size +0c | sed 's|^\./||; s|\.warnings$||' | LC_ALL=C sort) \
  <(ninja -C "$BUILD_DIR" -t targets all | sed 's/: [^:]*$//' | LC_ALL=C sort))
if [ -n "$warned" ]; then
  while IFS= read -r object; do
    echo "test.sh: warnings compiling $object:"
    cat "$BUILD_DIR/$object.warnings"
  done <<<"$warned"
  echo "test.sh: $(wc -l <<<"$warned") object(s) compiled with warnings (above): mend them." >&2
  exit 1
fi
export QT_QPA_PLATFORM=offscreen
out=$(mktemp)
trap 'rm -f "$out"' EXIT
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" | tee "$out"
# A test that cannot run here (the device recordings of the cross-checks not
# beside the checkout, a process that may not mount) is skipped, which fails
# nothing, and says why in one line: each such line is shown after the run.
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$out")
log=$BUILD_DIR/Testing/Temporary/LastTest.log
if [ -n "$skipped" ] && [ -f "$log" ]; then
  awk 'NR == FNR { skipped[$0] = 1; next }
       /^[0-9]+\/[0-9]+ Test: / { name = $3; next }
       !(name in skipped) { next }
       /: Skipped$/ { if ((getline why) > 0) print "test.sh: skipped " name ": " why; next }
       /^skipped: / { print "test.sh: skipped " name ": " substr($0, 10) }' <(printf '%s\n' "$skipped") "$log"
fi
