#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that it forms a desktop program: the
# executable, a valid menu entry that starts it, and its icon in the hicolor theme.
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
grep -qx 'Exec=lengthmeasure' "$entry" || fail "entry does not start lengthmeasure"
icon="$(sed -n 's/^Icon=//p' "$entry")"
for f in scalable/apps/$icon.svg 48x48/apps/$icon.png 256x256/apps/$icon.png; do
  [ -s "$prefix/share/icons/hicolor/$f" ] || fail "missing icon $f"
done
file "$prefix/share/icons/hicolor/48x48/apps/$icon.png" | grep -q '48 x 48' || fail "48x48 icon has another size"
echo "installed layout ok"
