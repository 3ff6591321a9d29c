#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), writes the seed corpora and runs every fuzz
# target over its seeds and its growing corpus for SECONDS each (default 60).
# A finding leaves its input under build/fuzz/crashes/<target>/ and makes the
# script fail once every target has run.
#
#   scripts/fuzz.sh [SECONDS]
#   scripts/fuzz.sh --runs N   fixed seed, N inputs each, fresh corpus: the
#                              same code gives the same result on any machine
set -euo pipefail
cd "$(dirname "$0")/.."
# Absolute paths: some targets work in a scratch folder of their own.
out=$PWD/build/fuzz
if [ "${1:-}" = "--runs" ]; then
  limit=(-seed=1 -runs="${2:?--runs needs a count}")
  corpus_root=$(mktemp -d)
  trap 'rm -rf "$corpus_root"' EXIT
else
  limit=(-max_total_time="${1:-60}")
  corpus_root=$out/corpus
fi

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

"$out/fuzz/make_fuzz_seeds" "$out/seeds"
mkdir -p "$out/logs"

failed=()
for target in "$out"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  # A linker's temporary output is no target.
  case "$name" in *.*) continue ;; esac
  mkdir -p "$corpus_root/$name" "$out/crashes/$name" "$out/seeds/$name"
  log="$out/logs/$name.log"
  # New inputs go to the corpus folder; the seeds are only read.
  seeds=("$out/seeds/$name")
  [ -d "fuzz/corpus/$name" ] && seeds+=("$PWD/fuzz/corpus/$name")
  if "$target" "${limit[@]}" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$out/crashes/$name/" "$corpus_root/$name" "${seeds[@]}" >"$log" 2>&1; then
    echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, no finding"
  else
    failed+=("$name")
    echo "$name: FINDING (log: $log)"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5 || true
    grep -o 'Test unit written to .*' "$log" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
