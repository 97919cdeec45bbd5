#!/usr/bin/env bash
# lint.sh BUILD SOURCE [JOBS]: clang-tidy over the program's sources, as
# .clang-tidy configures it, with the compile commands of build tree BUILD,
# JOBS files at a time (every core without it). Fails on a finding and on
# anything that keeps clang-tidy from looking; says each finding once.
set -uo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: lint.sh BUILD SOURCE [JOBS]" >&2
  exit 2
fi
build=$1
source=$2
jobs=${3:-$(nproc 2>/dev/null || echo 2)}

if ! command -v run-clang-tidy >/dev/null 2>&1; then
  echo "make lint needs run-clang-tidy, which is not installed: sudo apt-get install clang-tidy" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "make lint: $build/compile_commands.json is missing: configure $build first" >&2
  exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The compile commands are GCC's: clang need not know every warning option.
# A header's finding comes once for every file that includes it; the
# colours run-clang-tidy always asks for are taken out.
run-clang-tidy -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
  "$source/src/" 2>&1 | sed -E 's/\x1b\[[0-9;]*m//g' > "$log"
status=${PIPESTATUS[0]}
findings=$(grep -E '(warning|error):' "$log" | sort -u)
if [ -n "$findings" ]; then
  echo "$findings"
  count=$(wc -l <<< "$findings")
  if [ "$count" -eq 1 ]; then echo "clang-tidy: 1 finding"; else echo "clang-tidy: $count findings"; fi
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  echo "make lint: run-clang-tidy failed (status $status)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
