#!/usr/bin/env bash
# The suite's programs carry the C++ runtime in themselves: none of them
# needs libstdc++ or libgcc_s at run time, only the C library; nor the maths
# library, unless the build says its numbers need it (--maths-allowed), nor
# SQLite.
set -euo pipefail
maths_allowed=false
if [ "${1:-}" = --maths-allowed ]; then
  maths_allowed=true
  shift
fi
bin="$1"
shift
status=0
for name in "$@"; do
  needed="$(readelf -d "$bin/$name" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
  case " $needed" in
    *" libstdc++"* | *" libgcc_s"*)
      echo "$name needs $needed"
      status=1
      ;;
    *" libsqlite3"*)
      # Loaded when a place is first kept, not at every start.
      echo "$name needs $needed"
      status=1
      ;;
    *" libm.so"*)
      if ! "$maths_allowed"; then
        echo "$name needs $needed"
        status=1
      fi
      ;;
  esac
done
exit "$status"
