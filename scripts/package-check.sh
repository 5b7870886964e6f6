#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, tries the installed programs as an ordinary user,
# checks the package's files and lintian's verdict, and removes the package again (run as root; CI
# runs it after the tests). ZELV_SKIP_PACKAGE=1 skips it.
set -euo pipefail
if [ "${ZELV_SKIP_PACKAGE:-}" = 1 ]; then
  echo "package check skipped (ZELV_SKIP_PACKAGE=1)"
  exit 0
fi
root=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS
export DEBIAN_FRONTEND=noninteractive

deb=$(bash "$root/scripts/package.sh" | tail -n 1)
echo "package: $deb ($(du -h "$deb" | cut -f1))"

# The files the package must hold.
listing=$(dpkg -c "$deb" | awk '{print $NF}')
missing=0
for f in bin/testdesk bin/bankcraft bin/studydesk bin/zelv-demo \
         share/zelv/db/ZELV_BTZ.sql share/zelv/db/ZELV_Person.sql share/zelv/db/ZELV_Prot.sql \
         share/zelv/demo/Base/ZELV_BTZ.demo share/zelv/demo/Base/ZELV_Person.demo \
         share/zelv/demo/Base/ZELV_Prot.demo share/zelv/demo/LIB/Index.htm \
         share/applications/zelv-testdesk.desktop share/applications/zelv-bankcraft.desktop \
         share/applications/zelv-studydesk.desktop \
         share/icons/hicolor/scalable/apps/zelv-testdesk.svg share/icons/hicolor/scalable/apps/zelv-bankcraft.svg \
         share/icons/hicolor/scalable/apps/zelv-studydesk.svg \
         share/man/man1/testdesk.1.gz share/man/man1/bankcraft.1.gz share/man/man1/studydesk.1.gz \
         share/man/man1/zelv-demo.1.gz share/doc/zelv/copyright share/doc/zelv/changelog.gz; do
  if ! grep -qx "\./usr/$f" <<<"$listing"; then
    echo "the package lacks /usr/$f" >&2
    missing=1
  fi
done
[ "$missing" = 0 ] || exit 1
dpkg-deb -f "$deb" Package Version Architecture Depends

# Lintian: no errors; warnings are shown.
if ! command -v lintian >/dev/null; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends lintian >/dev/null
fi
verdict=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
[ -z "$verdict" ] || echo "$verdict"
if grep -q '^E: ' <<<"$verdict"; then
  echo "lintian reports errors" >&2
  exit 1
fi

# Installed with apt, tried, and removed again whatever happens.
apt-get install -y -qq "$deb" >/dev/null
trap 'apt-get purge -y -qq zelv >/dev/null' EXIT
cd /
bash "$root/scripts/as-ordinary-user.sh" /bin/bash "$root/scripts/package-user-check.sh"

apt-get purge -y -qq zelv >/dev/null
trap - EXIT
if dpkg-query -W -f='${Status}' zelv 2>/dev/null | grep -q installed || [ -e /usr/bin/testdesk ]; then
  echo "the package was not removed" >&2
  exit 1
fi
echo "package check passed in $((SECONDS - started)) s"
