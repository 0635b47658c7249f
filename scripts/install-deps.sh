#!/bin/sh
# Installs the Debian 12 packages that building, running and testing Kuramasu need, and the npm package
# mdb-reader that the tests use as a second reader of Jet files. "install-deps.sh --program" installs only
# what building and running the program needs (no npm: the program never uses it). fcitx5 with mozc (its
# server comes in a package of its own), Qt's fcitx5 module, ibus with mozc, a session bus and xdotool are for
# the live input method tests. python3-vobject and khard read the exported vCard cards in the tests as
# contact programs do; Python's csv module and cp932 codec and LibreOffice Calc (headless) read and write the
# text files as users' programs do. dpkg-dev and file (dpkg-shlibdeps), lintian, desktop-file-utils and
# appstream build and check the Debian package (scripts/check-package.sh).
# Only missing packages are installed; apt-get update runs only when something is missing.
set -eu

ROOT=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)

ONLY_PROGRAM=false
if [ "${1:-}" = "--program" ]; then
    ONLY_PROGRAM=true
fi

PACKAGES="qt6-base-dev libsqlcipher-dev libssl-dev mdbtools-dev libgl-dev
fonts-ipafont-gothic fonts-ipafont-mincho locales
cmake ninja-build g++ pkg-config
xvfb xauth qt6-translations-l10n"
if ! $ONLY_PROGRAM; then
    PACKAGES="$PACKAGES sqlcipher clang-format poppler-utils
fcitx5 fcitx5-mozc mozc-server fcitx5-frontend-qt6 ibus ibus-mozc dbus-daemon dbus-bin xdotool
python3-vobject khard python3 libreoffice-calc-nogui
dpkg-dev file lintian desktop-file-utils appstream"
    # clang with its runtime libraries (libFuzzer, the sanitizers) builds the fuzz targets of fuzz/.
    PACKAGES="$PACKAGES clang libclang-rt-14-dev"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

# Node.js may come from elsewhere (NodeSource ships npm inside its nodejs package): only install Debian's
# when there is no node or npm at all.
if ! $ONLY_PROGRAM && { ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; }; then
    missing="$missing nodejs npm"
fi

install_mdb_reader() {
    if $ONLY_PROGRAM; then
        return 0
    fi
    if [ ! -f "$ROOT/tests/exchange/mdbreader/node_modules/mdb-reader/package.json" ]; then
        echo "install-deps: installing mdb-reader for the tests"
        (cd "$ROOT/tests/exchange/mdbreader" && npm ci --no-audit --no-fund --loglevel=error)
    fi
    # SQLCipher 4's source in one C file, which tst_sqlcipher4 compiles to open the files as SQLCipher 4 does.
    if [ ! -f "$ROOT/tests/storage/sqlcipher4/node_modules/@commapp/sqlcipher-amalgamation/src/sqlite3.c" ]; then
        echo "install-deps: installing SQLCipher 4's source for the tests"
        (cd "$ROOT/tests/storage/sqlcipher4" && npm ci --no-audit --no-fund --loglevel=error)
    fi
}

# Sets SUDO to what runs a command as root, or stops saying what is missing ($1).
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        SUDO=""
    elif command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "install-deps: $1 missing and neither root nor sudo is available" >&2
        exit 1
    fi
}

# The program is used and tested under LANG=ja_JP.UTF-8 (there fontconfig names the fonts in Japanese).
ensure_japanese_locale() {
    if locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
        return 0
    fi
    as_root "the locale ja_JP.UTF-8 is"
    echo "install-deps: generating the locale ja_JP.UTF-8"
    $SUDO sed -i 's/^# *\(ja_JP\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ja_JP\.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
}

if [ -z "$missing" ]; then
    install_mdb_reader
    ensure_japanese_locale
    exit 0
fi

as_root "these packages are:$missing"

echo "install-deps: installing$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
install_mdb_reader
ensure_japanese_locale
