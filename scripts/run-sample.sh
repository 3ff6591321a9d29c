#!/usr/bin/env bash
# Installs what is missing, builds the program (the optimised release
# preset) and the sample game and runs the program on it in a window. With --headless (for CI) it runs the
# program on SDL's dummy drivers in a temporary home folder for a while
# (SECONDS_TO_RUN, default 20) and fails when it ends on an error first.
set -euo pipefail
cd "$(dirname "$0")/.."
headless=0
if [[ "${1:-}" == "--headless" ]]; then
  headless=1
fi
scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset release >/dev/null
cmake --build build/release --target orvelle orvelle_sample
cd build/release/compose
if [[ $headless == 1 ]]; then
  # Without input the program runs until it is stopped: a run still going
  # after SECONDS_TO_RUN seconds (default 20) passes; an earlier failure fails.
  home="$(mktemp -d)"
  trap 'rm -rf "$home"' EXIT
  status=0
  HOME="$home" XDG_DATA_HOME="$home/data" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout "${SECONDS_TO_RUN:-20}" ./orvelle || status=$?
  if [[ $status != 0 && $status != 124 ]]; then
    echo "orvelle ended with status $status" >&2
    exit 1
  fi
else
  ./orvelle
fi
