#!/usr/bin/env bash
# fresh-root.sh makes the root from the Debian archive of the apt
# configuration, not from another archive listed before it, and says so when
# there is none; killed while the root is being made, it leaves nothing
# mounted and no folder behind, at once. apt reads a configuration of local
# archives (file: sources) here, and debootstrap is a stand-in that tells the
# archive it was given and then fails, or mounts a file system in the root as
# debootstrap does and waits. Where the script says no root can be made here
# (a plain chroot), the test is skipped with its words.
# usage: fresh_root_archive_and_kill.sh <fresh-root.sh>
set -euo pipefail
FRESH_ROOT=$1
[ "$(id -u)" -eq 0 ] || { echo "skipped: fresh-root.sh needs root"; exit 77; }
# In a plain chroot, or where namespaces are not allowed, no root can be made:
# skipped on the script's own words for that alone; any other answer of
# --check (a usage message, a failure of its own) fails the test.
if ! why=$(bash "$FRESH_ROOT" --check 2>&1); then
  case "$why" in
    *"cannot give a root mount and process namespaces of its own"*)
      echo "skipped: $why"
      exit 77
      ;;
  esac
  echo "FAILED: fresh-root.sh --check answered neither yes nor that no root can be made here: $why"
  exit 1
fi

tmp=$(mktemp -d)
tmp=$(cd "$tmp" && pwd -P)
script_pid=
# The stand-in's process as this namespace numbers it.
waiting_stand_in() {
  local c
  for c in /proc/[0-9]*/cmdline; do
    [ "$( { tr '\0' '\n' <"$c" | head -1; } 2>/dev/null)" = "debootstrap-stand-in:$tmp/stub" ] && basename "${c%/cmdline}"
  done
  return 0
}
cleanup() {
  set +e
  [ -n "$script_pid" ] && kill -KILL "$script_pid" 2>/dev/null
  local p
  for p in $(waiting_stand_in); do kill -KILL "$p" 2>/dev/null; done
  findmnt -rn -o TARGET | awk -v t="$tmp/" 'index($0, t) == 1' | sort -r | while read -r m; do umount -l "$m"; done
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/apt/etc/apt.conf.d" "$tmp/apt/etc/preferences.d" "$tmp/apt/etc/sources.list.d" \
  "$tmp/apt/lists/partial" "$tmp/apt/cache/archives/partial" "$tmp/bin" "$tmp/stub" "$tmp/work"
: >"$tmp/apt/status"
cat >"$tmp/apt/apt.conf" <<EOF
Dir::Etc "$tmp/apt/etc";
Dir::State::Lists "$tmp/apt/lists";
Dir::State::status "$tmp/apt/status";
Dir::Cache "$tmp/apt/cache";
EOF
export APT_CONFIG=$tmp/apt/apt.conf

archive() { # folder suite origin label: an archive of one package
  local d=$tmp/archives/$1/dists/$2
  mkdir -p "$d/main/binary-amd64"
  printf 'Package: one\nVersion: 1\nArchitecture: all\n' >"$d/main/binary-amd64/Packages"
  printf 'Origin: %s\nLabel: %s\nSuite: %s\nCodename: %s\nDate: %s\nComponents: main\nArchitectures: amd64\nSHA256:\n %s %s main/binary-amd64/Packages\n' \
    "$3" "$4" "$2" "$2" "$(date -Ru)" "$(sha256sum <"$d/main/binary-amd64/Packages" | cut -d' ' -f1)" \
    "$(stat -c %s "$d/main/binary-amd64/Packages")" >"$d/Release"
}
# The other archive's address sorts before Debian's.
archive an-other-archive stable Vendor Vendor
archive debian bookworm Debian Debian
archive debian-security bookworm-security Debian Debian-Security

cat >"$tmp/bin/debootstrap" <<'EOF'
#!/usr/bin/env bash
# debootstrap --variant=... --include=... SUITE ROOT ARCHIVE
echo "$5" >"$STUB/archive"
[ "$STUB_MODE" = wait ] || exit 1
mkdir -p "$4/proc"
mount -t tmpfs stub "$4/proc"
touch "$STUB/waiting"
exec -a "debootstrap-stand-in:$STUB" sleep 600
EOF
chmod +x "$tmp/bin/debootstrap"
run() { # mode: fresh-root.sh with the stand-in, in the background
  rm -f "$tmp/stub/archive" "$tmp/stub/waiting"
  STUB=$tmp/stub STUB_MODE=$1 TMPDIR=$tmp/work PATH="$tmp/bin:$PATH" \
    bash "$FRESH_ROOT" trixie true >"$tmp/out" 2>&1 &
  script_pid=$!
}
ended_within() { # seconds: the script ended, its status in $rc
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    if ! kill -0 "$script_pid" 2>/dev/null; then
      rc=0
      wait "$script_pid" || rc=$?
      script_pid=
      return 0
    fi
    sleep 0.1
  done
  return 1
}
folders_left() { find "$tmp/work" -mindepth 1 -maxdepth 1 | wc -l; }
bad=0
check() { # what, then a command that must hold
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; cat "$tmp/out"; bad=1; fi
}

# Another archive first, the Debian archive after it.
printf 'deb [trusted=yes] file:%s %s main\n' \
  "$tmp/archives/an-other-archive" stable "$tmp/archives/debian" bookworm \
  "$tmp/archives/debian-security" bookworm-security >"$tmp/apt/etc/sources.list"
run fail
ended_within 60 || true
check "the root is made from the Debian archive" \
  test "$(cat "$tmp/stub/archive" 2>/dev/null)" = "file:$tmp/archives/debian/"
check "a failed debootstrap fails the script" test "${rc:-0}" -ne 0
check "no folder is left after a failure" test "$(folders_left)" -eq 0

# No Debian archive at all: told so, nothing made.
printf 'deb [trusted=yes] file:%s stable main\n' "$tmp/archives/an-other-archive" >"$tmp/apt/etc/sources.list"
rm -rf "$tmp/apt/lists" && mkdir -p "$tmp/apt/lists/partial"
run fail
ended_within 60 || true
check "without a Debian archive debootstrap is not run" test ! -e "$tmp/stub/archive"
check "without a Debian archive the script says so" grep -q "serves Debian's own release files" "$tmp/out"

# Killed while debootstrap has a file system mounted in the root.
printf 'deb [trusted=yes] file:%s %s main\n' \
  "$tmp/archives/debian" bookworm >"$tmp/apt/etc/sources.list"
run wait
for ((i = 0; i < 600; i++)); do
  [ -e "$tmp/stub/waiting" ] && break
  sleep 0.1
done
check "debootstrap was started" test -n "$(waiting_stand_in)"
kill -TERM "$script_pid" 2>/dev/null || true
check "a killed script ends at once" ended_within 10
check "nothing is left mounted below the folder" \
  test -z "$(findmnt -rn -o TARGET | awk -v t="$tmp/" 'index($0, t) == 1')"
check "no folder is left after a kill" test "$(folders_left)" -eq 0
sleep 0.5
check "no process of the root is left" test -z "$(waiting_stand_in)"
exit $bad
