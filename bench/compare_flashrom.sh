#!/usr/bin/env bash
# Host CPU of our Read, Erase + Program and Verify of 16 MiB (bench_ops on a simulated
# SIM25F128) side by side with flashrom's dummy programmer emulating a W25Q128FV, in one
# run. Prints "<name> <value> <unit>" lines.
# Usage: compare_flashrom.sh [release-build-dir]   (default: build-release)
set -euo pipefail
BUILD=${1:-build-release}
BENCH=$BUILD/bench/bench_ops
[ -x "$BENCH" ] || { echo "no $BENCH: build bench_ops in a Release build first" >&2; exit 1; }
command -v flashrom >/dev/null || { echo "flashrom missing (package flashrom)" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
head -c 16777216 /dev/urandom > "$WORK/image.bin"
head -c 16777216 /dev/urandom > "$WORK/chip.bin"
DUMMY="dummy:emulate=W25Q128FV,image=$WORK/chip.bin"

# User plus system CPU seconds of one command.
cpu() {
  /usr/bin/env time -f "%U %S" -o "$WORK/t" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  awk '{ printf "%.3f", $1 + $2 }' "$WORK/t"
}

fr_write=$(cpu flashrom -p "$DUMMY" -w "$WORK/image.bin" -n) # erase + write over old data, no verify
fr_verify=$(cpu flashrom -p "$DUMMY" -v "$WORK/image.bin")
fr_read=$(cpu flashrom -p "$DUMMY" -r "$WORK/read.bin")
cmp -s "$WORK/read.bin" "$WORK/image.bin" || echo "flashrom read back something else" >&2

"$BENCH" > "$WORK/ours.txt"
ours() { awk -v n="$1" '$1 == n { print $2 }' "$WORK/ours.txt"; }
our_write=$(awk -v a="$(ours erase-cpu)" -v b="$(ours program-cpu)" 'BEGIN { printf "%.3f", a + b }')

echo "read-cpu-ours $(ours read-cpu) s"
echo "read-cpu-flashrom $fr_read s"
echo "erase-program-cpu-ours $our_write s"
echo "erase-program-cpu-flashrom $fr_write s"
echo "verify-cpu-ours $(ours verify-cpu) s"
echo "verify-cpu-flashrom $fr_verify s"
for op in erase program verify read; do
  echo "$op-modelled-vs-limit $(awk -v a="$(ours $op-modelled)" -v b="$(ours $op-limit)" 'BEGIN { printf "%.2f", a / b }') x"
done
