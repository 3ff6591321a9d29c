#!/usr/bin/env bash
# Installs what is missing, builds the program and the sample game and runs
# the program on it in a window. With --headless (for CI) it runs the
# program's start on the sample without a display instead, in a temporary
# home folder: the run that ends by a scripted close request.
set -euo pipefail
cd "$(dirname "$0")/.."
headless=0
if [[ "${1:-}" == "--headless" ]]; then
  headless=1
fi
scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset dev
if [[ $headless == 1 ]]; then
  cmake --build build/dev --target orvelle orvelle_sample product_classes_tests
  home="$(mktemp -d)"
  trap 'rm -rf "$home"' EXIT
  HOME="$home" XDG_DATA_HOME="$home/data" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    build/dev/tests/product_classes_tests --gtest_filter='SampleRun.*'
else
  cmake --build build/dev --target orvelle orvelle_sample
  cd build/dev/game
  ./orvelle
fi
