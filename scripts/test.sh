#!/usr/bin/env bash
# Installs what is missing, builds the dev preset and runs every test, then
# a short, repeatable fuzzing pass of every fuzz target (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset dev
cmake --build --preset dev
ctest --preset dev -j"$(nproc)"
scripts/fuzz.sh --runs 4000
