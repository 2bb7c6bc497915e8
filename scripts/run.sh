#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in the sample library folder
# with the simulated programmer attached. QVR720_BRIDGE= (empty) uses a programmer on USB
# when one is plugged in, else demo mode.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Configured once; after that Ninja rebuilds only what changed (and reruns CMake itself
# when a CMakeLists.txt changed).
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build -j"$(nproc)"
export QVR720_BRIDGE="${QVR720_BRIDGE-sim}"
cd build/library
exec ../app/qvr720 "$@"
