#!/usr/bin/env bash
# Run inside a virtual X server: the sheet shows, the screen is dumped, Ctrl+H puts the sheet away,
# which with no tray to come back through (and no task bar on a bare server) leaves it on screen, a
# second launch on the same folder brings it forward, Ctrl+Q quits. Each step reached is written as
# a line to $2/etapes; the screen goes to $2/ecran.xwd.
set -u
app=$1
out=$2
steps="$out/etapes"
: > "$steps"
step() { echo "$*" >> "$steps"; }
sheet() { xdotool search --onlyvisible --name '^Hollyquill$' 2>/dev/null | head -1; }
# Waits up to 20 s for the sheet to be visible (want=1) or not (want=0).
wait_sheet() {
  for _ in $(seq 200); do
    if [ -n "$(sheet)" ]; then [ "$1" = 1 ] && return 0; else [ "$1" = 0 ] && return 0; fi
    sleep 0.1
  done
  return 1
}
keys() { xdotool windowfocus --sync "$1" && sleep 0.3 && xdotool key --clearmodifiers "$2"; }

"$app" &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT
wait_sheet 1 || exit 1
step "feuille visible"
wid=$(sheet)
sleep 1.5
xwd -root -silent > "$out/ecran.xwd" && step "capture"
keys "$wid" ctrl+h
sleep 1
[ -n "$(sheet)" ] && step "feuille toujours là"
"$app"
step "second lancement $?"
wait_sheet 1 && step "feuille revenue"
keys "$(sheet)" ctrl+q
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then exit 1; fi
wait "$pid"
step "sortie $?"
trap - EXIT
