#!/bin/sh
# fuzz-run.sh TARGET CORPUS: runs a libFuzzer target over every seed of its
# corpus; when CI is set, then fuzzes it for KES_FUZZ_SECONDS (default 30)
# from a scratch copy of the corpus, so the repository is never written.
set -e
target=$1
corpus=$2
[ -d "$corpus" ] || { echo "no corpus: $corpus" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch" TMPDIR="$scratch"
mkdir -p "$HOME"
cd "$scratch"
seeds=$(find "$corpus" -type f | sort)
[ -n "$seeds" ] || { echo "empty corpus: $corpus" >&2; exit 1; }
# shellcheck disable=SC2086
"$target" -detect_leaks=1 $seeds
if [ -n "$CI" ]; then
  mkdir -p "$scratch/corpus"
  cp "$corpus"/* "$scratch/corpus/"
  "$target" -detect_leaks=1 -max_total_time="${KES_FUZZ_SECONDS:-30}" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=0 "$scratch/corpus" 2>&1 | tail -5
  # libFuzzer exits non-zero on a finding; tail hides that status, so re-check.
  ls "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-* 2>/dev/null &&
    { echo "fuzzing found a failing input" >&2; exit 1; }
fi
exit 0
