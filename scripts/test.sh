#!/usr/bin/env bash
# Builds Vettaro and runs every test headless.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# A warning fails this build, with the compiler and Qt of the release it runs
# on: the checks keep the code free of them.
./scripts/setup.sh -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
BUILD_DIR=${VETTARO_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
