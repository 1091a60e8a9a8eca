#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/deps.sh [extra package ...]
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config git clang
      libssl-dev libcurl4-openssl-dev nlohmann-json3-dev libspdlog-dev libboost-dev
      libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev
      libsdl2-dev libsdl2-ttf-dev libpng-dev fonts-wqy-microhei
      xvfb xauth gnuplot-nox parallel slurmctld slurmd slurm-client munge "$@")
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
