#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# QV_BUILD_DIR and QV_CMAKE_ARGS choose another build (the sanitizer run uses them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR="${QV_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DQV_WERROR=ON ${QV_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" -j"$(nproc)"
# Kept away from the user's own home; every test process (and every test in it) makes a
# home of its own below the temporary folder, so parallel runs share nothing.
TEST_HOME="$(mktemp -d)"
trap 'rm -rf "$TEST_HOME"' EXIT
export HOME="$TEST_HOME" XDG_CONFIG_HOME="$TEST_HOME/.config" XDG_DOCUMENTS_DIR="$TEST_HOME/Documents"
export TMPDIR="$TEST_HOME"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
