#!/usr/bin/env bash
# apt-get with the given arguments, non-interactive, waiting for the package
# manager's locks instead of failing at once: in its first minutes a fresh
# machine's automatic updates often hold them. A run that stops at a lock
# another program holds has changed nothing and names the lock on its error
# stream, in the same words on every apt release: one line then says what it
# waits for, and the run is made again until the time is up. apt waits for
# the dpkg locks itself when told to (DPkg::Lock::Timeout), though not for
# the lock of the package lists (apt-get update) or of the downloaded
# packages, but while it waits it says so in words of its own release, or
# not at all (apt 3 on a pipe, or told -qq): the first run is told not to
# wait, so that a held dpkg lock stops it as the other locks do, and the runs
# after it wait in apt. What the runs that stopped at a lock said, and the
# line a second an apt may print while it waits, are left out.
# Run as root (setup.sh runs it under sudo).
set -euo pipefail
minutes=5
export DEBIAN_FRONTEND=noninteractive
# apt's words for a lock are read below, so apt is asked for them in
# English, whatever language the user's session gives it.
export LC_ALL=C.UTF-8
unset LANGUAGE
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

waiting() { # what apt said of the lock; told once a run
  [ -e "$tmp/told" ] && return 0
  : >"$tmp/told"
  echo "apt-get.sh: waiting up to $minutes minutes for a lock of the package manager that another program holds ($1)"
}

deadline=$((SECONDS + minutes * 60))
timeout=0 # not even as long as apt's configuration says
while :; do
  rc=0
  # The lines apt prints before it takes its locks are held back until it
  # goes on past them (kept in $tmp/held where it does not).
  apt-get -o DPkg::Lock::Timeout=$timeout "$@" 2>"$tmp/err" |
    {
      held=
      while IFS= read -r line || [ -n "$line" ]; do
        case "$line" in
          *"Could not get lock "*) ;; # apt's line a second while it waits
          "Reading package lists..."* | "Building dependency tree..."* | "Reading state information..."*)
            held+=$line$'\n'
            ;;
          *)
            printf '%s%s\n' "$held" "$line"
            held=
            ;;
        esac
      done
      printf '%s' "$held" >"$tmp/held"
    } || rc=$?
  lock=$(sed -n '/Could not get lock /{s/^.*\(Could not get lock .*\)$/\1/p;q}' "$tmp/err")
  if [ "$rc" -eq 0 ] || [ -z "$lock" ] || [ "$SECONDS" -ge "$deadline" ]; then
    cat "$tmp/held" 2>/dev/null || true
    cat "$tmp/err" >&2
    exit "$rc"
  fi
  waiting "$lock"
  sleep 2
  left=$((deadline - SECONDS))
  timeout=$((left > 0 ? left : 1))
done
