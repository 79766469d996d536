#!/usr/bin/env bash
# The suite's first and last step. `note BUILD` lists the build folder's files and empties the folder the
# tests take as their temporary directory (BUILD/left_behind/tmp); `check BUILD` then fails, naming them,
# when the build folder holds a file it did not hold before or one written since, or the temporary
# directory holds anything. What a test left stays where it is, to be looked at, until the next `note`.
set -euo pipefail
if [ $# -ne 2 ] || { [ "$1" != note ] && [ "$1" != check ]; }; then
  echo "usage: left_behind.sh note|check BUILD" >&2
  exit 1
fi
step=$1
build=$(cd "$2" && pwd)
notes=$build/left_behind
export LC_ALL=C

# The build folder's files, but for what ctest keeps (Testing/) and these notes; with -newer FILE only
# those written after FILE.
build_files() {
  (cd "$build" && find . \( -path ./Testing -o -path ./left_behind \) -prune -o -type f "$@" -printf '%P\n' | sort)
}

if [ "$step" = note ]; then
  rm -rf "$notes/tmp"
  mkdir -p "$notes/tmp"
  build_files >"$notes/files"
  touch "$notes/noted"
  exit 0
fi

new=$(build_files | comm -13 "$notes/files" -)
written=$(build_files -newer "$notes/noted" | comm -12 "$notes/files" -)
temporary=$(cd "$notes/tmp" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
status=0
report() {
  [ -z "$2" ] && return
  echo "$1"
  sed 's/^/  /' <<<"$2"
  status=1
}
report "files the tests left in the build folder ($build):" "$new"
report "build files the tests wrote:" "$written"
report "what the tests left in their temporary directory ($notes/tmp):" "$temporary"
exit $status
