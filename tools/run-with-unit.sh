#!/usr/bin/env bash
# Starts the runner beside the unit program of the tests, both inside one private network namespace
# (tools/netns-run.sh), so there is a unit to sign in to: it answers discovery as "e2e.unit" and
# serves a console layout (tests/data/config/desk.xml) bound to its mixer (tools/test-unit.json):
# channel strips, meters that move by themselves, lamps, channel names and a rooms plan. Users
# "Alice" (password "wonder"), "Bob" (no password) and "Admin" ("root").
# The unit stops when the runner does. Killed (kill PID, the number it prints), it starts again
# 3 s later with the mixer as it was at the start, as a unit switched off and on does.
# Without a display it says so and starts the runner on a virtual display (Xvfb).
#   tools/run-with-unit.sh [KioskMode|NoKioskMode]
# UNIT_LOG=FILE keeps the unit's own output (default: none).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
runner="$BUILD_DIR/Quendle/Runner/quendle_runner"
unit="$BUILD_DIR/tests/support/quendle/quendle_test_unit"

if [ "${1:-}" != "--inside" ]; then
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$BUILD_DIR" -j3 --target quendle_runner quendle_test_unit
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run-with-unit.sh: no display found; starting the runner on a virtual display (Xvfb)" >&2
    exec tools/netns-run.sh xvfb-run -a -s "-screen 0 1280x1024x24" \
      env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 RUN_WITH_UNIT_VIRTUAL=1 "$0" --inside "$@"
  fi
  exec tools/netns-run.sh "$0" --inside "$@"
fi
shift
if [ -n "${RUN_WITH_UNIT_VIRTUAL:-}" ]; then
  echo "run-with-unit.sh: the runner's window is on virtual display $DISPLAY (1280x1024), not on this screen" >&2
fi

unit_log="${UNIT_LOG:-/dev/null}"

# The unit runs while its standard input is open. Ended by a signal, it is started again; ended by
# the end of its input (the runner has quit), it stays down.
keep_unit() {
  while :; do
    status=0
    "$unit" --listen 0.0.0.0 --description tools/test-unit.json --config tests/data/config/desk.xml \
      --announce "Frell Find" --unit-name e2e.unit --meter-run 100 <&0 >>"$unit_log" 2>&1 &
    echo "run-with-unit.sh: unit e2e.unit is up as process $! (kill $! to take it away for a while)" >&2
    wait $! || status=$?
    [ "$status" -ge 128 ] || break
    echo "run-with-unit.sh: unit e2e.unit is gone; it starts again in 3 s" >&2
    sleep 3
  done
}

exec 3> >(keep_unit)
unit_loop=$!
status=0
"$runner" "$@" 3>&- || status=$?
exec 3>&-
wait "$unit_loop" 2>/dev/null || true
exit "$status"
