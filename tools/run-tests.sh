#!/usr/bin/env bash
# run-tests.sh JOBS STAGE... where each STAGE is NAME:DIRECTORY:TITLE: runs
# the tests of each build tree in turn, every stage even after one has
# failed, and ends with one line for all of them and a line of totals.
# Fails when any stage failed or gave no result, or when a process that the
# tests started is still running at the end (it says which, and ends it).
set -uo pipefail

jobs=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Every process the tests start inherits this mark in its environment, and
# no other process has it: not this script (which does not export it), not
# the tests of another run on the same machine.
run_mark="SWAPDOC_TEST_RUN=$$-$(date +%s%N)"
# The processes that carry the mark, one number a line.
marked() {
  grep -lzxF -- "$run_mark" /proc/[0-9]*/environ 2>/dev/null | sed -E 's|^/proc/([0-9]+)/environ$|\1|'
}

summary=()
passed_all=0
failed_all=0
skipped_all=0
status_all=0
for stage in "$@"; do
  IFS=: read -r name directory title <<< "$stage"
  echo "== $title ($directory)"
  (cd "$directory" && env "$run_mark" ctest --output-on-failure --no-tests=error -j "$jobs") 2>&1 |
    tee "$log"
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
  echo
  echo "== still running after the tests, now ended:"
  for pid in $left; do
    state=$(sed -E 's/.*\) (.).*/\1/' "/proc/$pid/stat" 2>/dev/null)
    echo "$pid ${state:-?} $(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | sed 's/ $//')"
  done
  for pid in $left; do kill -KILL "$pid" 2>/dev/null; done
  summary+=("processes left running: $(wc -w <<< "$left")")
  status_all=1
fi

echo
line="== all stages: ${summary[0]}"
for text in "${summary[@]:1}"; do line+="; $text"; done
echo "$line"
totals="tests: $passed_all passed, $failed_all failed"
[ "$skipped_all" -eq 0 ] || totals+=", $skipped_all skipped"
echo "$totals"
exit "$status_all"
