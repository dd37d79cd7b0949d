#!/usr/bin/env bash
# Takes the README's screenshots from the real runner on a virtual display inside a private network
# namespace, with fresh settings: the login page (docs/login.png), the demo layout (docs/demo.png),
# and, signed in to the unit of tools/run-with-unit.sh, its console layout (docs/desk.png, and the
# Zones tab: docs/desk-zones.png).
#   tools/screenshots.sh            (needs a build in $BUILD_DIR, default build/)
# SHOTS=DIR writes them to DIR instead of docs/; with it, also presses on the desk (desk-divider.png,
# desk-pressed.png) and what the unit's loss and return look like (desk-lost.png, desk-back.png).
set -euo pipefail
[ -z "${SHOTS_TRACE:-}" ] || set -x
cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
runner="$BUILD_DIR/Quendle/Runner/quendle_runner"
unit="$BUILD_DIR/tests/support/quendle/quendle_test_unit"
width=1024
height=700
shots="${SHOTS:-docs}"

if [ "${1:-}" != "--inside" ]; then
  cmake --build "$BUILD_DIR" -j2 --target quendle_runner quendle_test_unit
  exec tools/netns-run.sh xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" --inside
fi

settings=$(mktemp -d)
pid=
unit_pid=
stop() {
  [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  [ -z "$unit_pid" ] || { kill "$unit_pid" 2>/dev/null || true; wait "$unit_pid" 2>/dev/null || true; }
  pid=
  unit_pid=
}
trap 'stop; rm -rf "$settings"' EXIT

# The unit as tools/run-with-unit.sh starts it; it runs while its input (a pipe this shell holds
# open) does.
start_unit() {
  rm -f "$settings/unit.in"
  mkfifo "$settings/unit.in"
  "$unit" --listen 0.0.0.0 --description tools/test-unit.json --config tests/data/config/desk.xml \
    --announce "Frell Find" --unit-name e2e.unit --meter-run 100 <"$settings/unit.in" >"$settings/unit.log" 2>&1 &
  unit_pid=$!
  exec 4>"$settings/unit.in"
}

start_runner() {
  rm -rf "$settings/config"
  XDG_CONFIG_HOME="$settings/config" HOME="$settings" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 "$runner" \
    >"$settings/runner.log" 2>&1 &
  pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "Quendle App" | head -n 1)
  if [ -z "$window" ]; then
    echo "screenshots.sh: the runner's window did not appear" >&2
    cat "$settings/runner.log" >&2
    exit 1
  fi
  xdotool windowsize --sync "$window" "$width" "$height" || xdotool windowsize "$window" "$width" "$height"
  # The list holds "Demo", "Other..." and, once discovery has found it, "e2e.unit".
  sleep 4
}

click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep "${3:-1}"
}

mkdir -p "$shots"
start_unit
start_runner
import -window "$window" "$shots/login.png"

# At this window size the list's rows ("Demo", "Other...", "e2e.unit") are 33 pixels apart from 232
# down, and the button sits centred, its middle at 92.5% of the page below the 25-row menu bar.
page=$((height - 25))
connect_y=$((25 + page * 925 / 1000))
click 330 232
click $((width / 2)) "$connect_y" 4
import -window "$window" "$shots/demo.png"
stop

start_unit
start_runner
click 330 298 2
# The user list of the unit offers "Alice" first; her password, then Connect.
click 475 580 0.5
xdotool type --delay 50 wonder
click $((width / 2)) "$connect_y" 7
import -window "$window" "$shots/desk.png"
click 615 122 3
import -window "$window" "$shots/desk-zones.png"
if [ -n "${SHOTS:-}" ]; then
  # A divider opened on the plan, then channel 1 muted and its source changed on the Channels tab.
  click 573 267 1
  import -window "$window" "$shots/desk-divider.png"
  click 205 122 1
  click 40 323 1
  click 60 223 1
  click 60 290 1
  import -window "$window" "$shots/desk-pressed.png"
  kill "$unit_pid"
  sleep 8
  import -window "$window" "$shots/desk-lost.png"
  start_unit
  sleep 12
  import -window "$window" "$shots/desk-back.png"
fi
echo "screenshots.sh: wrote $shots/login.png, demo.png, desk.png and desk-zones.png"
