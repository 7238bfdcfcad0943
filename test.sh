#!/bin/sh
# Builds every program and test with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-test/ (installing what is missing) after checking the layer rule of src/, and runs all
# tests; non-zero exit on any failure.
set -e
cd "$(dirname "$0")"
. ./kx_setup.sh
sh scripts/check_layers.sh src
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=OFF >/dev/null
cmake --build build-test
cd build-test
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@"
