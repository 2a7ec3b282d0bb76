#!/usr/bin/env bash
# scripts/run says in one line what is missing when there is no display to show the windows on
# (none set, or one that does not answer), before it installs or builds anything; with a display
# that answers it goes on to build. cmake is replaced here by one that only says it was called,
# so that nothing is built.
set -uo pipefail
root="$1"
fail() { echo "check_run_script: $*" >&2; exit 1; }
fake="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$fake"
}
trap cleanup EXIT
printf '#!/bin/sh\necho "cmake called"\nexit 3\n' >"$fake/cmake"
chmod +x "$fake/cmake"
# run ENV_ARGUMENTS: scripts/run with env's arguments (-u NAME, NAME=VALUE) before its own.
run() { env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" PATH="$fake:$PATH" timeout 60 \
  bash "$root/scripts/run" >"$fake/out" 2>"$fake/err"; }

# No display at all (as over ssh without X forwarding).
run -u DISPLAY; rc=$?
[ "$rc" -eq 1 ] || fail "without a display: exit $rc: $(cat "$fake/out" "$fake/err")"
[ "$(wc -l <"$fake/err")" -eq 1 ] || fail "without a display, not one line: $(cat "$fake/err")"
grep -q "DISPLAY is not set.*graphical session.*xvfb-run scripts/run" "$fake/err" ||
  fail "without a display: $(cat "$fake/err")"
[ ! -s "$fake/out" ] || fail "without a display, it went on: $(cat "$fake/out")"

# A display that does not answer (a session that has ended).
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$fake/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$fake/display" ] && break; sleep 0.1; done
[ -s "$fake/display" ] || fail "Xvfb did not start"
live=":$(head -1 "$fake/display")"
dead=":$(( ${live#:} + 1000 ))"
run DISPLAY="$dead"; rc=$?
[ "$rc" -eq 1 ] || fail "with a dead display: exit $rc: $(cat "$fake/out" "$fake/err")"
[ "$(wc -l <"$fake/err")" -eq 1 ] || fail "with a dead display, not one line: $(cat "$fake/err")"
grep -q "display $dead does not answer.*xvfb-run scripts/run" "$fake/err" ||
  fail "with a dead display: $(cat "$fake/err")"

# A display that answers: on to the build.
run DISPLAY="$live"; rc=$?
grep -qx "cmake called" "$fake/out" || fail "with a display: exit $rc, never built: $(cat "$fake/out" "$fake/err")"
grep -q "^run:" "$fake/err" && fail "with a display: $(cat "$fake/err")"
echo "scripts/run without a display ok"
