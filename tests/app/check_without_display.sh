#!/usr/bin/env bash
# lengthmeasure --help and --version with no display at all (as over ssh): they print and exit 0
# without touching the window system; an unknown option prints the usage on stderr and exits 2;
# measure-all measures without a window system.
set -uo pipefail
binary="$1"
version="$2"
fail() { echo "check_without_display: $*" >&2; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$binary" "$@"; }

out="$(run --version 2>/tmp/lm-cli-err.$$)"; rc=$?
err="$(cat /tmp/lm-cli-err.$$)"; rm -f /tmp/lm-cli-err.$$
[ "$rc" -eq 0 ] || fail "--version exited $rc: $err"
[ "$out" = "lengthmeasure $version" ] || fail "--version printed '$out'"
[ -z "$err" ] || fail "--version wrote to stderr: $err"

# The command line is read before the application object exists: with the X11 platform asked for
# outright, an application object would end the program here, before any answer.
out="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 20 "$binary" scan.jpg --version 2>&1)"
rc=$?
[ "$rc" -eq 0 ] || fail "--version after a FILE on X11 without a display exited $rc: $out"
[ "$out" = "lengthmeasure $version" ] || fail "--version after a FILE printed '$out'"

out="$(run --help 2>/dev/null)"; rc=$?
[ "$rc" -eq 0 ] || fail "--help exited $rc"
printf '%s\n' "$out" | head -1 | grep -qx 'Usage: lengthmeasure \[options\] \[FILE\]' ||
  fail "--help printed: $out"

out="$(run --no-such-option 2>&1 >/dev/null)"; rc=$?
[ "$rc" -eq 2 ] || fail "an unknown option exited $rc"
printf '%s\n' "$out" | grep -q "Unknown option 'no-such-option'" || fail "stderr: $out"
printf '%s\n' "$out" | grep -q '^Usage: lengthmeasure' || fail "no usage on stderr: $out"
[ -z "$(run --no-such-option 2>/dev/null)" ] || fail "an unknown option wrote to stdout"
# measure-all runs without any window system, even with X11 asked for outright: its help, and a
# run on a file that is no picture, reported by name.
out="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 20 "$binary" measure-all --help)"
rc=$?
[ "$rc" -eq 0 ] || fail "measure-all --help on X11 without a display exited $rc"
# The first line compared without a pipe: grep -q leaving early would fail it under pipefail.
[ "${out%%$'\n'*}" = 'Usage: lengthmeasure measure-all [options] FILE...' ] ||
  fail "measure-all --help printed: $out"
notes="$(mktemp --suffix=.jpg)"
echo "not a picture" >"$notes"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 20 "$binary" measure-all "$notes" 2>&1 >/dev/null)"
rc=$?
rm -f "$notes"
[ "$rc" -eq 1 ] || fail "measure-all on a file that is no picture exited $rc: $out"
[[ "$out" == *"$notes: failed: not a JPEG file"* ]] || fail "measure-all said: $out"
echo "command line without a display ok"
