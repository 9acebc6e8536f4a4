#!/usr/bin/env bash
# Bad options and unreadable scripts are refused with a message, never started half-way.
set -u
game=$1
fail=0
check() {
  local want=$1; shift
  out=$("$game" "$@" 2>&1); status=$?
  if [ "$status" -ne "$want" ]; then echo "drivolta $*: status $status, wanted $want: $out"; fail=1; fi
}
# check_says STATUS TEXT ARGS...: the status, and a message that names the option and says why.
check_says() {
  local want=$1 says=$2; shift 2
  check "$want" "$@"
  case "$out" in *"$says"*) ;; *) echo "drivolta $*: the message does not say \"$says\": $out"; fail=1 ;; esac
}
check_says 2 "unknown option --no-such-option" --no-such-option
check_says 2 "--seed abc: not a whole number" --seed abc
check_says 2 "--width 10: at least 320" --width 10
check_says 2 "--height 100: at least 240" --height 100
check_says 2 "--width 99999999999: at most 16384" --width 99999999999
check_says 2 "--frames 99999999999999999999: at most 10000000" --headless --frames 99999999999999999999
check_says 2 "--frames 10000001: at most 10000000" --headless --frames 10000001
check_says 2 "--frames -1: at least 0" --headless --frames -1
check_says 2 "--frames needs a value" --headless --frames
check_says 2 "--data-dir: needs a folder name" --headless --frames 1 --data-dir ''
check_says 2 "--config-dir: needs a folder name" --headless --frames 1 --config-dir ''
data=$(mktemp -d)
check_says 2 "cannot be read" --headless --data-dir "$data" --script /nonexistent/script
check_says 2 "--script $data: a folder" --headless --data-dir "$data" --script "$data"
[ -z "$(ls -A "$data")" ] || { echo "a refused script still opened the store"; fail=1; }
check 0 --help
check_says 0 "objects [PATH]" --script-help
# A configuration value missing from the city stops the game at start, naming file and key,
# even where the same folder, whole, passed the check at the last start (which is kept).
cfg=$(mktemp -d)
cp "$(dirname "$0")"/../../config/*.toml "$cfg"/
data=$(mktemp -d)
check 0 --headless --config-dir "$cfg" --frames 1 --data-dir "$data"
sed -i '/^ground_height/d' "$cfg"/city.toml
out=$("$game" --headless --config-dir "$cfg" --frames 1 --data-dir "$data" 2>&1); status=$?
if [ "$status" -ne 2 ]; then echo "a broken city config started the game: $status $out"; fail=1; fi
case "$out" in *city.toml*ground_height*) ;; *) echo "the message names no file and key: $out"; fail=1 ;; esac
# Out-of-range values stop the start with status 2, for every file, app.toml and ads.toml
# included, before the store opens; the message names the file in the folder that was read.
bad_value() {
  local file=$1 from=$2 to=$3; shift 3
  cfg=$(mktemp -d)
  cp "$(dirname "$0")"/../../config/*.toml "$cfg"/
  grep -q "^$from\$" "$cfg/$file" || { echo "$file has no line \"$from\""; fail=1; }
  sed -i "s/^$from\$/$to/" "$cfg/$file"
  data=$(mktemp -d)
  out=$("$game" --headless --config-dir "$cfg" --frames 1 --data-dir "$data" 2>&1); status=$?
  if [ "$status" -ne 2 ]; then echo "$file $to started the game: $status $out"; fail=1; fi
  [ -z "$(ls -A "$data")" ] || { echo "$file $to: the store was opened"; fail=1; }
  for part in "$cfg/$file" "$@"; do
    case "$out" in *"$part"*) ;; *) echo "the message for $file $to lacks \"$part\": $out"; fail=1 ;; esac
  done
}
bad_value city.toml "teleport_spacing = 20" "teleport_spacing = nan" city.toml roads.teleport_spacing nan "1 to 1000"
bad_value app.toml 'package_id = "com.drivolta.city"' 'package_id = ""' app.toml device.package_id
bad_value ads.toml "seed = 7" "seed = -3" simulation.seed "0 to"
bad_value ads.toml "connect_timeout = 5" "connect_timeout = 0" web.connect_timeout
bad_value ads.toml 'ca_file = ""' "ca_file = 3" web.ca_file "expected a text"
bad_value ads.toml "video_length = 10" "video_length = 0.5" simulation.video_length
bad_value ads.toml "init_failure_rate = 0.0" "init_failure_rate = 2" simulation.video.init_failure_rate
bad_value ads.toml "load_delay = 2.0" "load_delay = -1" simulation.international.load_delay
exit $fail
