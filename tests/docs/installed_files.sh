#!/bin/sh
# The table of installed files in docs/embedding.md against what
# cmake --install puts under a prefix: every installed file is in the table
# (by its path, or under a directory the table names) and every path the
# table names is installed.
#   installed_files.sh BUILD_DIR PREFIX DOCS_PAGE
set -eu
build=$1 prefix=$2 page=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
# The first cell of each row of the table after "The install puts under the
# prefix:", each `path` in it on a line of its own.
named=$(awk '/The install puts under the prefix:/ { on = 1; next }
             on && /^\|/ { table = 1; split($0, cell, "|"); print cell[2]; next }
             table { exit }' "$page" | grep -o '`[^`]*`' | tr -d '`' | grep -v '^path$' || true)
[ -n "$named" ] || { echo "$page: no table of installed files"; exit 1; }
status=0
for f in $(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort); do
  covered=0
  for n in $named; do
    case $n in
      */) case $f in "$n"*) covered=1 ;; esac ;;
      *) [ "$f" = "$n" ] && covered=1 ;;
    esac
  done
  [ $covered -eq 1 ] || { echo "$page: the install puts $f, which its table lacks"; status=1; }
done
for n in $named; do
  [ -e "$prefix/$n" ] || [ -L "$prefix/$n" ] ||
    { echo "$page: the table names $n, which the install does not put"; status=1; }
done
exit $status
