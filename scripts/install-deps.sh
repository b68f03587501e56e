#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# As root it installs what is missing; otherwise it prints the command to run.
set -euo pipefail

packages=(
    g++ make cmake ninja-build pkg-config
    qt6-base-dev libgl-dev
    googletest libgtest-dev libbenchmark-dev
    fonts-noto-cjk fonts-liberation
    libjpeg-turbo-progs libjpeg-dev
    clang-format
    dpkg-dev file desktop-file-utils appstream
    clang libclang-rt-14-dev
    fuse3 libfuse3-dev fusefat exfat-fuse exfatprogs dosfstools bindfs attr acl
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
