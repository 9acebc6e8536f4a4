#!/usr/bin/env bash
# SIGTERM or SIGINT stops the game at once: no later command of the script runs, the game quits as
# it would (its quit saves the player's place) and exits with 128 + the signal.
set -u
game=$1 root=$2
fail=0
rm -rf "$root"
mkdir -p "$root"
pref() {  # pref DIR KEY: the stored value of KEY, as the automation prints it
  printf 'pref %s\n' "$2" | "$game" --headless --data-dir "$1" --script - 2>/dev/null
}
wait_for_line() {  # wait_for_line FILE TEXT: until the game printed it (slow under the sanitizers)
  for _ in $(seq 600); do grep -q "$2" "$1" && return 0; sleep 0.1; done
  return 1
}

# A script that waits for most of a day of game time, then would change the store.
cat > "$root/long.script" <<'SCRIPT'
load 2
frames 2
setpref marker int 1
scene
wait 86000
setpref marker int 2
SCRIPT
for sig in TERM INT; do
  dir=$root/$sig
  "$game" --headless --data-dir "$dir" --script "$root/long.script" > "$dir.out" 2>&1 &
  pid=$!
  wait_for_line "$dir.out" '"cmd":"scene"' || echo "the script never reached its wait"
  sleep 0.3
  kill -"$sig" "$pid"
  wait "$pid"; status=$?
  want=$([ "$sig" = TERM ] && echo 143 || echo 130)
  [ "$status" -eq "$want" ] || { echo "SIG$sig during a wait: status $status, wanted $want"; fail=1; }
  case "$(pref "$dir" marker)" in *'"value":1,'*) ;; *) echo "SIG$sig: a later command ran: $(pref "$dir" marker)"; fail=1 ;; esac
  case "$(pref "$dir" player_posX)" in *'"type":"float"'*) ;; *) echo "SIG$sig: the quit did not save"; fail=1 ;; esac
done

# A script read from a pipe that stays open: the signal ends the read too.
dir=$root/pipe
fifo=$root/fifo
mkfifo "$fifo"
"$game" --headless --data-dir "$dir" --script - < "$fifo" > "$dir.out" 2>&1 &
pid=$!
exec 3> "$fifo"
printf 'load 2\nframes 2\nscene\n' >&3
wait_for_line "$dir.out" '"cmd":"scene"' || echo "the piped script never ran"
kill -TERM "$pid"
wait "$pid"; status=$?
exec 3>&-
[ "$status" -eq 143 ] || { echo "SIGTERM while reading a pipe: status $status"; fail=1; }

# Play without a script ends the same way.
dir=$root/play
"$game" --headless --data-dir "$dir" > "$dir.out" 2>&1 &
pid=$!
for _ in $(seq 600); do [ -e "$dir/prefs.lock" ] && break; sleep 0.1; done
sleep 0.3
kill -TERM "$pid"
wait "$pid"; status=$?
[ "$status" -eq 143 ] || { echo "SIGTERM during play: status $status"; fail=1; }
exit $fail
