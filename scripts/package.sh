#!/usr/bin/env bash
# Builds the Debian package of the suite (Release, without sanitizers, in its own build folder) and
# prints its file name: package.sh [BUILD_DIR]   (default build-package/, package zelv_*.deb there)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-package}

bash "$root/scripts/install-packages.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELV_SANITIZE=OFF -DZELV_WERROR=ON \
  -DBUILD_TESTING=OFF -DZELV_PACKAGE=ON >/dev/null
# What the package holds, not the benchmarks.
cmake --build "$build" --parallel "$(nproc)" \
  --target testdesk bankcraft studydesk zelv-demo zelv_package_docs zelv_package_demo
rm -f "$build"/zelv_*.deb
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! (cd "$build" && cpack -G DEB >"$log" 2>&1); then
  cat "$log" >&2
  exit 1
fi
ls "$build"/zelv_*.deb
