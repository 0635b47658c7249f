#!/bin/sh
# Builds the Debian package from ./build (scripts/build.sh first) and checks it as an installation: unpacked
# into a temporary root, the installed commands answer, the installed program starts on a virtual display
# and opens its help pages with ヘルプ(&H) (found through share/kuramasu, not the build tree), the desktop entry and
# the AppStream metainfo validate, and lintian reports no error.
set -eu
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "check-package: $*" >&2
    exit 1
}

(cd build && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/out/kuramasu_*.deb)
dpkg-deb -x "$deb" "$work/root"
bin="$work/root/usr/bin"
echo "check-package: $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

version=$(sed -n 's/^project(kuramasu VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
"$bin/kuramasu" --version | grep -q "$version" || fail "the installed kuramasu --version does not say $version"
if [ -x "$bin/kuramasu-cli" ]; then
    "$bin/kuramasu-cli" --version | grep -q "$version" || fail "the installed kuramasu-cli --version does not say $version"
fi
"$bin/kuramasu-zipdb" --help >/dev/null || fail "the installed kuramasu-zipdb --help failed"
[ -x "$work/root/usr/libexec/kuramasu/kuramasu-jetread" ] || fail "kuramasu-jetread is not in libexec/kuramasu"

desktop-file-validate "$work/root/usr/share/applications/jp.harukakobo.Kuramasu.desktop"
appstreamcli validate --no-net --pedantic --explain "$work/root/usr/share/metainfo/jp.harukakobo.Kuramasu.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log" >&2; fail "the metainfo does not validate"; }

# The installed program on a virtual display: Alt+H in the initial menu opens the help window, whose title
# names the help; without its pages a warning would say they are missing instead.
cat >"$work/start.sh" <<'INNER'
set -eu
"$1/kuramasu" --program-folder "$2/program" --settings-file "$2/user.ini" &
pid=$!
i=0
until xdotool search --name "初期メニュ" >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -lt 100 ] || { kill $pid; echo "the initial menu did not appear" >&2; exit 1; }
    sleep 0.1
done
xdotool search --name "初期メニュ" windowactivate --sync 2>/dev/null || true
xdotool key alt+h
i=0
until xdotool search --name "ヘルプ" getwindowname %@ 2>/dev/null | grep -q "』 ヘルプ"; do
    i=$((i + 1)); [ $i -lt 100 ] || { xdotool search --name "." getwindowname %@ >&2 || true; kill $pid; echo "no help window" >&2; exit 1; }
    sleep 0.1
done
kill $pid
wait $pid || true
INNER
env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1280x1024x24' sh "$work/start.sh" "$bin" "$work" \
    || fail "the installed program did not open its help"
[ ! -e "$work/root/usr/bin/kuramasu.ini" ] || fail "the installed program wrote beside itself"

lintian "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q '^E:' "$work/lintian.log"; then
    fail "lintian reports errors"
fi
echo "check-package: the package installs, starts, finds its help and validates"
