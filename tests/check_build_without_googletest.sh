#!/usr/bin/env bash
# check_build_without_googletest.sh SOURCE SCRATCH BUILT: configures SOURCE
# in the build tree SCRATCH as on a machine without GoogleTest, and holds
# what `make`, `make install`, `make package` and `make bench` build there
# (the program, its documents and the benchmarks) to what the release tree
# BUILT, configured with the tests, has already built. Nothing of theirs may
# need a package that only the tests need.
#
# Compiling it all again would show nothing new: each of those targets must
# exist in SCRATCH and be compiled and linked there exactly as in BUILT
# (where they built), and none of BUILT's objects of them may have read a
# GoogleTest header. The documents, which cost nothing, are made for real.
set -euo pipefail
source=$1
scratch=$2
built=$3
rm -rf "$scratch"
mkdir -p "$scratch/CMakeFiles"
# The compiler checks of BUILT, with its compilers, so that they are not run
# again.
version=$(cmake --version | sed -nE '1s/^cmake version ([0-9.]+).*/\1/p')
cp -r "$built/CMakeFiles/$version" "$scratch/CMakeFiles/"
compilers=()
for language in C CXX; do
  compiler=$(sed -nE "s/^CMAKE_${language}_COMPILER:[A-Z]+=(.*)$/\1/p" "$built/CMakeCache.txt")
  [ -z "$compiler" ] || compilers+=("-DCMAKE_${language}_COMPILER=$compiler")
done
cmake -S "$source" -B "$scratch" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  "${compilers[@]}" -DCMAKE_RULE_MESSAGES=OFF --log-level=WARNING > /dev/null

status=0
fail() {
  echo "$*" >&2
  status=1
}

targets=$(cmake --build "$scratch" --target help | sed -nE 's/^\.\.\. ([^ ]+).*/\1/p')
for wanted in swapdoc swapdoc_docs screen_bench; do
  grep -qxF "$wanted" <<< "$targets" || fail "no target $wanted without GoogleTest"
done
if grep -E '_tests$|^gtest|swapdoc_test_support' <<< "$targets"; then
  fail "targets of the tests are configured without GoogleTest"
fi

# Every target that builds something: its compile flags and link line as in
# BUILT, and no GoogleTest header among what its objects read.
while read -r directory; do
  relative=${directory#"$scratch"/}
  [ -f "$directory/flags.make" ] || [ -f "$directory/link.txt" ] || continue
  for file in flags.make link.txt; do
    [ -f "$directory/$file" ] || continue
    if ! cmp -s <(sed "s|$scratch|BUILD|g" "$directory/$file") \
      <(sed "s|$built|BUILD|g" "$built/$relative/$file" 2> /dev/null); then
      fail "$relative/$file differs from the release tree's"
    fi
  done
  if [ -d "$built/$relative" ] && grep -rlE '/gtest/|/gmock/' --include='*.d' "$built/$relative"; then
    fail "$relative reads GoogleTest's headers"
  fi
done < "$scratch/CMakeFiles/TargetDirectories.txt"

for made in swapdoc bench/screen_bench; do
  [ -x "$built/$made" ] || fail "not built in the release tree: $made"
done
cmake --build "$scratch" --target swapdoc_docs -- --no-print-directory > /dev/null
for made in doc/swapdoc.1.gz doc/changelog.gz doc/copyright; do
  [ -s "$scratch/$made" ] || fail "not made without GoogleTest: $made"
done
rm -rf "$scratch"
exit "$status"
