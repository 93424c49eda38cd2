#!/bin/sh
# `make install` into a prefix under the home folder, given as ~/.local, and
# staged under DESTDIR: the programs in libexec/volan, the commands in bin,
# the manual pages; `volan` found on the PATH starts a program beside it.
# The checkout and the home folder are named with a blank, and the build is
# named relative to the checkout.
#   make_install_test.sh MAKEFILE BUILD_DIR
set -eu
makefile=$1
build=$2
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
work="$top/my weaving"
mkdir "$work"
cp "$makefile" "$work/Makefile"
ln -s "$build" "$work/build"
mkdir "$work/my home"
fail() {
  echo "make install: $*"
  exit 1
}

HOME="$work/my home" make -s -C "$work" install BUILD=build PREFIX='~/.local' >"$work/log" \
  || { cat "$work/log"; fail "failed"; }
prefix="$work/my home/.local"
for name in VOLAN YARNCALC WEAVE TREVANS TREVALST DALWICK DUOWEFT DUOSHOW LETTERDR DDLESSON TARKE; do
  [ -x "$prefix/libexec/volan/$name" ] || fail "no libexec/volan/$name"
  [ ! -e "$prefix/bin/$name" ] || fail "$name is in bin"
done
[ "$(readlink "$prefix/bin/volan")" = ../libexec/volan/VOLAN ] || fail "bin/volan is not a link to VOLAN"
[ -f "$prefix/share/man/man1/volan.1" ] || fail "no volan(1)"
for tool in volan-print volan-picture volan-draft volan-loom; do
  [ -x "$build/bin/$tool" ] || continue
  [ -x "$prefix/bin/$tool" ] || fail "no bin/$tool"
  [ -f "$prefix/share/man/man1/$tool.1" ] || fail "no $tool(1)"
done

# The menu from the PATH, in plain mode: the letter draft, back, the end.
(cd "$work" && printf '8\nROSE\n0\n12\n' | env -u VOLAN_PRINTER PATH="$prefix/bin:$PATH" volan) \
  >"$work/out" || fail "volan failed"
grep -q 'N\$= ROSE' "$work/out" || fail "the menu did not start LETTERDR"
grep -q "ENTER YOUR SELECTED NUMBER? 12" "$work/out" || fail "LETTERDR did not return to the menu"

make -s -C "$work" install BUILD=build PREFIX=/usr DESTDIR="$work/stage" >"$work/log" \
  || { cat "$work/log"; fail "failed with DESTDIR"; }
[ -x "$work/stage/usr/libexec/volan/VOLAN" ] || fail "nothing staged under DESTDIR"
[ "$(readlink "$work/stage/usr/bin/volan")" = ../libexec/volan/VOLAN ] || fail "no staged bin/volan"
echo "make install: the suite in libexec/volan, volan on the PATH"
