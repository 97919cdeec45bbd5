#!/usr/bin/env bash
# Checks that the packages swapdoc builds with are installed, and with
# --test, --package or --lint also those that the tests, the Debian package
# or clang-tidy need. As root it installs what is missing with apt-get;
# otherwise it says what to install and stops. --list names the packages it
# would check and checks nothing.
set -euo pipefail

want_test=0
want_package=0
want_lint=0
list=0
for arg in "$@"; do
  case "$arg" in
    --test) want_test=1 ;;
    --package) want_package=1 ;;
    --lint) want_lint=1 ;;
    --list) list=1 ;;
    *) echo "ensure-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

wanted=()
missing=()
# need PACKAGE COMMAND...: PACKAGE is missing when COMMAND fails.
need() {
  local package=$1
  shift
  wanted+=("$package")
  [ "$list" = 1 ] || "$@" >/dev/null 2>&1 || missing+=("$package")
}
has() { command -v "$1"; }
fuzzer_runtime() {
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a ||
    ls /usr/lib/llvm-*/lib/clang/*/lib/*/libclang_rt.fuzzer.a
}

need cmake has cmake
need g++ has g++
need make has make
# to-ws --from reads pandoc's JSON with it.
need nlohmann-json3-dev test -f /usr/include/nlohmann/json.hpp
# info's SHA-256 comes from libcrypto, linked in from its static archive.
need libssl-dev test -f /usr/include/openssl/sha.h
if [ "$want_test" = 1 ]; then
  need libgtest-dev test -f /usr/include/gtest/gtest.h
  need tmux has tmux
  need procps has pgrep
  need man-db has man
  need clang-format has clang-format
  need lintian has lintian
  need clang has clang++
  need libclang-rt-dev fuzzer_runtime
  # The Markdown of to-md is read back by both kinds of reader.
  need pandoc has pandoc
  need cmark has cmark
  # The page-break filter's Word document is looked into.
  need unzip has unzip
  # tic and infocmp: the terminal descriptions the tests make and check.
  need ncurses-bin has infocmp
  # The sources localedef makes the tests' Latin-1 locale from.
  need locales test -f /usr/share/i18n/charmaps/ISO-8859-1.gz
fi
if [ "$want_test" = 1 ] || [ "$want_package" = 1 ]; then
  # CPack finds the program's library dependencies with these two.
  need dpkg-dev has dpkg-shlibdeps
  need file has file
fi
# `make test` runs clang-tidy first.
if [ "$want_lint" = 1 ] || [ "$want_test" = 1 ]; then
  need clang-tidy has run-clang-tidy
fi

if [ "$list" = 1 ]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  # One line a package; apt-get's own progress only when it fails.
  printf 'Installing %s\n' "${missing[@]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_log=$(mktemp)
  trap 'rm -f "$apt_log"' EXIT
  if ! { apt-get update -qq && apt-get install -y -qq "${missing[@]}"; } \
    > "$apt_log" 2>&1; then
    cat "$apt_log" >&2
    echo "ensure-deps.sh: apt-get could not install: ${missing[*]}" >&2
    exit 1
  fi
  exit 0
fi

echo "swapdoc needs these packages, which are not installed: ${missing[*]}" >&2
echo "Install them with: sudo apt-get install ${missing[*]}" >&2
exit 1
