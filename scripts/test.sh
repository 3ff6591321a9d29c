#!/usr/bin/env bash
# Installs what is missing, checks the sources' format, builds the dev
# preset (AddressSanitizer and UndefinedBehaviorSanitizer) and runs every
# test there, the fuzz targets' inputs included; runs the threaded
# subsystems' tests under ThreadSanitizer (tsan preset).
# With ORVELLE_PRUNE_BUILDS=1 each build tree is removed once its tests have
# passed, so the disk holds one tree at a time (CI).
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step's time, so a slow run shows where it went.
step_start=$SECONDS
step() {
  echo "== $1 ($((SECONDS - step_start)) s since the start)"
}

step "install"
scripts/install-deps.sh
step "format"
scripts/check-format.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
jobs=$(nproc)
# Removing a tree takes a minute or more of disk work: the tree is moved
# aside and removed while the next steps compile, and the run waits for it
# at its end.
pruning=()
prune() {
  if [ "${ORVELLE_PRUNE_BUILDS:-0}" = 1 ]; then
    local aside="build/.pruned-$1"
    rm -rf "$aside"
    mv "build/$1" "$aside"
    nice -n 19 rm -rf "$aside" &
    pruning+=($!)
  fi
}

step "dev: build"
cmake --preset dev
cmake --build --preset dev
step "dev: tests"
ctest --preset dev -j"$jobs"
# The X plays mostly wait on the screen: the tsan tree builds beside them, at
# a lower priority so that the plays keep their pace.
step "dev: the sample and README's road in a real X server; tsan: build"
x_log=$(mktemp)
setsid bash -c 'export ASAN_OPTIONS=detect_leaks=0
  echo "-- the sample in a real X server"
  scripts/xvfb-play.py build/dev || exit 1
  echo "-- README'"'"'s road through the sample in a real X server"
  scripts/xvfb-road.py build/dev' >"$x_log" 2>&1 &
x_plays=$!
trap 'kill -- -"$x_plays" 2>/dev/null || true' EXIT
cmake --preset tsan
nice -n 10 cmake --build --preset tsan
step "dev: the X plays' end"
x_status=0
wait "$x_plays" || x_status=$?
trap - EXIT
cat "$x_log"
rm -f "$x_log"
if [ "$x_status" != 0 ]; then exit "$x_status"; fi
prune dev
step "tsan: tests"
ctest --preset tsan -j"$jobs"
prune tsan

step "check: build the plays"
cmake --preset check
cmake --build --preset check --target product_play_tests
step "check: the plays"
ctest --preset check -j"$jobs" -R '^product_play_tests'
prune check
for pid in "${pruning[@]}"; do wait "$pid"; done
step "done"
