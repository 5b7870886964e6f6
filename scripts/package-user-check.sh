#!/usr/bin/env bash
# The installed programs as an ordinary user sees them (run by package-check.sh through
# as-ordinary-user.sh, in a fresh HOME): versions and help without a display, a first start in an
# empty ~/ZELV, the demo written by zelv-demo, and the designer's command line on it.
set -euo pipefail
cd "$HOME"
unset DISPLAY WAYLAND_DISPLAY
for program in testdesk bankcraft studydesk; do
  # No display at all: --version must not need one.
  QT_QPA_PLATFORM=xcb "/usr/bin/$program" --version
  QT_QPA_PLATFORM=xcb "/usr/bin/$program" --help | grep -q -- '--version'
done

# Started from the menu (in the home folder) with no databases: the first-start dialog waits; the
# program ends cleanly on SIGTERM.
export QT_QPA_PLATFORM=offscreen
timeout --preserve-status -k 10 -s TERM 5 /usr/bin/testdesk
[ ! -e "$HOME/ZELV/Base" ] || { echo "the first start wrote databases without being asked" >&2; exit 1; }

zelv-demo "$HOME/ZELV" | head -n 1
for f in Base/ZELV_BTZ.demo Base/ZELV_Person.demo Base/ZELV_Prot.demo LIB/Index.htm; do
  [ -f "$HOME/ZELV/$f" ] || { echo "zelv-demo did not write ~/ZELV/$f" >&2; exit 1; }
done

# With the demo in ~/ZELV each program starts on it and ends cleanly; the designer's command line,
# run in the home folder, works on the same bank.
for program in testdesk bankcraft studydesk; do
  timeout --preserve-status -k 10 -s TERM 5 "/usr/bin/$program"
done
bankcraft --export "$HOME/export.fdb"
[ -s "$HOME/export.fdb" ] || { echo "bankcraft --export wrote nothing" >&2; exit 1; }
echo "the installed programs work for $(id -un)"
