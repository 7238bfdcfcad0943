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
kx_install_missing clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_FUZZ=ON -DKX_SANITIZE=ON \
    -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF >/dev/null
targets=$(for f in fuzz/kx_fuzz_*.cpp; do basename "$f" .cpp; done)
cmake --build build-fuzz --target $targets
