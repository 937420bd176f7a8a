#!/usr/bin/env bash
# Runs a command against a real Secret Service: a gnome-keyring-daemon of its
# own, unlocked with a test password on standard input so that nothing ever
# prompts, on the session bus of the dbus-run-session this script runs in.
# Also starts a second, bare bus whose configuration names no service
# directories (so nothing can be started on demand) and passes its address in
# VELATRIX_BARE_BUS_ADDRESS. Every file lives in a fresh temporary folder.
set -euo pipefail

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  echo "run-in-keyring.sh must run inside dbus-run-session" >&2
  exit 2
fi

work=$(mktemp -d)
keyring_pid=""
bare_pid=""
cleanup() {
  [ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null && wait "$keyring_pid" 2>/dev/null
  [ -n "$bare_pid" ] && kill "$bare_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

printf '%s' "velatrix-test-password" |
  gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.out" 2>"$work/keyring.err" &
keyring_pid=$!

owned=false
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    owned=true
    break
  fi
  sleep 0.1
done
if ! $owned; then
  echo "gnome-keyring-daemon did not come up:" >&2
  cat "$work/keyring.err" >&2
  exit 1
fi

cat >"$work/bare-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
# The file exists before the daemon starts: the background job opens it, and
# a read that came first would end this script (set -e) instead of waiting.
: >"$work/bare-bus.address"
dbus-daemon --config-file="$work/bare-bus.conf" --nofork --print-address=1 >"$work/bare-bus.address" \
  2>"$work/bare-bus.err" &
bare_pid=$!
bare_address=""
for _ in $(seq 100); do
  bare_address=$(head -n1 "$work/bare-bus.address")
  [ -n "$bare_address" ] && break
  sleep 0.1
done
if [ -z "$bare_address" ]; then
  echo "the bare bus did not come up:" >&2
  cat "$work/bare-bus.err" >&2
  exit 1
fi
export VELATRIX_BARE_BUS_ADDRESS="$bare_address"

status=0
"$@" || status=$?
exit $status
