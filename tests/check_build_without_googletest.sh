#!/usr/bin/env bash
# check_build_without_googletest.sh SOURCE SCRATCH: configures SOURCE in the
# build tree SCRATCH as on a machine without GoogleTest, and builds all that
# `make`, `make install`, `make package` and `make bench` build there: the
# program, its documents and the benchmarks. Nothing of theirs may need a
# package that only the tests need.
set -euo pipefail
source=$1
scratch=$2
rm -rf "$scratch"
cmake -S "$source" -B "$scratch" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_RULE_MESSAGES=OFF --log-level=WARNING >/dev/null
cmake --build "$scratch" -j 4 -- --no-print-directory >/dev/null
for made in swapdoc doc/swapdoc.1.gz doc/changelog.gz bench/screen_bench; do
  [ -e "$scratch/$made" ] || { echo "not built: $made" >&2; exit 1; }
done
rm -rf "$scratch"
