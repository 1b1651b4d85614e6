#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary root, then the
# installed `travik` started offscreen up to its login dialog with its program
# folder read-only. Its settings and address book must appear in the user's
# configuration folder, nothing beside the program, and the desktop entries
# must validate.
#
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR=$root/dest cmake --install "$build" --prefix /usr >"$root/install.log"
program=$root/dest/usr/lib/travik
for file in Travik TravikPlayer travikctl vsrtool CtrlFile.ini alarm.wav KorvexGER.lng \
            BMP/Travik_Icon.bmp; do
    [ -e "$program/$file" ] || fail "$file is not installed"
done
for command in travik travik-player travikctl vsrtool; do
    [ -x "$root/dest/usr/bin/$command" ] || fail "the command $command does not lead to a program"
    gzip -t "$root/dest/usr/share/man/man1/$command.1.gz" 2>/dev/null ||
        fail "no manual page for $command"
done
[ "$(readlink "$root/dest/usr/bin/travik")" = "../lib/travik/Travik" ] ||
    fail "travik is not a relative link into lib/travik"
for size in 16 48 256; do
    [ -s "$root/dest/usr/share/icons/hicolor/${size}x${size}/apps/travik.png" ] ||
        fail "no ${size}px icon"
done
desktop-file-validate "$root"/dest/usr/share/applications/*.desktop ||
    fail "a desktop entry does not validate"
grep -q 'glob pattern="\*.vsr"' "$root/dest/usr/share/mime/packages/travik.xml" ||
    fail "no file type for .vsr"
# The player opens files given to it by the file manager.
grep -qx 'MimeType=application/x-travik-record;' \
    "$root/dest/usr/share/applications/travik-player.desktop" || fail "player takes no .vsr"

# A user's first start of the installed program, with the program's folder
# read-only: a read-only bind mount in a mount namespace of its own when run
# as root (root writes anywhere else), the folder's write bits off otherwise.
home=$root/home
mkdir -p "$home"
start() {
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" LANG=C.UTF-8 \
        QT_QPA_PLATFORM=offscreen TRAVIK_REPORT_LOGIN_SHOWN=exit \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
        timeout 60 "$@" "$root/dest/usr/bin/travik" 2>&1
}
if [ "$(id -u)" = 0 ]; then
    output=$(start unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,ro,bind "$0" "$0" &&
                                     exec "$@"' "$program") || true
else
    chmod -R a-w "$program"
    output=$(start) || true
    chmod -R u+w "$program"
fi
echo "$output" | grep -qx 'login-dialog-shown' || fail "the installed program did not start: $output"
for file in Setting.ini IPRecord.dat; do
    [ -f "$home/.config/travik/$file" ] || fail "$file is not in the user's configuration folder"
    [ ! -e "$program/$file" ] || fail "$file was written beside the installed program"
done
[ "$(stat -c %a "$home/.config/travik")" = 700 ] || fail "the user's folder is open to others"
grep -q '^ServerPort=' "$home/.config/travik/Setting.ini" || fail "the settings were not filled in"

# The Debian package of the same build: unpacked into a folder of its own, its
# program starts, and it depends on the libraries it links.
cpack -G DEB -B "$root/package" --config "$build/CPackConfig.cmake" >"$root/cpack.log" 2>&1 ||
    fail "cpack: $(tail -5 "$root/cpack.log")"
deb=$(ls "$root"/package/travik_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libturbojpeg0 qt6-qpa-plugins fonts-dejavu-core; do
    [[ $depends == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done
unpacked=$root/unpacked
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop ||
    fail "a packaged desktop entry does not validate"
output=$(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen TRAVIK_REPORT_LOGIN_SHOWN=exit \
    timeout 60 "$unpacked/usr/bin/travik" 2>&1) || true
echo "$output" | grep -qx 'login-dialog-shown' || fail "the packaged program did not start: $output"
echo "PASS: installed, and unpacked from the package; the user's files in \$XDG_CONFIG_HOME/travik"
