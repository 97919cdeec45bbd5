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
# A header's finding comes once for every file that includes it.
run-clang-tidy -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
  -extra-arg=-fno-color-diagnostics "$source/src/" > "$log" 2>&1
status=$?
findings=$(grep -E '(warning|error):' "$log" | sort -u)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "make lint: $(wc -l <<< "$findings") findings"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  echo "make lint: run-clang-tidy failed (status $status)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
