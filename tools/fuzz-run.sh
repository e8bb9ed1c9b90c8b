#!/bin/sh
# fuzz-run.sh TARGET CORPUS: runs a libFuzzer target over every seed of its
# corpus; when CI is set, then fuzzes it for KES_FUZZ_SECONDS (default 30)
# from a scratch copy of the corpus, so the repository is never written.
# Any crash, leak, timeout or sanitizer report fails the run; the failing
# inputs are kept in fuzz-artifacts/ below the folder it was started from.
set -e
[ $# -eq 2 ] || { echo "usage: $0 TARGET CORPUS" >&2; exit 2; }
start=$(pwd)
target=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$target" ] || { echo "no fuzz target: $1" >&2; exit 1; }
corpus=$(cd "$2" 2>/dev/null && pwd) || { echo "no corpus: $2" >&2; exit 1; }
name=$(basename "$target")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Mesa takes its shader cache folder from the account, not from HOME.
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch" TMPDIR="$scratch" \
  XDG_CACHE_HOME="$scratch/home/.cache" MESA_SHADER_CACHE_DIR="$scratch/home/.cache"
mkdir -p "$HOME" "$scratch/work" "$scratch/artifacts"
cd "$scratch/work"
seeds=$(find "$corpus" -type f | sort)
[ -n "$seeds" ] || { echo "empty corpus: $corpus" >&2; exit 1; }

# Keeps what the fuzzer left and fails.
fail() {
  mkdir -p "$start/fuzz-artifacts/$name"
  cp "$scratch"/artifacts/* "$start/fuzz-artifacts/$name/" 2>/dev/null || true
  echo "$name: $1; failing inputs (if any) in $start/fuzz-artifacts/$name" >&2
  exit 1
}

status=0
# shellcheck disable=SC2086
"$target" -detect_leaks=1 -artifact_prefix="$scratch/artifacts/" $seeds || status=$?
[ "$status" -eq 0 ] || fail "a seed failed (exit $status)"

if [ -n "$CI" ]; then
  mkdir -p "$scratch/corpus"
  cp "$corpus"/* "$scratch/corpus/"
  "$target" -detect_leaks=1 -max_total_time="${KES_FUZZ_SECONDS:-30}" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$scratch/artifacts/" \
    "$scratch/corpus" >"$scratch/fuzz.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$scratch/artifacts")" ]; then
    tail -60 "$scratch/fuzz.log" >&2
    fail "fuzzing found a failing input (exit $status)"
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$scratch/fuzz.log" || true
fi
exit 0
