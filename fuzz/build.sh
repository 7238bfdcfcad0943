#!/bin/sh
# Builds the libFuzzer programs (one per fuzz/kx_fuzz_*.cpp) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, installing what is missing: the packages of the
# normal build, clang, and the clang runtime that holds libFuzzer.
# Run one with its seed corpus:  build-fuzz/fuzz/kx_fuzz_library -max_total_time=600 \
#     "$(mktemp -d)" fuzz/corpus/library
# The first folder collects what the run finds; fuzz/corpus/<name>/ stays as it is.
set -e
cd "$(dirname "$0")/.."
. ./kx_setup.sh
kx_fuzz_missing=""
for p in clang libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || kx_fuzz_missing="$kx_fuzz_missing $p"
done
if [ -n "$kx_fuzz_missing" ]; then
    echo "Installing:$kx_fuzz_missing"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq $kx_fuzz_missing
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_FUZZ=ON -DKX_SANITIZE=ON \
    -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF >/dev/null
targets=$(for f in fuzz/kx_fuzz_*.cpp; do basename "$f" .cpp; done)
cmake --build build-fuzz --target $targets
