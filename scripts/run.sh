#!/usr/bin/env bash
# Installs, builds, creates the demo databases and library if they are missing, and starts a
# program on them: run.sh [testdesk|bankcraft|studydesk]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-testdesk}
case "$program" in testdesk|bankcraft|studydesk) ;; *) echo "usage: $0 [testdesk|bankcraft|studydesk]" >&2; exit 2;; esac

bash "$root/scripts/install-packages.sh"
bash "$root/scripts/build.sh" "$root/build-run" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF

demo="$root/demo"
if [ ! -f "$demo/Base/ZELV_BTZ.demo" ] || [ ! -f "$demo/Base/ZELV_Person.demo" ] \
   || [ ! -f "$demo/Base/ZELV_Prot.demo" ] || [ ! -f "$demo/LIB/Index.htm" ]; then
  "$root/build-run/tools/zelv-demo" "$demo" --force
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY is not set): starting $program without a visible window." >&2
  export QT_QPA_PLATFORM=offscreen
fi
# The programs take their default databases and library from the working directory.
cd "$demo"
exec "$root/build-run/$program/$program"
