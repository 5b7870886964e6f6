#!/usr/bin/env bash
# Runs a command as an ordinary user: unchanged when its caller is one already; when run by root, as
# the user "nobody" (or ZELV_ORDINARY_USER), without root's groups, with a home and temporary folder
# of its own for the run. The command and the files it reads must be readable by that user.
#   as-ordinary-user.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
if [ "$(id -u)" != 0 ]; then
  exec "$@"
fi
user=${ZELV_ORDINARY_USER:-nobody}
group=$(id -g "$user")
home=$(mktemp -d /tmp/zelv-ordinary.XXXXXX)
trap 'rm -rf "$home"' EXIT
chown "$user:$group" "$home"
run=(setpriv --reuid="$user" --regid="$group" --clear-groups env HOME="$home" TMPDIR="$home" XDG_RUNTIME_DIR=)
# A checkout under a closed folder (root's home, say) is opened for passing through, folder by folder
# up from the program and from the project, so the user reaches the program, the schema scripts and
# the sanitizer's suppressions; nothing is made listable or writable.
project=$(cd "$(dirname "$0")/.." && pwd)
for start in "$(dirname "$(readlink -f "$1")")" "$project"; do
  d=$start
  while [ "$d" != / ]; do
    "${run[@]}" test -x "$d" || chmod o+x "$d"
    d=$(dirname "$d")
  done
done
if ! "${run[@]}" test -x "$1"; then
  echo "$user cannot run $1: a folder on its path is closed to other users" >&2
  exit 1
fi
status=0
"${run[@]}" "$@" || status=$?
exit "$status"
