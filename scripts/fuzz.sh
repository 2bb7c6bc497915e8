#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for the given seconds (default
# 600), several at once. A crash leaves its input in build-fuzz/crashes/<name>/.
# QV_FUZZ_BUILD_DIR chooses the build folder, QV_FUZZ_JOBS how many run at once,
# QV_FUZZ_ONLY a space-separated list of harnesses.
set -euo pipefail
cd "$(dirname "$0")/.."
QV_WITH_CLANG=1 scripts/deps.sh
SECONDS_EACH="${1:-600}"
BUILD_DIR="${QV_FUZZ_BUILD_DIR:-build-fuzz}"
HARNESSES="${QV_FUZZ_ONLY:-formats resources state_files projects bytecode}"
JOBS="${QV_FUZZ_JOBS:-$(( $(nproc) > 2 ? $(nproc) - 2 : 1 ))}"
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DQV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for h in $HARNESSES; do targets+=("fuzz_$h"); done
cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
run_one() {
    local h="$1" work="$BUILD_DIR/fuzz-work/$1" crashes="$BUILD_DIR/crashes/$1"
    mkdir -p "$work" "$crashes" fuzz/regressions/"$h"
    cp -n fuzz/corpus/"$h"/* "$work"/ 2>/dev/null || true
    if "$BUILD_DIR/fuzz/fuzz_$h" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2048 \
        -max_len=16384 -artifact_prefix="$crashes/" "$work" fuzz/regressions/"$h" \
        >"$BUILD_DIR/fuzz-$h.log" 2>&1; then
        echo "fuzz_$h: no crash in ${SECONDS_EACH} s ($(grep -c . "$BUILD_DIR/fuzz-$h.log") log lines)"
    else
        echo "fuzz_$h: FAILED, input in $crashes/, log $BUILD_DIR/fuzz-$h.log"
        return 1
    fi
}
failed=0
pids=()
for h in $HARNESSES; do
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
    run_one "$h" & pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
