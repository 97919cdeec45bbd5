#!/bin/sh
# changelog-from-news.sh NEWS VERSION MAINTAINER OUT: writes OUT, the Debian
# changelog of the releases in NEWS (NEWS.md). Each "## X.Y.Z (YYYY-MM-DD)"
# heading starts an entry and each "- " item is one of its lines, without the
# Markdown's backticks; comments and other text are left out. Fails when the
# newest release in NEWS is not VERSION, so the package and NEWS.md never
# disagree.
set -eu
news=$1
version=$2
maintainer=$3
out=$4

newest=$(sed -nE 's/^## ([0-9][^ ]*) \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$/\1/p' "$news" | head -n 1)
if [ "$newest" != "$version" ]; then
  echo "changelog-from-news.sh: the newest release in $news is '$newest', the project's version $version" >&2
  exit 1
fi

# The dates as RFC 2822 wants them, from the headings, in release order.
dates=$(sed -nE 's/^## [0-9][^ ]* \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$/\1/p' "$news" |
  while read -r day; do LC_ALL=C date -u -d "$day" '+%a, %d %b %Y 00:00:00 +0000'; done)

printf '%s\n' "$dates" | awk -v maintainer="$maintainer" '
  BEGIN { while ((getline line < "/dev/stdin") > 0) dated[++releases] = line }
  function close_entry() {
    if (entry > 0) printf "\n -- %s  %s\n", maintainer, dated[entry]
  }
  {
    gsub(/`/, "")
  }
  /^## [0-9][^ ]* \([0-9-]+\)$/ {
    close_entry()
    if (entry > 0) print ""
    entry++
    printf "swapdoc (%s) unstable; urgency=medium\n\n", $2
    next
  }
  entry == 0 || /^<!--/ { next }
  /^- / { print "  * " substr($0, 3); in_item = 1; next }
  /^  [^ ]/ && in_item { print "    " substr($0, 3); next }
  { in_item = 0 }
  END { close_entry() }
' "$news" > "$out.new"
mv "$out.new" "$out"
