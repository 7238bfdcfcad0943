#!/bin/sh
# Builds Kavorex in build/ (installing what is missing) and starts it with the given arguments.
set -e
cd "$(dirname "$0")"
. ./kx_setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_BUILD_TESTS=OFF >/dev/null
cmake --build build --target kavorex
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ] && [ -z "$QT_QPA_PLATFORM" ]; then
    echo "kavorex: no display found (DISPLAY and WAYLAND_DISPLAY are unset); start it from a desktop session, or use kavorex-cli." >&2
    exit 1
fi
exec ./build/kavorex "$@"
