#!/usr/bin/env bash
# The map in docs/architecture.md names files and functions; renames elsewhere make it lie
# quietly. Each `file:function` of the rules table must be a file that defines that function,
# each behaviour of the names table a class declared under game/ in a file its row names, and
# each behaviour class under game/ must have its row.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
doc=$root/docs/architecture.md
cd "$root" || exit 2
fail=0
entries=0

while IFS= read -r entry; do
  entries=$((entries + 1))
  file=${entry%%:*}
  name=${entry#*:}
  if [ ! -f "$file" ]; then
    echo "rule map: $entry: no file $file"
    fail=1
    continue
  fi
  last=${name##*::}
  if [[ $file == *.cpp && $name == *::* ]]; then
    # A definition out of its class: Class::function(
    grep -qF "${name}(" "$file" && continue
  else
    # In a header (or a free function): the name followed by its parameters or its value.
    grep -qE "(^|[^A-Za-z0-9_])${last} *[({=]" "$file" && continue
  fi
  echo "rule map: $entry: $name is not in $file"
  fail=1
done < <(grep -oE '`[a-z][A-Za-z0-9_/]*\.(cpp|h):[A-Za-z_][A-Za-z0-9_:]*`' "$doc" | tr -d '`')

classes=0
while IFS='|' read -r _ names glob _; do
  glob=$(echo "$glob" | tr -d ' ')
  # shellcheck disable=SC2206
  files=($glob)
  if [ ! -e "${files[0]}" ]; then
    echo "rule map: no file matches $glob"
    fail=1
    continue
  fi
  for class in $(echo "$names" | grep -oE '`[A-Za-z_][A-Za-z0-9_]*`' | tr -d '`'); do
    classes=$((classes + 1))
    stems=()
    for f in "${files[@]}"; do stems+=("${f%.*}".*); done
    grep -qE "^(class|struct) ${class}\b" "${stems[@]}" 2>/dev/null && continue
    echo "rule map: class $class is not declared in $glob"
    fail=1
  done
done < <(grep -E '^\| `[A-Za-z_]+`.*\| game/' "$doc")

# Every behaviour of the game has its line.
while IFS= read -r class; do
  grep -qE "^\| [^|]*\`${class}\`[^|]*\| game/" "$doc" && continue
  echo "rule map: the behaviour $class has no line in the names table"
  fail=1
done < <(grep -rhoE '^class [A-Za-z_0-9]+( final)? *: *public dv::Behaviour' game | awk '{print $2}')

if [ "$entries" -eq 0 ] || [ "$classes" -eq 0 ]; then
  echo "rule map: the tables were not found in $doc"
  fail=1
fi
exit $fail
