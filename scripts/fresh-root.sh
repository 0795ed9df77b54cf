#!/usr/bin/env bash
# Runs a command in a fresh minimal Debian root, as on a new machine with
# only git added: scripts/fresh-root.sh bookworm|trixie 'COMMAND'
#
# The root is made with debootstrap from the package source this machine's
# apt already uses, in a temporary folder, and this checkout's HEAD is cloned
# into it (commit first: uncommitted changes are not in the clone), with the
# test recordings of ../shared/testdata beside it where they are. COMMAND
# runs as root in the clone's top folder. Mounts and folder go on every exit.
# Needs root, debootstrap and the network to the package source.
set -euo pipefail

fail() { echo "fresh-root: $*" >&2; exit 1; }

[ $# -eq 2 ] || fail "usage: $0 bookworm|trixie 'COMMAND'"
SUITE=$1
COMMAND=$2
case "$SUITE" in
  bookworm | trixie) ;;
  *) fail "unknown release '$SUITE': bookworm (Debian 12) or trixie (Debian 13)" ;;
esac
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mounts); run it with sudo"
command -v debootstrap >/dev/null ||
  fail "debootstrap is not installed: apt-get install debootstrap"
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
git -C "$SRC" rev-parse --verify -q HEAD >/dev/null || fail "$SRC is not a git checkout with a commit"

# The package source: the archive and security addresses this machine's apt
# reads, whichever release it runs.
index_targets() { apt-get indextargets --format '$(REPO_URI) $(CODENAME)' 2>/dev/null | sort -u; }
targets=$(index_targets)
if [ -z "$targets" ]; then   # apt knows its sources' suites once it has read them
  apt-get update -qq >/dev/null 2>&1 || true
  targets=$(index_targets)
fi
MIRROR=$(awk '$2 !~ /-(security|updates|backports)$/ { print $1; exit }' <<<"$targets")
SECURITY=$(awk '$2 ~ /-security$/ { print $1; exit }' <<<"$targets")
[ -n "$MIRROR" ] || fail "no Debian archive found in this machine's apt configuration"

WORK=$(mktemp -d "${TMPDIR:-/var/tmp}/vettaro-root-$SUITE.XXXXXX")
ROOT=$WORK/root
MOUNTS=()
cleanup() {
  local rc=$?
  local i
  for ((i = ${#MOUNTS[@]} - 1; i >= 0; i--)); do
    umount -l "${MOUNTS[$i]}" 2>/dev/null || true
  done
  # Nothing may be left mounted below the folder before it goes.
  if grep -q " $WORK/" /proc/mounts; then
    echo "fresh-root: mounts left below $WORK; the folder is kept" >&2
  else
    rm -rf --one-file-system "$WORK"
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "fresh-root: making a minimal $SUITE root from $MIRROR in $ROOT"
if ! debootstrap --variant=minbase --include=git,ca-certificates "$SUITE" "$ROOT" "$MIRROR" >"$WORK/debootstrap.log" 2>&1; then
  tail -20 "$WORK/debootstrap.log" >&2
  fail "debootstrap of $SUITE from $MIRROR failed (no network to the package source?)"
fi

{
  echo "deb ${MIRROR%/} $SUITE main"
  echo "deb ${MIRROR%/} $SUITE-updates main"
  [ -n "$SECURITY" ] && echo "deb ${SECURITY%/} $SUITE-security main"
} >"$ROOT/etc/apt/sources.list"
cp -L /etc/resolv.conf "$ROOT/etc/resolv.conf" 2>/dev/null || true

mount_in() { # type-or-bind source target
  mkdir -p "$3"
  if [ "$1" = bind ]; then mount --bind "$2" "$3"; else mount -t "$1" "$2" "$3"; fi
  MOUNTS+=("$3")
}
mount_in proc proc "$ROOT/proc"
mount_in sysfs sys "$ROOT/sys"
mount_in bind /dev "$ROOT/dev"
mount_in bind /dev/pts "$ROOT/dev/pts"
mount_in tmpfs tmpfs "$ROOT/dev/shm"
mount_in tmpfs tmpfs "$ROOT/tmp"
chmod 1777 "$ROOT/tmp" "$ROOT/dev/shm"

git clone -q --no-hardlinks "$SRC" "$ROOT/src/vettaro"
# The device recordings some tests read lie beside the checkout, not in it.
if [ -d "$SRC/../shared/testdata" ]; then
  mkdir -p "$ROOT/src/shared"
  cp -r "$SRC/../shared/testdata" "$ROOT/src/shared/"
fi
echo "fresh-root: running in $SUITE: $COMMAND"
chroot "$ROOT" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 CI="${CI:-}" \
  /bin/bash -c "cd /src/vettaro && $COMMAND"
