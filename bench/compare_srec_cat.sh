#!/usr/bin/env bash
# Converts one random image to and from Intel HEX and Motorola S with bench_formats and with
# srec_cat, side by side, and prints "<name> <value> <unit>" lines with the ratios.
# Usage: compare_srec_cat.sh [build-dir] [MiB]   (defaults: build, 64)
set -euo pipefail
BUILD=${1:-build}
MIB=${2:-64}
BENCH=$BUILD/bench/bench_formats
[ -x "$BENCH" ] || { echo "no $BENCH: build the bench_formats target first" >&2; exit 1; }
command -v srec_cat >/dev/null || { echo "srec_cat missing (package srecord)" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
head -c $((MIB * 1048576)) /dev/urandom > "$WORK/image.bin"

now() { date +%s.%N; }
rate() { awk -v mb="$MIB" -v t="$1" 'BEGIN { printf "%.1f", mb / t }'; }
timed() { local t0; t0=$(now); "$@" >/dev/null 2>&1; awk -v a="$t0" -v b="$(now)" 'BEGIN { print b - a }'; }

for fmt in intel motorola; do
  opt=-$fmt
  t_ours_save=$(timed "$BENCH" convert binary "$WORK/image.bin" $fmt "$WORK/ours.$fmt")
  t_srec_save=$(timed srec_cat "$WORK/image.bin" -binary -o "$WORK/srec.$fmt" $opt)
  # Both load the file srec_cat wrote.
  t_ours_load=$(timed "$BENCH" convert $fmt "$WORK/srec.$fmt" binary "$WORK/ours_back.bin")
  t_srec_load=$(timed srec_cat "$WORK/srec.$fmt" $opt -o "$WORK/srec_back.bin" -binary)
  cmp -s "$WORK/ours_back.bin" "$WORK/image.bin" || echo "$fmt: our load differs from the image" >&2
  cmp -s "$WORK/srec_back.bin" "$WORK/image.bin" || echo "$fmt: srec_cat load differs from the image" >&2
  srec_cat "$WORK/ours.$fmt" $opt -o "$WORK/check.bin" -binary 2>/dev/null
  cmp -s "$WORK/check.bin" "$WORK/image.bin" || echo "$fmt: srec_cat reads our file differently" >&2
  echo "$fmt-save-ours $(rate "$t_ours_save") MB/s"
  echo "$fmt-save-srec_cat $(rate "$t_srec_save") MB/s"
  echo "$fmt-save-ratio $(awk -v a="$t_srec_save" -v b="$t_ours_save" 'BEGIN { printf "%.1f", a / b }') x"
  echo "$fmt-load-ours $(rate "$t_ours_load") MB/s"
  echo "$fmt-load-srec_cat $(rate "$t_srec_load") MB/s"
  echo "$fmt-load-ratio $(awk -v a="$t_srec_load" -v b="$t_ours_load" 'BEGIN { printf "%.1f", a / b }') x"
done
