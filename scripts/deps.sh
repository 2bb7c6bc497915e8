#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config qt6-base-dev libgtest-dev libgmock-dev
      libasound2-dev libftdi1-dev srecord xxd fonts-dejavu-core)
# The fuzz harnesses (scripts/fuzz.sh) need clang's libFuzzer.
if [ -n "${QV_WITH_CLANG:-}" ]; then PKGS+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
