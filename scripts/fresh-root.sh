#!/usr/bin/env bash
# Runs a command in a fresh minimal Debian root, as on a new machine with
# only git added: scripts/fresh-root.sh bookworm|trixie 'COMMAND'
#
# The root is made with debootstrap from the Debian archive this machine's
# apt already uses, in a temporary folder, and this checkout's HEAD is cloned
# into it (commit first: uncommitted changes are not in the clone), with
# nothing beside it, as a newcomer clones it: the device recordings of the
# cross-checks are not there, and those tests skip. COMMAND runs as root in
# the clone's top folder. --check alone says whether a root
# can be made here. The root lives in mount and process
# namespaces of its own: whatever is mounted for it (or by debootstrap) is
# never seen outside and goes with its last process, and the folder goes on
# every exit, an interrupt or a kill (TERM, HUP) included.
# Needs root, debootstrap, unshare and the network to the Debian archive.
set -euo pipefail

fail() { echo "fresh-root: $*" >&2; exit 1; }

# The root's part, started by the script's own last lines in mount and process
# namespaces of its own: --inside SUITE COMMAND FOLDER ARCHIVE SECURITY-ARCHIVE
if [ "${1:-}" = "--inside" ] && [ $# -eq 6 ]; then
  SUITE=$2 COMMAND=$3 WORK=$4 MIRROR=$5 SECURITY=$6
  ROOT=$WORK/root
  SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  echo "fresh-root: making a minimal $SUITE root from $MIRROR in $ROOT"
  if ! debootstrap --variant=minbase --include=git,ca-certificates "$SUITE" "$ROOT" "$MIRROR" >"$WORK/debootstrap.log" 2>&1; then
    tail -20 "$WORK/debootstrap.log" >&2
    fail "debootstrap of $SUITE from $MIRROR failed (no network to the Debian archive?)"
  fi

  {
    echo "deb ${MIRROR%/} $SUITE main"
    echo "deb ${MIRROR%/} $SUITE-updates main"
    [ -n "$SECURITY" ] && echo "deb ${SECURITY%/} $SUITE-security main"
  } >"$ROOT/etc/apt/sources.list"
  cp -L /etc/resolv.conf "$ROOT/etc/resolv.conf" 2>/dev/null || true

  # Seen in this mount namespace alone, and gone with it. The root is a
  # mount of its own, as a system's root is: a command inside may make a
  # mount namespace of its own too (this script does).
  mount --bind "$ROOT" "$ROOT"
  mount_in() { # type-or-bind source target
    mkdir -p "$3"
    if [ "$1" = bind ]; then mount --bind "$2" "$3"; else mount -t "$1" "$2" "$3"; fi
  }
  mount_in proc proc "$ROOT/proc"
  mount_in sysfs sys "$ROOT/sys"
  mount_in bind /dev "$ROOT/dev"
  mount_in bind /dev/pts "$ROOT/dev/pts"
  mount_in tmpfs tmpfs "$ROOT/dev/shm"
  mount_in tmpfs tmpfs "$ROOT/tmp"
  chmod 1777 "$ROOT/tmp" "$ROOT/dev/shm"

  git clone -q --no-hardlinks "$SRC" "$ROOT/src/vettaro"
  echo "fresh-root: running in $SUITE: $COMMAND"
  rc=0
  chroot "$ROOT" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 CI="${CI:-}" \
    /bin/bash -c "cd /src/vettaro && $COMMAND" || rc=$?
  exit "$rc"
fi

# The root needs mount and process namespaces of its own, and a private copy
# of this system's mounts needs / to be a mount point: in a plain chroot (a
# build root as pbuilder makes one) it is not, and unshare cannot make the
# copy private. --check says whether they can be made here, and why not.
need_namespaces() {
  local out
  out=$(unshare --mount --propagation private --pid --fork --mount-proc true 2>&1) && return 0
  fail "this system cannot give a root mount and process namespaces of its own (${out:-unshare failed}): its / is no mount point (a plain chroot?) or namespaces are not allowed here; run it on a machine, or in a container whose / is a mount"
}
if [ "${1:-}" = "--check" ] && [ $# -eq 1 ]; then
  [ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mounts); run it with sudo"
  need_namespaces
  exit 0
fi

[ $# -eq 2 ] || fail "usage: $0 bookworm|trixie 'COMMAND' (or --check: can a root be made here)"
SUITE=$1
COMMAND=$2
case "$SUITE" in
  bookworm | trixie) ;;
  *) fail "unknown release '$SUITE': bookworm (Debian 12) or trixie (Debian 13)" ;;
esac
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mounts); run it with sudo"
command -v debootstrap >/dev/null ||
  fail "debootstrap is not installed: apt-get install debootstrap"
need_namespaces
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
git -C "$SRC" rev-parse --verify -q HEAD >/dev/null || fail "$SRC is not a git checkout with a commit"

# The package sources: the Debian archive is the source whose Release files
# are Debian's own (Origin and Label "Debian"), the security archive the one
# labelled "Debian-Security"; another archive the configuration lists (a
# vendor's, a backports or debug archive) holds no Debian release.
debian_sources() {
  local targets
  targets=$(apt-get indextargets --format '$(ORIGIN)|$(LABEL)|$(REPO_URI)' 2>/dev/null | sort -u)
  MIRROR=$(awk -F'|' '$1 == "Debian" && $2 == "Debian" { print $3; exit }' <<<"$targets")
  SECURITY=$(awk -F'|' '$1 == "Debian" && $2 == "Debian-Security" { print $3; exit }' <<<"$targets")
}
debian_sources
if [ -z "$MIRROR" ]; then   # apt knows what its sources serve once it has read their Release files
  updated=yes
  bash "$SRC/scripts/apt-get.sh" update -qq 2>/dev/null || updated=no
  debian_sources
fi
if [ -z "$MIRROR" ]; then
  if [ "$updated" = no ]; then
    fail "apt-get update failed, and no source apt has read serves Debian's own release files (Origin and Label \"Debian\"): see apt-get update"
  fi
  fail "none of this machine's apt sources serves Debian's own release files (Origin and Label \"Debian\"); add the Debian archive (e.g. http://deb.debian.org/debian) to its apt configuration"
fi

WORK=$(mktemp -d "${TMPDIR:-/var/tmp}/vettaro-root-$SUITE.XXXXXX")
INSIDE=
cleanup() {
  local rc=$?
  # The root's namespaces end with their first process (unshare's child),
  # which ends with unshare: killed, it takes every process of the root along.
  if [ -n "$INSIDE" ]; then
    kill -KILL "$INSIDE" 2>/dev/null || true
    wait "$INSIDE" 2>/dev/null || true
  fi
  # Nothing may be mounted below the folder before it goes.
  if findmnt -rn -o TARGET | awk -v w="$WORK/" 'index($0, w) == 1 { n++ } END { exit n == 0 }'; then
    echo "fresh-root: mounts left below $WORK; the folder is kept" >&2
  else
    rm -rf --one-file-system "$WORK"
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The root's part runs in the background while this shell waits, so a signal
# is acted on at once rather than when the command inside ends. A background
# command of a script ignores interrupts; the root's part takes them again,
# and keeps the terminal's input.
unshare --mount --propagation private --pid --fork --mount-proc --kill-child \
  env --default-signal=INT,QUIT bash "${BASH_SOURCE[0]}" --inside "$SUITE" "$COMMAND" "$WORK" "$MIRROR" "$SECURITY" <&0 &
INSIDE=$!
rc=0
wait "$INSIDE" || rc=$?
INSIDE=
exit "$rc"
