#!/usr/bin/env bash
# The linked-package check must fail on a setup list that leaves out a package
# the build links: the spreadsheet library's development files, which no other
# package of the list brings in.
# usage: linked_packages_check_catches_a_missing_one.sh <check> <build-dir> <setup-script>
set -euo pipefail
check=$1 build=$2 setup=$3
left_out=libxlsxwriter-dev
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Lists are read whole before they are searched: with pipefail, a search that
# stops at its first match can make the listing fail on a closed pipe.
listed=$(bash "$setup" --list-packages)
grep -qx "$left_out" <<< "$listed" || { echo "$setup does not list $left_out"; exit 1; }
sed "s/[[:space:]]$left_out\b//" "$setup" > "$tmp/setup.sh"
listed=$(bash "$tmp/setup.sh" --list-packages)
if grep -qx "$left_out" <<< "$listed"; then
  echo "could not take $left_out out of the list"; exit 1
fi

set +e
out=$(bash "$check" "$build" "$tmp/setup.sh")
rc=$?
set -e
echo "$out"
[ $rc -ne 0 ] || { echo "the check passed a list without $left_out"; exit 1; }
grep -q "^MISSING .*libxlsxwriter\.so.*$left_out" <<< "$out" \
  || { echo "the check did not name $left_out as the missing package"; exit 1; }
missing=$(grep '^MISSING' <<< "$out" || true)
if grep -qv "$left_out" <<< "$missing"; then
  echo "the check named other packages as missing"; exit 1
fi
echo "ok: the check refuses the list without $left_out"
