#!/bin/sh
# Runs the live input method test (tst_inputmethod_live) the way a Japanese desktop runs a program: its
# own X display, a private session bus, fcitx5 with mozc as the input method and Qt's fcitx5 module.
# Usage: inputmethod_session.sh <test program>. Everything it starts ends with it; the user's own session
# bus, display and input method settings are never touched (HOME and the config folder are temporary).
set -eu
TEST=$1

# Nothing this session starts may keep what its caller has open (a lock, CTest's output pipe): mozc's
# server outlives fcitx5 and would hold them.
exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- </dev/null

# mozc refuses to run as root (its server exits at once), so under root (CI) the whole session runs as
# the unprivileged user nobody; the test program only needs to be readable.
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- sh "$0" "$@"
fi

for tool in Xvfb dbus-run-session fcitx5 xdotool /usr/lib/mozc/mozc_server; do
    command -v "$tool" >/dev/null 2>&1 || { echo "inputmethod_session: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

WORK=$(mktemp -d)
XPID=""
cleanup() {
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
    # mozc's server leaves its parent and lives on; it is ours when its home is this session's.
    for proc in /proc/[0-9]*; do
        if tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qx "HOME=$WORK/home"; then
            kill "${proc#/proc/}" 2>/dev/null || true
        fi
    done
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

# The first free display number from 90 on.
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XPID=$!
i=0
until [ -e "/tmp/.X11-unix/X$n" ]; do
    i=$((i + 1))
    [ "$i" -gt 100 ] && { echo "inputmethod_session: Xvfb did not start" >&2; cat "$WORK/xvfb.log" >&2; exit 1; }
    sleep 0.1
done

# One input method group: the US layout (off) and mozc (on), as fcitx5's configuration tool writes it.
mkdir -p "$WORK/home/.config/fcitx5" "$WORK/runtime"
chmod 700 "$WORK/runtime"
cat >"$WORK/home/.config/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
PROFILE

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_RUNTIME_DIR="$WORK/runtime"
export DISPLAY=":$n" QT_QPA_PLATFORM=xcb QT_IM_MODULE=fcitx LANG=C.UTF-8
unset WAYLAND_DISPLAY GTK_IM_MODULE XMODIFIERS
export TEST WORK

dbus-run-session -- sh -eu -c '
    fcitx5 --disable=wayland,waylandim >"$WORK/fcitx5.log" 2>&1 &
    FPID=$!
    trap "kill $FPID 2>/dev/null || true" EXIT
    i=0
    # Asked of the bus, not of fcitx5: a call to fcitx5 itself would start a second one by bus activation.
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q "boolean true"; do
        i=$((i + 1))
        if [ "$i" -gt 100 ]; then echo "inputmethod_session: fcitx5 did not start" >&2; cat "$WORK/fcitx5.log" >&2; exit 1; fi
        sleep 0.1
    done
    status=0
    "$TEST" || status=$?
    [ "$status" -eq 0 ] || { echo "--- fcitx5 log" >&2; tail -n 40 "$WORK/fcitx5.log" >&2; }
    exit "$status"
'
