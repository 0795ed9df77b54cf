#!/usr/bin/env bash
# scripts/apt-get.sh waits for a lock of the package manager that another
# program holds and goes on once it is free, saying once what it waits for:
# the lock of the package lists (apt-get update, which apt itself does not
# wait for) and the dpkg locks (apt-get check here, which takes them as
# install does), told to be quiet too, and what the runs that stopped at the
# lock said is left out. A failure of another kind fails at once, waiting for
# nothing. apt runs on a configuration of its own (a local archive, lists
# and dpkg state in a temporary folder), so the machine's packages are
# neither read nor touched; the locks are held by perl the way apt takes them
# (fcntl), until the script says it waits. A session of another language
# changes apt's words, and the script still reads them.
# usage: apt_waits_for_locks.sh <scripts/apt-get.sh>
set -euo pipefail
APT_GET=$1
tmp=$(mktemp -d)
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
arch=$(dpkg --print-architecture)
mkdir -p "$tmp/apt/etc/apt.conf.d" "$tmp/apt/etc/preferences.d" "$tmp/apt/etc/sources.list.d" \
  "$tmp/apt/lists/partial" "$tmp/apt/cache/archives/partial" "$tmp/apt/dpkg" \
  "$tmp/archive/dists/stable/main/binary-$arch"
: >"$tmp/apt/dpkg/status"
printf '%s\n' "Dir::Etc \"$tmp/apt/etc\";" "Dir::State::Lists \"$tmp/apt/lists\";" \
  "Dir::State::status \"$tmp/apt/dpkg/status\";" "Dir::Cache \"$tmp/apt/cache\";" \
  "APT::Sandbox::User \"$(id -un)\";" >"$tmp/apt/apt.conf"
export APT_CONFIG=$tmp/apt/apt.conf
packages=$tmp/archive/dists/stable/main/binary-$arch/Packages
printf 'Package: one\nVersion: 1\nArchitecture: all\n' >"$packages"
printf 'Origin: Local\nLabel: Local\nSuite: stable\nCodename: stable\nDate: %s\nComponents: main\nArchitectures: %s\nSHA256:\n %s %s main/binary-%s/Packages\n' \
  "$(date -Ru)" "$arch" "$(sha256sum <"$packages" | cut -d' ' -f1)" "$(stat -c %s "$packages")" "$arch" \
  >"$tmp/archive/dists/stable/Release"
printf 'deb [trusted=yes] file:%s stable main\n' "$tmp/archive" >"$tmp/apt/etc/sources.list"

bad=0
check() { # what, then a command that must hold
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; cat "$tmp/out"; bad=1; fi
}
# Runs apt-get.sh with the arguments while perl holds the lock file given
# first (empty: no lock held); perl lets go once the script says it waits,
# or after a minute, so that a script waiting without a word still ends.
# The output in $tmp/out, the status in $rc.
run() {
  local lock=$1
  shift
  : >"$tmp/out"
  rm -f "$tmp/held"
  if [ -n "$lock" ]; then
    perl -MFcntl -e '
      my ($lock, $held, $out) = @ARGV;
      open(my $fh, ">>", $lock) or die "$lock: $!";
      fcntl($fh, F_SETLKW, pack("s s x4 q q i x4", F_WRLCK, SEEK_SET, 0, 0, 0)) or die "lock: $!";
      open(my $h, ">", $held) or die "$held: $!";
      close $h;
      for (1 .. 600) {
        open(my $o, "<", $out) or die "$out: $!";
        my $said = grep { /waiting up to/ } <$o>;
        close $o;
        last if $said;
        select(undef, undef, undef, 0.1);
      }' "$lock" "$tmp/held" "$tmp/out" &
    holder=$!
    while [ ! -e "$tmp/held" ] && kill -0 "$holder" 2>/dev/null; do sleep 0.1; done
  fi
  rc=0
  bash "$APT_GET" "$@" >"$tmp/out" 2>&1 || rc=$?
  if [ -n "$holder" ]; then
    wait "$holder" || true
    holder=
  fi
}
waits() { # the lines saying it waits for the lock file given
  grep -c "^apt-get.sh: waiting up to 5 minutes for a lock of the package manager that another program holds (.*$1" \
    "$tmp/out" || true
}

reading() { grep -c '^Reading package lists' "$tmp/out" || true; }
run "$tmp/apt/lists/lock" update
check "an update waits for the lists' lock and goes on" test "$rc" -eq 0
check "it reads the lists once the lock is free" test -n "$(find "$tmp/apt/lists" -name '*Packages')"
check "one line says it waits, naming the lock" test "$(waits "$tmp/apt/lists/lock")" -eq 1
after_wait=$(reading)
run "" update
check "the runs that stopped at the lock showed nothing (apt read the lists $after_wait times, as without a wait)" \
  test "$after_wait" -eq "$(reading)"

# Told -qq, apt says nothing while it waits for the dpkg locks (apt 3 says
# nothing on a pipe even without it).
for case in "lock-frontend check" "lock -qq check"; do
  read -r -a args <<<"$case"
  file=${args[0]}
  args=("${args[@]:1}")
  run "$tmp/apt/dpkg/$file" "${args[@]}"
  check "a run that takes the dpkg locks (${args[*]}) waits for $file and goes on" test "$rc" -eq 0
  check "one line says it waits, naming the lock" test "$(waits "$tmp/apt/dpkg/$file\\.")" -eq 1
  check "apt's own line a second while it waits is left out" \
    test "$(grep -c "$tmp/apt/dpkg/$file\\." "$tmp/out" || true)" -eq 1
done

# In a session of another language apt's words change, and are still read.
LANGUAGE=de run "$tmp/apt/dpkg/lock-frontend" check
check "in German too a run waits for lock-frontend and goes on" test "$rc" -eq 0
check "one line says it waits, naming the lock" test "$(waits "$tmp/apt/dpkg/lock-frontend\\.")" -eq 1

run "" check
check "with no lock held nothing is said of waiting" test -z "$(grep 'waiting' "$tmp/out" || true)"

printf 'deb [trusted=yes] file:%s stable main\n' "$tmp/no-archive" >"$tmp/apt/etc/sources.list"
run "" update
check "an update from an archive that is not there fails" test "$rc" -ne 0
check "it says why, and waits for nothing" bash -c "grep -Eq '^(E|Error): ' '$tmp/out' && ! grep -q 'waiting' '$tmp/out'"
exit $bad
