#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in a build folder of their own and runs each one
# for FUZZ_SECONDS (default 30) on a copy of its seed corpus. Prints the
# executions of every target; exits non-zero when any target found a fault.
# It installs nothing: clang and the clang runtimes (libFuzzer) must be there.
#
#   FUZZ_SECONDS  seconds per target (default 30)
#   FUZZ_BUILD    the build folder (default build-fuzz beside the sources)
#   FUZZ_JOBS     targets run at once (default: the number of processors)
#   FUZZ_TARGETS  the targets to run, by name (default: all)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${FUZZ_SECONDS:-30}"
build="${FUZZ_BUILD:-$root/build-fuzz}"
jobs="${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}"

targets=(line_editing fields number_format screen_image dialogues
         drawdown_analysis fabric_analysis letter_draft lesson_drawdown wif_read dtx_read
         wpo_read handover printout web_protocol editor editor_keys loom_drivers blocks weaving)
[ -n "${FUZZ_TARGETS:-}" ] && read -r -a targets <<<"$FUZZ_TARGETS"

# The longest input each target is given: a whole screen image with its
# header, a pattern of 80 rows of the longest typed line, a WIF file of a few
# hundred lines, a cell screen of 80 x 25 and a few updates, otherwise 4 KiB.
max_len() {
  case "$1" in
    screen_image) echo 16400 ;;
    fabric_analysis) echo 20600 ;;
    dialogues) echo 8192 ;;
    wif_read | dtx_read) echo 16384 ;;
    wpo_read) echo 8192 ;;
    handover) echo 70000 ;;
    web_protocol) echo 32768 ;;
    *) echo 4096 ;;
  esac
}

command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed" >&2; exit 2; }
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if ! CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" \
       -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOLAN_FUZZ=ON >"$build.configure.log" 2>&1; then
  cat "$build.configure.log" >&2
  echo "fuzz: configuring failed" >&2
  exit 2
fi
rm -f "$build.configure.log"
cmake --build "$build" --target fuzz_targets -j "$jobs" || { echo "fuzz: build failed" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/volan-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
rm -rf "$findings"
mkdir -p "$findings"

# Runs one target; its log goes to $work/NAME.log, its status to $work/NAME.rc.
run_target() {
  local name="$1" corpus="$work/$1.corpus"
  mkdir -p "$corpus"
  cp -R "$root/fuzz/corpus/$name/." "$corpus/"
  # A program reaching the weaving screen keeps its place and loom.conf in
  # the run's folder, never the user's.
  XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" \
  TMPDIR="$work" ASAN_OPTIONS="abort_on_error=1:detect_leaks=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -max_len="$(max_len "$name")" \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/$name-" \
      "$corpus" >"$work/$name.log" 2>&1
  echo $? >"$work/$name.rc"
}

echo "fuzz: ${#targets[@]} targets, ${seconds} s each"
for name in "${targets[@]}"; do
  [ -x "$build/fuzz/${name}_fuzz" ] || { echo "fuzz: no target $name" >&2; exit 2; }
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_target "$name" &
done
wait

passed=0
failed=0
for name in "${targets[@]}"; do
  log="$work/$name.log"
  rc="$(cat "$work/$name.rc" 2>/dev/null || echo 1)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -1)"
  [ -n "$runs" ] || runs="$(sed -n 's/^#\([0-9]*\)[[:space:]]*DONE.*/\1/p' "$log" | tail -1)"
  if [ "$rc" = 0 ]; then
    passed=$((passed + 1))
    printf '%-18s %12s executions  ok\n' "$name" "${runs:-?}"
  else
    failed=$((failed + 1))
    printf '%-18s %12s executions  FAILED (status %s)\n' "$name" "${runs:-?}" "$rc"
    grep -E 'property failed|ERROR:|SUMMARY:|runtime error|Assertion' "$log" | head -8 | sed 's/^/    /'
    ls "$findings/$name-"* 2>/dev/null | sed 's/^/    input kept: /'
    cp "$log" "$findings/$name.log"
    echo "    log: $findings/$name.log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" = 0 ]
