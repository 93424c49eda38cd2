#!/bin/sh
# `make deb` on a machine without dpkg-dev or file: the one apt-get line to
# run, and a stop before anything is built. Without dpkg-shlibdeps CPack made
# a package that named none of the libraries the programs need; without file
# it failed deep in its own scripts.
#   make_deb_test.sh MAKEFILE
set -eu
makefile=$1
make=$(command -v make)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "make deb: $*"
  exit 1
}
cp "$makefile" "$work/Makefile"
mkdir "$work/bin"
for name in cmake cpack ninja nproc; do
  found=$(command -v "$name") && ln -s "$found" "$work/bin/$name"
done

if PATH="$work/bin" "$make" -s -C "$work" deb >"$work/out" 2>&1; then
  cat "$work/out"
  fail "succeeded without dpkg-shlibdeps and file"
fi
[ ! -e "$work/build-deb" ] || { cat "$work/out"; fail "went on to build"; }
[ "$(grep -c 'apt-get' "$work/out")" -eq 1 ] || { cat "$work/out"; fail "not one apt-get line"; }
grep -q '^  sudo apt-get install -y dpkg-dev file$' "$work/out" \
  || { cat "$work/out"; fail "the line does not install dpkg-dev and file"; }
echo "make deb: without dpkg-dev and file, one apt-get line and a stop"
