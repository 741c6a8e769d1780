#!/usr/bin/env bash
# Installs the Debian packages Zpeek needs that are missing, then configures and builds it.
# Sourced by ./run, ./test and ./package.
set -euo pipefail

# What building and running the viewer needs.
ZPEEK_RUN_PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev libgl-dev
    libchm-dev fp-utils
    libssl-dev zlib1g-dev
    libvectorscan-dev libre2-dev libyaml-cpp-dev libmagic-dev
    fonts-dejavu-core
)
# What the tests and checks add.
ZPEEK_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang clang-format libclang-rt-dev
    poppler-utils
    desktop-file-utils appstream man-db strace file
)
# What building the Debian package adds.
ZPEEK_PACKAGE_PACKAGES=(dpkg-dev file)

zpeek_missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
    done
}

zpeek_install() {
    local missing
    missing=$(zpeek_missing_packages "$@")
    [ -z "$missing" ] && return 0
    echo "Installing missing packages: $(echo $missing | tr '\n' ' ')"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

zpeek_build() {
    local dir=$1
    shift
    cmake -S "$ZPEEK_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j2
}

ZPEEK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
