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
check 2 --no-such-option
check 2 --seed abc
check 2 --headless --data-dir "$(mktemp -d)" --script /nonexistent/script
check 0 --help
# A configuration value missing from the city stops the game at start, naming file and key.
cfg=$(mktemp -d)
cp "$(dirname "$0")"/../../config/*.toml "$cfg"/
sed -i '/^ground_height/d' "$cfg"/city.toml
out=$("$game" --headless --config-dir "$cfg" --frames 1 --data-dir "$(mktemp -d)" 2>&1); status=$?
if [ "$status" -ne 2 ]; then echo "a broken city config started the game: $status $out"; fail=1; fi
case "$out" in *city.toml*ground_height*) ;; *) echo "the message names no file and key: $out"; fail=1 ;; esac
# Out-of-range values stop the start with status 2, for every file, app.toml included.
bad_value() {
  local file=$1 from=$2 to=$3; shift 3
  cfg=$(mktemp -d)
  cp "$(dirname "$0")"/../../config/*.toml "$cfg"/
  sed -i "s/^$from\$/$to/" "$cfg/$file"
  out=$("$game" --headless --config-dir "$cfg" --frames 1 --data-dir "$(mktemp -d)" 2>&1); status=$?
  if [ "$status" -ne 2 ]; then echo "$file $to started the game: $status $out"; fail=1; fi
  for part in "$@"; do
    case "$out" in *"$part"*) ;; *) echo "the message for $file $to lacks \"$part\": $out"; fail=1 ;; esac
  done
}
bad_value city.toml "teleport_spacing = 20" "teleport_spacing = nan" city.toml roads.teleport_spacing nan "1 to 1000"
bad_value app.toml 'package_id = "com.drivolta.city"' 'package_id = ""' app.toml device.package_id
exit $fail
