#!/bin/sh
# Installs the Debian packages the project needs, only those that are missing.
# Usage: scripts/install-deps.sh [extra packages...]
# The Makefile adds the extras: `make test-deps` the test peers (adb, and for the package test
# dpkg-dev, file, lintian, desktop-file-utils, appstream, x11-utils), `make package-deps` the
# packaging tools (dpkg-dev, file, lintian).
set -eu
PKGS="build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-serialport-dev libarchive-dev libglib2.0-dev libgl1-mesa-dev \
fonts-symbola fonts-dejavu-core xvfb xauth openssl ca-certificates util-linux $*"

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "install-deps: not a Debian system; install Qt 6, libarchive and CMake yourself (see README)." >&2
    exit 0
fi

missing=""
for p in $PKGS; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "install-deps: installing$missing"
# A fresh machine has no package lists yet.
if [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial)" ] || ! $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null 2>&1; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
