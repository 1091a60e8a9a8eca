#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/deps.sh [extra package ...]
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config git clang
      libssl-dev libcurl4-openssl-dev nlohmann-json3-dev libspdlog-dev libboost-dev
      libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev
      libsdl2-dev libsdl2-ttf-dev libpng-dev fonts-wqy-microhei
      xvfb xauth gnuplot-nox parallel slurmctld slurmd slurm-client munge
      weston openbox x11-utils desktop-file-utils appstream "$@")
# A package whose triggers have not run yet (another install is still finishing) is installed all
# the same: what it holds is on the disk.
installed() {
    case "$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null)" in
        ?i* | ?t* | ?W*) return 0 ;;
        *) return 1 ;;
    esac
}
missing=()
for p in "${pkgs[@]}"; do
    installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another apt or dpkg at work (an unattended upgrade, a second build) holds the lock: wait for it
# rather than fail.
apt=(apt-get -o DPkg::Lock::Timeout=900 -y --no-install-recommends)
if ! $SUDO "${apt[@]}" install "${missing[@]}"; then
    $SUDO apt-get -o DPkg::Lock::Timeout=900 update
    $SUDO "${apt[@]}" install "${missing[@]}"
fi
