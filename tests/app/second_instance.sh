#!/usr/bin/env bash
# A second drivolta on a data folder in use exits at once with a clear message and a non-zero
# status; the first keeps running and keeps its data.
set -u
game=$1 dir=$2
rm -rf "$dir"
fifo=$(mktemp -u)
mkfifo "$fifo"
# The first instance reads its script from the fifo, so it stays up until we close it.
"$game" --headless --data-dir "$dir" --script - < "$fifo" > "$dir.first.out" 2>&1 &
first=$!
exec 3> "$fifo"
echo "setpref kept int 7" >&3
# The first instance holds the lock once its store is open (slow under the sanitizers).
for _ in $(seq 600); do [ -e "$dir/prefs.lock" ] && break; sleep 0.1; done
out=$("$game" --headless --data-dir "$dir" --frames 1 2>&1)
status=$?
fail=0
if [ "$status" -eq 0 ]; then echo "second instance was not refused"; fail=1; fi
case "$out" in *"in use"*) ;; *) echo "no clear message: $out"; fail=1 ;; esac
kill -0 "$first" 2>/dev/null || { echo "the first instance died"; fail=1; }
echo "pref kept" >&3
echo "quit" >&3
exec 3>&-
wait "$first"
grep -q '"value":7' "$dir.first.out" || { echo "the first lost its data: $(cat "$dir.first.out")"; fail=1; }
rm -f "$fifo"
exit $fail
