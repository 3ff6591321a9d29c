#!/usr/bin/env bash
# Installs what is missing, checks the sources' format, builds the dev
# preset and runs every test, runs the threaded subsystems' tests under
# ThreadSanitizer (tsan preset), then a short, repeatable fuzzing pass of
# every fuzz target (scripts/fuzz.sh).
# With ORVELLE_PRUNE_BUILDS=1 each build tree is removed once its tests have
# passed, so the disk holds one tree at a time (CI).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset dev
cmake --build --preset dev
ctest --preset dev -j"$(nproc)"
# The sample played in a real X server on two desktop sizes.
ASAN_OPTIONS=detect_leaks=0 scripts/xvfb-play.py build/dev
prune() { if [ "${ORVELLE_PRUNE_BUILDS:-0}" = 1 ]; then rm -rf "build/$1"; fi; }
prune dev
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan -j"$(nproc)"
prune tsan
scripts/fuzz.sh --runs 4000
