#!/bin/sh
# `make run` starts the menu in a folder of its own: a trial's printer file
# lands in run/, not beside the Makefile. The folder is named with a blank, as
# a checkout under "My weaving" is, and the build is named relative to it.
#   make_run_test.sh MAKEFILE BUILD_DIR
set -eu
makefile=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/my weaving"
mkdir "$src"
cp "$makefile" "$src/Makefile"
ln -s "$build" "$src/build"
# The letter draft prints; then back to the menu, which ends.
printf '8\nROSE\n0\n12\n' | env -u VOLAN_PRINTER make -s -C "$src" run BUILD=build >"$work/out" 2>&1 \
  || { cat "$work/out"; echo "make run failed"; exit 1; }
grep -q "ENTER YOUR SELECTED NUMBER? 12" "$work/out" || { echo "the menu did not run"; exit 1; }
[ -s "$src/run/printer.prn" ] || { echo "no printer file in run/"; exit 1; }
[ ! -e "$src/printer.prn" ] || { echo "the printer file landed beside the Makefile"; exit 1; }
echo "make run: the printer file is in run/"
