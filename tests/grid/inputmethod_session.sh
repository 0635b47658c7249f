#!/bin/sh
# Runs a live input method test the way a Japanese desktop runs a program: its own X display, a private
# session bus, and fcitx5 with mozc and Qt's fcitx5 module, or with "ibus" first, ibus with mozc and Qt's
# ibus module. Usage: inputmethod_session.sh [ibus] <test program> [test arguments]. Everything it starts
# ends with it; the user's own session bus, display and input method settings are never touched (HOME and
# the config folder are temporary).
set -eu

# Nothing this session starts may keep what its caller has open (a lock, CTest's output pipe): mozc's
# server outlives fcitx5 and would hold them.
exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- </dev/null

# mozc refuses to run as root (its server exits at once), so under root (CI) the whole session runs as
# the unprivileged user nobody; the test program only needs to be readable.
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- sh "$0" "$@"
fi

FRAMEWORK=fcitx5
if [ "${1:-}" = ibus ]; then
    FRAMEWORK=ibus
    shift
fi
TEST=$1

if [ "$FRAMEWORK" = ibus ]; then
    TOOLS="ibus-daemon ibus /usr/lib/ibus-mozc/ibus-engine-mozc"
else
    TOOLS="fcitx5"
fi
for tool in Xvfb dbus-run-session xdotool /usr/lib/mozc/mozc_server $TOOLS; do
    command -v "$tool" >/dev/null 2>&1 || { echo "inputmethod_session: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

WORK=$(mktemp -d)
XPID=""
cleanup() {
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
    # mozc's server leaves its parent and lives on; it is ours when its home is this session's.
    for proc in /proc/[0-9]*; do
        if tr '\0' '\n' 2>/dev/null <"$proc/environ" | grep -qx "HOME=$WORK/home"; then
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
# For ibus, mozc starts in kana input when it becomes the engine, as its users who switch engines set it.
mkdir -p "$WORK/home/.config/fcitx5" "$WORK/home/.config/mozc" "$WORK/runtime"
cat >"$WORK/home/.config/mozc/ibus_config.textproto" <<'MOZC'
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
MOZC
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
export DISPLAY=":$n" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 XDG_CACHE_HOME="$WORK/home/.cache"
unset WAYLAND_DISPLAY GTK_IM_MODULE XMODIFIERS IBUS_ADDRESS
export TEST WORK

if [ "$FRAMEWORK" = ibus ]; then
    export QT_IM_MODULE=ibus
    dbus-run-session -- sh -eu -c '
        ibus-daemon --single --panel=disable >"$WORK/ibus.log" 2>&1 &
        IPID=$!
        trap "kill $IPID 2>/dev/null || true" EXIT
        # The user works with the US keyboard engine until a Japanese field makes mozc the engine.
        i=0
        until ibus engine xkb:us::eng >/dev/null 2>&1 || [ "$(ibus engine 2>/dev/null)" = xkb:us::eng ]; do
            i=$((i + 1))
            if [ "$i" -gt 100 ]; then echo "inputmethod_session: ibus did not start" >&2; cat "$WORK/ibus.log" >&2; exit 1; fi
            sleep 0.1
        done
        status=0
        "$@" || status=$?
        [ "$status" -eq 0 ] || { echo "--- ibus log" >&2; tail -n 40 "$WORK/ibus.log" >&2; }
        exit "$status"
    ' sh "$@"
    exit $?
fi

export QT_IM_MODULE=fcitx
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
