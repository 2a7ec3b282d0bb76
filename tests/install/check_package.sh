#!/usr/bin/env bash
# Makes the Debian package from the build as a user would (cpack), and checks it: its name, its
# fields, what it holds, that lintian finds no error in it, and that the program unpacked from it
# into a scratch root answers --version without a display.
set -euo pipefail
build="$1"
version="$2"
id="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb="$scratch/out/lengthmeasure_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$scratch/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lengthmeasure ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
field Maintainer | grep -q '<.*@.*>' || fail "Maintainer: $(field Maintainer)"
# Found by dpkg-shlibdeps from the executable, not written by hand.
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libqt6charts6 libqt6svg6 libjpeg62-turbo \
           libopencv-core406 libopencv-imgproc406 libc6; do
  field Depends | grep -q "\b$lib (>=" || fail "Depends lacks $lib: $(field Depends)"
done
# Of OpenCV only core and imgproc: its other modules bring Qt 5, which must never be loaded beside
# Qt 6.
if field Depends | grep -q -i -E 'qt5|opencv-(highgui|videoio|contrib)'; then
  fail "Depends names Qt 5 or an OpenCV module that brings it: $(field Depends)"
fi

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for f in usr/bin/lengthmeasure usr/share/applications/$id.desktop \
         usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg \
         usr/share/icons/hicolor/48x48/apps/$id.png \
         usr/share/icons/hicolor/256x256/apps/$id.png \
         usr/share/doc/lengthmeasure/copyright usr/share/doc/lengthmeasure/changelog.gz \
         usr/share/man/man1/lengthmeasure.1.gz; do
  printf '%s\n' "$contents" | grep -qx "\./$f" || fail "the package lacks /$f"
done

# Errors fail the test; warnings and notes are shown.
status=0
lintian --fail-on error --display-info "$deb" >"$scratch/lintian.txt" 2>&1 || status=$?
grep -v 'running with root privileges' "$scratch/lintian.txt" || true
[ "$status" -eq 0 ] || fail "lintian failed (status $status)"
if grep -q '^E:' "$scratch/lintian.txt"; then fail "lintian reports errors"; fi

root="$scratch/root"
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$id.desktop" ||
  fail "the packaged desktop entry does not validate"
appstreamcli validate --no-net --strict "$root/usr/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "the packaged AppStream file does not validate"
appstreamcli validate-tree --no-net --strict "$root" >/dev/null ||
  fail "the packaged tree does not validate"
# The licence, in Debian's machine-readable format.
copyright="$root/usr/share/doc/lengthmeasure/copyright"
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable"
grep -qx 'License: MIT' "$copyright" || fail "the copyright file names no MIT licence"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/lengthmeasure" --version)" ||
  fail "the packaged program's --version failed"
[ "$out" = "lengthmeasure $version" ] || fail "the packaged program says '$out'"
# And the packaged program itself loads no Qt 5 library.
if ldd "$root/usr/bin/lengthmeasure" | grep -q -i 'libQt5'; then
  fail "the packaged program loads Qt 5: $(ldd "$root/usr/bin/lengthmeasure" | grep -i libQt5)"
fi
echo "package $(basename "$deb") ok"
