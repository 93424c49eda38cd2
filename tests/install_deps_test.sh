#!/bin/sh
# `make test` without root on a machine that lacks a package: .ci/install-deps
# prints the one apt-get line to run and fails, so that make stops there
# rather than running a build with fewer tests, or none, and passing.
#   install_deps_test.sh INSTALL_DEPS
set -eu
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install-deps: $*"
  exit 1
}
# A PATH with what the script looks for, less mandoc; an id that says the
# user is not root; an apt-get and a sudo that record being called.
mkdir "$work/bin"
for name in cmake g++ ninja tmux pkill pkg-config pdftotext; do
  found=$(command -v "$name") && ln -s "$found" "$work/bin/$name"
done
printf '#!/bin/sh\necho 1000\n' >"$work/bin/id"
printf '#!/bin/sh\ntouch "%s/called"\n' "$work" >"$work/bin/apt-get"
cp "$work/bin/apt-get" "$work/bin/sudo"
chmod +x "$work/bin/id" "$work/bin/apt-get" "$work/bin/sudo"

bash=$(command -v bash)
if PATH="$work/bin" "$bash" "$script" >"$work/out" 2>&1; then
  cat "$work/out"
  fail "a missing package without root was reported as success"
fi
[ ! -e "$work/called" ] || fail "apt-get was run without root"
[ "$(grep -c 'apt-get' "$work/out")" -eq 1 ] || { cat "$work/out"; fail "not one apt-get line"; }
grep -Eq '^  sudo apt-get install -y (.* )?mandoc( |$)' "$work/out" \
  || { cat "$work/out"; fail "the line does not install mandoc"; }
echo "install-deps: without root, one apt-get line and a stop"
