#!/usr/bin/env bash
# Installs, builds with warnings as errors and AddressSanitizer/UBSan, starts a Firebird server
# on loopback for the network tests, and runs every test headless; then builds the Debian package,
# installs, tries and removes it (scripts/package-check.sh; ZELV_SKIP_PACKAGE=1 skips that). One test program also runs as
# an ordinary user (tst_localfiles_ordinary_user, through scripts/as-ordinary-user.sh): run as root,
# the checkout must be readable by other users for it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-tests"

bash "$root/scripts/install-packages.sh"
bash "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DZELV_SANITIZE=ON -DZELV_WERROR=ON

state=$(mktemp -d /tmp/zelv-fbserver.XXXXXX)
cleanup() { bash "$root/scripts/firebird-test-server.sh" stop "$state"; rm -rf "$state"; }
trap cleanup EXIT
server_env=$(bash "$root/scripts/firebird-test-server.sh" start "$state")
while IFS='=' read -r key value; do export "$key=$value"; done <<<"$server_env"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest --output-on-failure --timeout 600 "$@"
bash "$root/scripts/package-check.sh"
