#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, starting from a scratch copy of its
# committed seeds (the corpus under corpus/ is never modified) with its dictionary (dict/) and its own
# libFuzzer flags (options/, one a line: targets whose long inputs matter set -max_len, else libFuzzer
# guesses 4096 bytes from the small seeds, and -len_control=0, else a short run grows its inputs only
# to a few dozen bytes), a few at a time.
# Fails when any target finds a crash, a sanitizer report, a time-out or runs out of memory; the
# input that did it is kept under <build-dir>/fuzz-artifacts/<target>/.
#   usage: tests/fuzz/run-all.sh <build-dir> [seconds per target] [targets at once]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: run-all.sh <build-dir> [seconds] [jobs]}" && pwd)"
seconds="${2:-10}"
jobs="${3:-$(nproc)}"

targets=()
for dir in "$here"/corpus/*/; do targets+=("$(basename "$dir")"); done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

run_one() {
  local target="$1"
  local corpus="$scratch/$target" artifacts="$build/fuzz-artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  cp "$here/corpus/$target/"* "$corpus/"
  local options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -artifact_prefix="$artifacts/")
  [ -f "$here/dict/$target.dict" ] && options+=(-dict="$here/dict/$target.dict")
  local flags="$here/options/$target.options"
  [ -f "$flags" ] && mapfile -t -O "${#options[@]}" options < <(grep '^-' "$flags")
  # Scratch files of the targets themselves go under the scratch folder too.
  if TMPDIR="$scratch" "$build/tests/fuzz/$target" "${options[@]}" "$corpus" </dev/null \
      >"$scratch/$target.log" 2>&1; then
    # lim: the length libFuzzer let its inputs reach at the end; the longest kept shows what it reached.
    local limit longest
    limit="$(grep -o 'lim: [0-9]*' "$scratch/$target.log" | tail -1 | cut -d' ' -f2)"
    longest="$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -1)"
    echo "fuzz: $target ok ($(grep -o 'Done [0-9]* runs' "$scratch/$target.log" | tail -1)," \
      "length limit $limit bytes, longest input kept $longest bytes)"
  else
    echo "fuzz: $target FAILED; input kept in $artifacts"
    tail -n 60 "$scratch/$target.log"
    return 1
  fi
}

failed=0
running=0
for target in "${targets[@]}"; do
  [ -x "$build/tests/fuzz/$target" ] || { echo "fuzz: $target is not built in $build"; failed=$((failed + 1)); continue; }
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=$((failed + 1))
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=$((failed + 1))
  running=$((running - 1))
done
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
