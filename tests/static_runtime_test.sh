#!/usr/bin/env bash
# The suite's programs carry the C++ runtime in themselves: none of them
# needs libstdc++ or libgcc_s at run time, only the C library.
set -euo pipefail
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
  esac
done
exit "$status"
