#!/usr/bin/env bash
# Installs the Debian packages Vettaro needs (only those missing), then
# configures and builds it into build/. Run by run.sh and test.sh;
# --list-packages only prints the packages.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

PACKAGES=(
  cmake ninja-build g++
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev qt6-translations-l10n
  # The web import browser's page view.
  qt6-webengine-dev
  libsqlite3-dev sqlite3
  libgtest-dev
  poppler-utils
  libxlsxwriter-dev unzip
  xvfb xauth
  fonts-dejavu-core fontconfig
  # Metric-compatible faces for "Arial" and "Times New Roman", the profile's default fonts.
  fonts-liberation2
)
# Where the releases differ. From Debian 13 on, Qt's SVG icon engine and image
# format (the toolbar and menu icons) are a package of their own, which the
# SVG development package only recommends; Debian 12 has them in libqt6svg6.
. /etc/os-release 2>/dev/null || true
case "${VERSION_CODENAME:-}" in
  bookworm) ;;
  *) PACKAGES+=(qt6-svg-plugins) ;;
esac

# --sanitize builds with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into a folder of its own (build-asan/, or VETTARO_SANITIZE_BUILD_DIR), for
# the test command's run of every test under them. --list-packages prints
# the list, one a line, and does nothing else: the tests check every library
# the build links against it.
SANITIZE= LIST=
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) SANITIZE=yes ;;
    --list-packages) LIST=yes ;;
    *) break ;;
  esac
  shift
done
if [ -n "$SANITIZE" ]; then PACKAGES+=(clang libclang-rt-dev); fi
if [ -n "$LIST" ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  # Waits for the package manager's locks, which a fresh machine's automatic
  # updates often hold in its first minutes, and says so where it waits.
  $SUDO bash scripts/apt-get.sh update
  $SUDO bash scripts/apt-get.sh install -y --no-install-recommends "${missing[@]}"
fi

# Further arguments go to CMake's configure step. No build fails for a
# warning (test.sh fails on the warnings the build kept, see CMakeLists.txt):
# run.sh and test.sh configure alike, so neither rebuilds what the other built.
# The setting is given because a build folder configured earlier may hold ON.
BUILD_DIR=${VETTARO_BUILD_DIR:-build}
if [ -n "$SANITIZE" ]; then
  BUILD_DIR=${VETTARO_SANITIZE_BUILD_DIR:-build-asan}
  set -- -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVETTARO_SANITIZE=ON -DVETTARO_BUILD_BENCH=OFF "$@"
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF "$@" >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
