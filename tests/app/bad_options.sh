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
exit $fail
