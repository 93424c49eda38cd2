#!/usr/bin/env bash
# The longest printer stream the suite makes (LETTERDR with a 255-letter
# name) turned into a PDF by volan-print, and by the classic text-to-PDF route
# (enscript to PostScript, ghostscript's ps2pdf to PDF), side by side in one
# run: the time of each (the best of RUNS) and the size of each PDF.
#   BUILD  the build folder (default build beside the sources)
#   RUNS   runs of each (default 3)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
runs="${RUNS:-3}"
for tool in enscript ps2pdf; do
  command -v "$tool" >/dev/null || { echo "print_vs_enscript: $tool is not installed" >&2; exit 2; }
done
[ -x "$build/bin/volan-print" ] || { echo "print_vs_enscript: no $build/bin/volan-print" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/volan-print-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
{ printf 'A%.0s' $(seq 255); printf '\n0\n'; } >answers
VOLAN_PRINTER="$work/letterdr.prn" "$build/bin/LETTERDR" <answers >/dev/null

# The best of $runs wall-clock times of a command line, in milliseconds.
best_ms() {
  local best=""
  for _ in $(seq "$runs"); do
    local start end ms
    start=$(date +%s%N)
    bash -c "$1"
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

volan_ms=$(best_ms "'$build/bin/volan-print' letterdr.prn -o volan.pdf")
classic_ms=$(best_ms "enscript -q -B -p - letterdr.prn | ps2pdf - classic.pdf")
printf 'printer stream: %d bytes\n' "$(stat -c %s letterdr.prn)"
printf '%-40s %8s %12s %7s\n' route ms "PDF bytes" pages
pages() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }
printf '%-40s %8d %12d %7s\n' "volan-print" "$volan_ms" "$(stat -c %s volan.pdf)" "$(pages volan.pdf)"
printf '%-40s %8d %12d %7s\n' "enscript -B | ps2pdf" "$classic_ms" "$(stat -c %s classic.pdf)" \
  "$(pages classic.pdf)"
