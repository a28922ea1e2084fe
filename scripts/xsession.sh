# Sourced by scripts that need a real X server: starts Xvfb on a free-looking display and openbox
# on it, exports DISPLAY, and stops both (and removes $work) when the script exits. Sets $work to
# a scratch folder and $pids to the started processes.
work="$(mktemp -d)"
display=":$(( (RANDOM % 400) + 200 ))"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1
