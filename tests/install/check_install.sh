#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that it forms a desktop program: the
# executable, a valid menu entry that starts it with a JPEG file, its icon in the hicolor theme,
# and a valid AppStream file that names the entry.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "check_install: $*" >&2; exit 1; }
[ -x "$prefix/bin/lengthmeasure" ] || fail "no executable in bin/"
entry="$prefix/share/applications/lengthmeasure.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "desktop entry does not validate"
# File managers offer "Open with" for JPEG files and pass the file as %f.
grep -qx 'Exec=lengthmeasure %f' "$entry" || fail "entry does not start lengthmeasure with a file"
grep -qx 'MimeType=image/jpeg;' "$entry" || fail "entry does not open JPEG files"
icon="$(sed -n 's/^Icon=//p' "$entry")"
for f in scalable/apps/$icon.svg 48x48/apps/$icon.png 256x256/apps/$icon.png; do
  [ -s "$prefix/share/icons/hicolor/$f" ] || fail "missing icon $f"
done
file "$prefix/share/icons/hicolor/48x48/apps/$icon.png" | grep -q '48 x 48' || fail "48x48 icon has another size"

metainfo="$prefix/share/metainfo/lengthmeasure.metainfo.xml"
[ -f "$metainfo" ] || fail "no AppStream file"
# The ID stays the name of the menu entry and the executable: the project owns no domain to make
# a reverse-domain ID from, so that one warning is shown as a note.
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$metainfo" ||
  fail "AppStream file does not validate"
grep -q '<launchable type="desktop-id">lengthmeasure.desktop</launchable>' "$metainfo" ||
  fail "AppStream file does not name the menu entry"
grep -q '<screenshot type="default">' "$metainfo" || fail "AppStream file has no screenshot"
echo "installed layout ok"
