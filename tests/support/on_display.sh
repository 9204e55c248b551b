#!/usr/bin/env bash
# Runs a test on a real display with a window manager, where which window holds the keyboard, which one
# stands in front and where a click lands are the desktop's decisions, not Qt's: the offscreen platform
# repairs or ignores all three, and so hides faults a user meets.
#
#   on_display.sh [--size WIDTHxHEIGHT] -- command [args...]
#
# Starts an Xvfb screen of its own on a free display (1280 x 720 unless given: a laptop, and no test
# depends on the machine's screens), starts openbox on it, waits until openbox manages the screen, runs
# the command there on Qt's xcb platform, and stops both whatever happens. Exits with the command's
# status, or 2 when the display cannot be set up.
set -u

size=1280x720
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size="$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "on_display.sh: no command given" >&2
  exit 2
fi
for tool in Xvfb openbox xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "on_display.sh: $tool is missing (scripts/test installs it)" >&2
    exit 2
  fi
done

work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
test_pid=""
stop() {
  # Only the processes started here, by their ids: the test first, then what it ran on.
  [ -n "$test_pid" ] && kill "$test_pid" 2>/dev/null && wait "$test_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb picks a free display itself and writes its number once it accepts connections, so parallel runs
# never race for one.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
# A slow, loaded machine can take a while; the limit only stops a hang.
for _ in $(seq 1 600); do
  [ -s "$work/display" ] && grep -q $'\n' "$work/display" && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
display_number="$(tr -dc '0-9' <"$work/display")"
if [ -z "$display_number" ]; then
  echo "on_display.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi
export DISPLAY=":$display_number"

# openbox with its packaged settings only: the user's own configuration is not read.
mkdir -p "$work/config"
XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# A window manager announces itself on the root window once it manages the screen.
managed=""
for _ in $(seq 1 600); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    managed=yes
    break
  fi
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$managed" ]; then
  echo "on_display.sh: openbox did not take the screen" >&2
  cat "$work/openbox.log" >&2
  exit 2
fi

# In the background and waited for, so that a stop asked of this script (a time limit) stops the test too.
QT_QPA_PLATFORM=xcb "$@" &
test_pid=$!
wait "$test_pid"
status=$?
test_pid=""
exit "$status"
