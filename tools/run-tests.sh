#!/usr/bin/env bash
# run-tests.sh [--log FILE] [--lint BUILD] JOBS STAGE... where each STAGE is
# NAME:DIRECTORY:TITLE: runs clang-tidy over the program's sources with
# BUILD's compile commands (with --lint), then the tests of each build tree
# in turn, every stage even after one has failed, and ends with one line for
# all of them, a line of totals and, with --log, where the full log is.
# The terminal gets what matters (each stage's failures, skips and result);
# FILE gets everything. Fails when a lint finding was made, when any stage
# failed or gave no result, or when a process that the tests started is
# still running at the end (it says which, and ends it).
set -uo pipefail

full_log=/dev/null
lint_build=
while [ $# -gt 0 ]; do
  case "$1" in
    --log) full_log=$2; shift 2 ;;
    --lint) lint_build=$2; shift 2 ;;
    *) break ;;
  esac
done
jobs=$1
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
: > "$full_log"

# Every process the tests start inherits this mark in its environment, and
# no other process has it: not this script (which does not export it), not
# the tests of another run on the same machine.
run_mark="SWAPDOC_TEST_RUN=$$-$(date +%s%N)"
# The processes that carry the mark, one number a line.
marked() {
  grep -lzxF -- "$run_mark" /proc/[0-9]*/environ 2>/dev/null | sed -E 's|^/proc/([0-9]+)/environ$|\1|'
}
# Copies its input to the full log, and to the terminal all but the lines of
# tests that started or passed, every hundredth of those kept to show the
# run going on; ctest's padding of every name to the longest one's width
# shrinks to three dots in both.
shown() {
  sed -u -E 's/ \.{4,}/ .../' | tee -a "$full_log" | awk '
    /^ *Start +[0-9]+: / { next }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$/ {
      split($1, done, "/")
      if (done[1] % 100 != 0) next
    }
    { print; fflush() }'
}

summary=()
passed_all=0
failed_all=0
skipped_all=0
status_all=0
if [ -n "$lint_build" ]; then
  echo "== clang-tidy over the program's sources ($lint_build)"
  "$source_dir/tools/lint.sh" "$lint_build" "$source_dir" "$jobs" 2>&1 | tee "$log" | shown
  if [ "${PIPESTATUS[0]}" -eq 0 ]; then
    summary+=("lint no findings")
  else
    findings=$(grep -cE '(warning|error):' "$log")
    case $findings in
      0) summary+=("lint failed") ;;
      1) summary+=("lint 1 finding") ;;
      *) summary+=("lint $findings findings") ;;
    esac
    status_all=1
  fi
fi
for stage in "$@"; do
  IFS=: read -r name directory title <<< "$stage"
  echo "== $title ($directory)" | tee -a "$full_log"
  (cd "$directory" && env "$run_mark" ctest --output-on-failure --no-tests=error -j "$jobs") 2>&1 |
    tee "$log" | shown
  status=${PIPESTATUS[0]}
  # "100% tests passed, 0 tests failed out of 157"; a skipped test counts
  # among the passed there and is listed as "(Skipped)" below it.
  result=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$result" ]; then
    summary+=("$name gave no result (status $status)")
    status_all=1
    continue
  fi
  [ "$status" -eq 0 ] || status_all=1
  failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<< "$result")
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<< "$result")
  skipped=$(grep -cE '\((Skipped|Disabled)\)$' "$log")
  passed=$((total - failed - skipped))
  text="$name $passed passed, $failed failed"
  [ "$skipped" -eq 0 ] || text+=", $skipped skipped"
  summary+=("$text of $total")
  passed_all=$((passed_all + passed))
  failed_all=$((failed_all + failed))
  skipped_all=$((skipped_all + skipped))
done

# What is still running a few seconds after the last test, said and ended.
for _ in $(seq 30); do
  [ -z "$(marked)" ] && break
  sleep 0.1
done
left=$(marked)
if [ -n "$left" ]; then
  {
    echo
    echo "== still running after the tests, now ended:"
    for pid in $left; do
      state=$(sed -E 's/.*\) (.).*/\1/' "/proc/$pid/stat" 2>/dev/null)
      echo "$pid ${state:-?} $(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | sed 's/ $//')"
    done
  } | tee -a "$full_log"
  for pid in $left; do kill -KILL "$pid" 2>/dev/null; done
  summary+=("processes left running: $(wc -w <<< "$left")")
  status_all=1
fi

line="== all stages: ${summary[0]}"
for text in "${summary[@]:1}"; do line+="; $text"; done
totals="tests: $passed_all passed, $failed_all failed"
[ "$skipped_all" -eq 0 ] || totals+=", $skipped_all skipped"
# The totals stay the last line, the one that CI reads.
{
  echo
  [ "$full_log" = /dev/null ] || echo "the full log: $full_log"
  echo "$line"
  echo "$totals"
} | tee -a "$full_log"
exit "$status_all"
