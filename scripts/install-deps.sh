#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need. Safe to run again:
# packages already present are not asked for.
set -euo pipefail

packages=(
    cmake ninja-build g++ make ccache clang-format clang
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    zlib1g-dev libboost-dev
    python3 python3-ezdxf python3-matplotlib fonts-dejavu-core
    universal-ctags
    librsvg2-bin
    libcairo2-dev libpng-dev
    poppler-utils
    libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
    libzip-dev libpugixml-dev libxlsxwriter-dev python3-openpyxl
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
