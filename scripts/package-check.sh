#!/usr/bin/env bash
# Builds the Debian package from a built release tree and checks it as a
# user would meet it:
#   scripts/package-check.sh [BUILD_DIR]      (default build/release)
# - cpack makes the package; it is unpacked into a scratch root (dpkg-deb -x)
#   and the installed programs run from there: tovan1 --version and
#   --paths (where it finds its data, FPGA image folder and manual, in
#   both languages), tovan1-cli --version, a capture on the virtual
#   instrument and the measurements of the file it wrote;
# - lintian reports no errors; desktop-file-validate and appstreamcli
#   validate pass; man -l renders both man pages without warnings; the
#   files of the desktop integration are where the desktop looks.
# Needs no display. The tree must be built (the test command's release
# stage has built it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package-check: $*" >&2; exit 1; }

rm -rf "$build/package"
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$build"/package/tovan1_*.deb)
echo "package: $deb"
# Read once into a file: grep -q ending a pipe early would leave dpkg-deb
# writing into a closed pipe, and pipefail would count that as no match.
dpkg-deb --info "$deb" >"$work/info"
sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Section\):/  \1:/p' "$work/info"
grep -q '^ Depends: .*libqt6widgets6' "$work/info" || fail "Depends does not name Qt (shlibdeps)"

root=$work/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr
for f in bin/tovan1 bin/tovan1-cli lib/udev/rules.d/70-tovan1.rules share/applications/tovan1.desktop \
         share/mime/packages/tovan1.xml share/metainfo/tovan1.metainfo.xml \
         share/icons/hicolor/scalable/apps/tovan1.svg share/icons/hicolor/48x48/apps/tovan1.png \
         share/icons/hicolor/256x256/apps/tovan1.png share/man/man1/tovan1.1.gz share/man/man1/tovan1-cli.1.gz \
         share/doc/tovan1/tovan1_manual_en.html share/doc/tovan1/tovan1_manual_ru.html \
         share/doc/tovan1/images/en/main-window.png share/doc/tovan1/README.md share/doc/tovan1/copyright \
         share/doc/tovan1/COMMAND_LINE.md share/doc/tovan1/LINK_STREAM.md share/doc/tovan1/changelog.gz \
         share/tovan1/screenshot.png; do
  [ -f "$usr/$f" ] || fail "missing from the package: /usr/$f"
done

# The installed programs, run from the scratch root, without a display.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY TOVAN1_FPGA_IMAGE
version=$(sed -n 's/^project(tovan1 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$(env LANG=C "$usr/bin/tovan1" --version)" = "tovan1 $version" ] || fail "tovan1 --version"
[ "$(env LANG=C "$usr/bin/tovan1-cli" --version)" = "tovan1-cli $version" ] || fail "tovan1-cli --version"
# A capture on the virtual instrument writes the data file and its
# settings file; measure reads the data file back.
env LANG=C "$usr/bin/tovan1-cli" capture --demo --frames 3 -o "$work/cap.tvd" >"$work/cli.out" 2>&1 ||
  { cat "$work/cli.out"; fail "tovan1-cli capture --demo"; }
[ -s "$work/cap.tvd" ] && [ -s "$work/cap.tvs" ] || { cat "$work/cli.out"; fail "tovan1-cli capture wrote no data file and settings file"; }
env LANG=C "$usr/bin/tovan1-cli" measure --json "$work/cap.tvd" >"$work/measure.out" 2>&1 ||
  { cat "$work/measure.out"; fail "tovan1-cli measure"; }
grep -q '"frame_no":[0-9]' "$work/measure.out" && grep -q '"vpp_V":' "$work/measure.out" ||
  { cat "$work/measure.out"; fail "tovan1-cli measure output"; }
# Where the installed program looks, in each language.
expect_line() { grep -qxF "$2" "$1" || { cat "$1"; fail "no line '$2'"; }; }
env LANG=C "$usr/bin/tovan1" --paths >"$work/paths.en"
cat "$work/paths.en"
expect_line "$work/paths.en" "data folder: $usr/share/tovan1"
expect_line "$work/paths.en" "documentation folder: $usr/share/doc/tovan1"
expect_line "$work/paths.en" "user manual: $usr/share/doc/tovan1/tovan1_manual_en.html"
grep -q "^FPGA image, looked for: .*$usr/share/tovan1/tovan1_fpga.bin" "$work/paths.en" || fail "FPGA image folder"
env LANG=ru_RU.UTF-8 "$usr/bin/tovan1" --paths >"$work/paths.ru"
expect_line "$work/paths.ru" "руководство пользователя: $usr/share/doc/tovan1/tovan1_manual_ru.html"
# An installed program's folder is not the user's: the settings go to the
# XDG config folder. Root may write anywhere, so as root the program runs
# as "nobody" for this check.
# Started by its bare name through PATH from a folder the user may write
# to, it is still the installed program, not a file in that folder.
as_user=()
[ "$(id -u)" = 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
chmod a-w "$usr/bin"
chmod 755 "$work"
mkdir -m 777 "$work/cwd"
(cd "$work/cwd" && "${as_user[@]}" env LANG=C PATH="$usr/bin:$PATH" tovan1 --paths) >"$work/paths.user"
chmod u+w "$usr/bin"
expect_line "$work/paths.user" "executable: $usr/bin/tovan1"
expect_line "$work/paths.user" "settings file: $XDG_CONFIG_HOME/tovan1/tovan1.ini"

# The checks of the distribution's tools.
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian reports errors"; }
echo "lintian: $(grep -c '^E:' "$work/lintian.log" || true) errors, $(grep -c '^W:' "$work/lintian.log" || true) warnings"
grep '^W:' "$work/lintian.log" || true
desktop-file-validate "$usr/share/applications/tovan1.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/tovan1.metainfo.xml" || fail "appstreamcli validate"
for page in tovan1 tovan1-cli; do
  warnings=$(env LANG=C MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >"$work/$page.txt")
  [ -z "$warnings" ] || { echo "$warnings"; fail "man -l $page.1.gz warns"; }
  grep -q "^NAME" "$work/$page.txt" || fail "man -l $page.1.gz rendered no page"
done
echo "package-check: all checks passed"
