#!/usr/bin/env bash
# Starts the program offscreen with a private HOME, lets it settle, and prints the CPU it
# uses over the next seconds while nothing happens, in percent of one core.
# Usage: bench/idle_cpu.sh [build-dir] [seconds]; QVR720_BRIDGE=sim (the default here) or
# QVR720_BRIDGE= (demo mode without a programmer).
set -euo pipefail
BUILD_DIR="$(realpath "${1:-build}")"
SECONDS_MEASURED="${2:-10}"
export QVR720_BRIDGE="${QVR720_BRIDGE-sim}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
TEST_HOME="$(mktemp -d)"
export HOME="$TEST_HOME" XDG_CONFIG_HOME="$TEST_HOME/.config" XDG_DOCUMENTS_DIR="$TEST_HOME/Documents"
cd "$BUILD_DIR/library"
"$BUILD_DIR/app/qvr720" >/dev/null 2>&1 &
PID=$!
trap 'kill "$PID" 2>/dev/null; wait "$PID" 2>/dev/null; rm -rf "$TEST_HOME"' EXIT
sleep 3
ticks() { awk '{ print $14 + $15 }' "/proc/$PID/stat"; }
HZ="$(getconf CLK_TCK)"
before="$(ticks)"
sleep "$SECONDS_MEASURED"
after="$(ticks)"
awk -v t=$((after - before)) -v hz="$HZ" -v s="$SECONDS_MEASURED" -v b="${QVR720_BRIDGE:-none}" \
    'BEGIN { printf "idle-cpu bridge=%s %.1f %% of a core over %d s\n", b, 100 * t / hz / s, s }'
