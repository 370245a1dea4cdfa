#!/bin/sh
# Installs the Debian packages the build needs, only those that are missing.
set -eu

PACKAGES="cmake ninja-build g++ make pkg-config
libbullet-dev librecast-dev libglm-dev nlohmann-json3-dev libfmt-dev libcli11-dev libstb-dev
libgtest-dev libgmock-dev libbenchmark-dev
libsdl2-dev libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri fonts-dejavu-core xvfb xauth xdotool
libopenal-dev libsndfile1-dev libtinygltf-dev python3 python3-jsonschema"
# `setup.sh fuzz` adds the compiler of the fuzz targets, which the game and its tests never need.
if [ "${1:-}" = fuzz ]; then
    PACKAGES="$PACKAGES clang-14 libclang-rt-14-dev"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "setup: installing$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
