#!/bin/sh
# `make run` starts the menu in a folder of its own: a trial's printer file
# lands in run/, not beside the Makefile.
#   make_run_test.sh MAKEFILE BUILD_DIR
set -eu
makefile=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$makefile" "$work/Makefile"
# The letter draft prints; then back to the menu, which ends.
printf '8\nROSE\n0\n12\n' | env -u VOLAN_PRINTER make -s -C "$work" run BUILD="$build" >"$work/out"
grep -q "ENTER YOUR SELECTED NUMBER? 12" "$work/out" || { echo "the menu did not run"; exit 1; }
[ -s "$work/run/printer.prn" ] || { echo "no printer file in run/"; exit 1; }
[ ! -e "$work/printer.prn" ] || { echo "the printer file landed beside the Makefile"; exit 1; }
echo "make run: the printer file is in run/"
