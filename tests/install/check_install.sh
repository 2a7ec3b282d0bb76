#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that it forms a desktop program a software
# centre takes: the executable, a valid menu entry that starts it with a JPEG file, its icon in
# the hicolor theme, and an AppStream file that validates strictly, each named by the
# reverse-DNS application ID, under the MIT licence.
# Usage: check_install.sh <build dir> <application ID> <version>
set -euo pipefail
build="$1"
id="$2"
version="$3"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "check_install: $*" >&2; exit 1; }
[ -x "$prefix/bin/lengthmeasure" ] || fail "no executable in bin/"
entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no desktop entry $id.desktop"
desktop-file-validate "$entry" || fail "desktop entry does not validate"
# File managers offer "Open with" for JPEG files and pass the file as %f.
grep -qx 'Exec=lengthmeasure %f' "$entry" || fail "entry does not start lengthmeasure with a file"
grep -qx 'MimeType=image/jpeg;' "$entry" || fail "entry does not open JPEG files"
grep -qx "Icon=$id" "$entry" || fail "entry's icon is not named $id"
for f in scalable/apps/$id.svg 48x48/apps/$id.png 256x256/apps/$id.png; do
  [ -s "$prefix/share/icons/hicolor/$f" ] || fail "missing icon $f"
done
file "$prefix/share/icons/hicolor/48x48/apps/$id.png" | grep -q '48 x 48' || fail "48x48 icon has another size"

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "no AppStream file $id.metainfo.xml"
# As a software centre takes it: no override, every issue but a pedantic hint fails (--strict),
# and pedantic hints are not let through either.
report="$(appstreamcli validate --no-net --strict --pedantic "$metainfo" 2>&1)" ||
  { echo "$report" >&2; fail "AppStream file does not validate"; }
if printf '%s\n' "$report" | grep -q '^[EWIP]: '; then
  echo "$report" >&2; fail "AppStream file has issues"
fi
# The tree as installed: the entry and icon the AppStream file names are there.
appstreamcli validate-tree --no-net --strict "$prefix" >/dev/null 2>&1 ||
  { appstreamcli validate-tree --no-net --strict "$prefix" >&2 || true; fail "installed tree does not validate"; }
grep -q "<id>$id</id>" "$metainfo" || fail "AppStream ID is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "AppStream file does not name the menu entry"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "no MIT project licence"
grep -q '<metadata_license>CC0-1.0</metadata_license>' "$metainfo" || fail "no CC0 metadata licence"
grep -q "<release version=\"$version\"" "$metainfo" || fail "AppStream file has no release $version"
grep -q '<screenshot type="default">' "$metainfo" || fail "AppStream file has no screenshot"
echo "installed layout ok"
