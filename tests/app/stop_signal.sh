#!/usr/bin/env bash
# SIGTERM, SIGINT or SIGHUP stops the game at once: no later command of the script runs, the game
# quits as it would (its quit saves the player's place) and exits with 128 + the signal. A stop
# that comes before the saved game is opened exits the same way and writes nothing.
set -u
game=$1 root=$2
fail=0
rm -rf "$root"
mkdir -p "$root"
pref() {  # pref DIR KEY: the stored value of KEY, as the automation prints it
  printf 'pref %s\n' "$2" | "$game" --headless --data-dir "$1" --script - 2>/dev/null
}
# spawn NAME ARGS...: runs the game in the background; $root/NAME.pid gets its pid and, once it
# ended, $root/NAME.how "exit N" or "signal N" (a shell reports both as the same number; the quit
# runs only when the game ends by its own exit).
spawn() {
  local name=$1; shift
  rm -f "$root/$name.pid" "$root/$name.how"
  perl -e 'my ($f, $h) = splice(@ARGV, 0, 2); my $pid = fork; if (!$pid) { exec @ARGV or exit 127 }
           open(my $o, ">", $f); print $o "$pid\n"; close $o; waitpid($pid, 0);
           open($o, ">", $h); print $o (($? & 127) ? "signal " . ($? & 127) : "exit " . ($? >> 8))' \
    "$root/$name.pid" "$root/$name.how" "$game" "$@" &
  waiter=$!
  for _ in $(seq 100); do [ -s "$root/$name.pid" ] && break; sleep 0.05; done
  pid=$(cat "$root/$name.pid")
}
# ended NAME: waits (at most 10 s, then kills) until the game spawned as NAME ended.
ended() {
  for _ in $(seq 100); do kill -0 "$waiter" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
  wait "$waiter"
  cat "$root/$1.how"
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
for sig in TERM INT HUP; do
  dir=$root/$sig
  spawn "$sig" --headless --data-dir "$dir" --script "$root/long.script" > "$dir.out" 2>&1
  wait_for_line "$dir.out" '"cmd":"scene"' || echo "the script never reached its wait"
  sleep 0.3
  kill -"$sig" "$pid"
  case $sig in TERM) want="exit 143" ;; INT) want="exit 130" ;; HUP) want="exit 129" ;; esac
  how=$(ended "$sig")
  [ "$how" = "$want" ] || { echo "SIG$sig during a wait: $how, wanted $want"; fail=1; }
  case "$(pref "$dir" marker)" in *'"value":1,'*) ;; *) echo "SIG$sig: a later command ran: $(pref "$dir" marker)"; fail=1 ;; esac
  case "$(pref "$dir" player_posX)" in *'"type":"float"'*) ;; *) echo "SIG$sig: the quit did not save"; fail=1 ;; esac
done

# A stop while the configuration is read: one of its files is a named pipe that nothing writes, so
# the game waits in its open. It must end by its own exit status (perl tells that apart from a
# death by the signal's default action, which a shell reports as the same number).
cfg=$root/cfg
mkdir -p "$cfg"
cp "$(dirname "$0")"/../../config/*.toml "$cfg"/
mkfifo "$cfg/zz_waits.toml"
for sig in TERM INT; do
  dir=$root/early-$sig
  spawn early --headless --frames 1 --config-dir "$cfg" --data-dir "$dir" 2>/dev/null
  for _ in $(seq 100); do
    [ "$(cat "/proc/$pid/wchan" 2>/dev/null)" = wait_for_partner ] && break
    sleep 0.1
  done
  kill -"$sig" "$pid"
  want=$([ "$sig" = TERM ] && echo "exit 143" || echo "exit 130")
  how=$(ended early)
  [ "$how" = "$want" ] || { echo "SIG$sig while the configuration is read: $how, wanted $want"; fail=1; }
  [ ! -e "$dir" ] || { echo "SIG$sig before the store opened: the data folder was made"; fail=1; }
done

# Started with the hang-up ignored (as nohup does), the game keeps it ignored.
dir=$root/nohup
(trap '' HUP; exec "$game" --headless --data-dir "$dir" --script "$root/long.script") > "$dir.out" 2>&1 &
pid=$!
wait_for_line "$dir.out" '"cmd":"scene"' || echo "the nohup script never reached its wait"
kill -HUP "$pid"
sleep 0.5
kill -0 "$pid" 2>/dev/null || { echo "an ignored SIGHUP stopped the game"; fail=1; }
kill -TERM "$pid"
wait "$pid"; status=$?
[ "$status" -eq 143 ] || { echo "SIGTERM after an ignored SIGHUP: status $status"; fail=1; }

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
