#!/usr/bin/env bash
# scripts/install-reminders: the timer and service units it writes, and what its runner does, with
# a stand-in for motorina-cli that records its calls. Usage: install_reminders_test.sh REPO_ROOT
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() { # description, command...
  local what="$1"; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what" >&2; fi
}

# The stand-in: logs each call's arguments one per line, answers the profile list.
mkdir -p "$work/bin" "$work/data dir"
cat >"$work/bin/motorina-cli" <<'CLI'
#!/usr/bin/env bash
{ printf '%s\n' "$@"; echo --; } >>"$CALL_LOG"
case " $* " in
  *" profile list "*) echo '{"profili": [{"userName": "mario.rossi"}, {"userName": "anna \"bi\" anchi"}]}' ;;
  *" profile update anna"*) exit 3 ;;
esac
exit 0
CLI
chmod +x "$work/bin/motorina-cli"
export XDG_CONFIG_HOME="$work/config" CALL_LOG="$work/calls.log"
units="$work/config/systemd/user"

"$root/scripts/install-reminders" --no-enable --cli "$work/bin/motorina-cli" --data-dir "$work/data dir" >/dev/null
check "timer runs daily and catches up" grep -qx "OnCalendar=daily" "$units/motorina-reminders.timer"
check "timer is persistent" grep -qx "Persistent=true" "$units/motorina-reminders.timer"
check "service is one-shot" grep -qx "Type=oneshot" "$units/motorina-reminders.service"
check "service runs the runner" grep -q "^ExecStart=.*motorina-reminders.sh$" "$units/motorina-reminders.service"
check "runner readable by its owner only" test "$(stat -c %a "$units/motorina-reminders.sh")" = 700

# Without --update-profiles the runner only notifies, with the data folder as one argument.
"$units/motorina-reminders.sh"
check "notify only" test "$(cat "$CALL_LOG")" = "$(printf '%s\n' --data-dir "$work/data dir" deadlines notify --)"

# With it: every profile (one failing does not stop the rest), then notify.
: >"$CALL_LOG"
"$root/scripts/install-reminders" --no-enable --update-profiles --cli "$work/bin/motorina-cli" --data-dir "$work/data dir" >/dev/null
"$units/motorina-reminders.sh"
expected="$(printf '%s\n' --data-dir "$work/data dir" profile list --json -- \
  --data-dir "$work/data dir" profile update mario.rossi -- \
  --data-dir "$work/data dir" profile update 'anna "bi" anchi' -- \
  --data-dir "$work/data dir" deadlines notify --)"
check "profiles updated, then notify" test "$(cat "$CALL_LOG")" = "$expected"

# Refusals and removal.
check "missing CLI refused" bash -c "! '$root/scripts/install-reminders' --no-enable --cli '$work/none' 2>/dev/null"
check "unknown argument refused" bash -c "'$root/scripts/install-reminders' --bogus 2>/dev/null; test \$? = 2"
"$root/scripts/install-reminders" --remove >/dev/null
check "remove deletes the units" test ! -e "$units/motorina-reminders.timer" -a ! -e "$units/motorina-reminders.service"

echo "$passed passed, $failed failed"
test "$failed" = 0
