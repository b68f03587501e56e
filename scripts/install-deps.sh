#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a task needs and that are not installed yet.
#   install-deps.sh run [test] [bench] [fuzz]
# run: building and running the program; test: the tests, the format check and the package
# checks; bench: the benchmarks; fuzz: the libFuzzer build. Without arguments: all of them.
# As root it runs apt-get itself; otherwise through sudo when the user may use it (sudo asks for
# the password), else it says how to run it as root and fails. Recommended packages are never
# pulled in: each set lists everything it needs.
set -euo pipefail

run_packages=(
    g++ cmake ninja-build pkg-config libjpeg-dev
    qt6-base-dev libgl-dev libxxhash-dev libexiv2-dev
    fonts-noto-cjk fonts-liberation
)
test_packages=(
    make pkg-config
    googletest libgtest-dev
    clang-format clang-tidy
    dpkg-dev file desktop-file-utils appstream
    fuse3 libfuse3-dev fusefat exfat-fuse exfatprogs dosfstools bindfs attr acl
    xvfb libxtst-dev
)
bench_packages=(
    libbenchmark-dev
    libjpeg-turbo-progs libjpeg-dev
    fuse3 libfuse3-dev
)
fuzz_packages=(
    clang libclang-rt-14-dev
)

if [ $# -eq 0 ]; then
    set -- run test bench fuzz
fi
packages=()
for set_name in "$@"; do
    case $set_name in
    run) packages+=("${run_packages[@]}") ;;
    test) packages+=("${test_packages[@]}") ;;
    bench) packages+=("${bench_packages[@]}") ;;
    fuzz) packages+=("${fuzz_packages[@]}") ;;
    *)
        echo "install-deps.sh: unknown set '$set_name' (run, test, bench, fuzz)" >&2
        exit 2
        ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

install=(apt-get install -y --no-install-recommends "${missing[@]}")
needs_root() {
    echo "Installing needs root: su -c 'apt-get update && ${install[*]}'" >&2
    exit 1
}

as_root=()
if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${#missing[@]} packages: ${missing[*]}"
else
    command -v sudo >/dev/null 2>&1 || needs_root
    echo "Installing ${#missing[@]} packages through sudo: ${missing[*]}"
    # sudo -n true passes when no password is needed; otherwise sudo -v asks for it.
    sudo -n true 2>/dev/null || sudo -v || needs_root
    as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
