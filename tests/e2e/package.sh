#!/usr/bin/env bash
# `cpack -G DEB` in the build folder gives a Debian package that holds what `cmake --install` installs,
# under /usr, with its desktop entry starting /usr/bin/wendle-journal, that depends on the Qt 6 run-time
# libraries and the font of the windows, and that apt would install here. Making it leaves the build
# folder's install_manifest.txt as it was.
#   package.sh <cpack> <build folder>
set -euo pipefail
export LC_ALL=C
cpack_command=$1
build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/wendle-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "package: FAILED: $*" >&2
    exit 1
}
step() { echo "package: $*"; }
for tool in dpkg-deb desktop-file-validate; do
    command -v "$tool" >/dev/null || fail "$tool is missing; scripts/setup installs it"
done

manifest_before=$(sha256sum "$build/install_manifest.txt" 2>/dev/null || echo none)
"$cpack_command" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
[ "$(sha256sum "$build/install_manifest.txt" 2>/dev/null || echo none)" = "$manifest_before" ] ||
    fail "making the package changed $build/install_manifest.txt"
debs=("$work"/wendle-journal_*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no package wendle-journal_*.deb: $(ls "$work")"
deb=${debs[0]}
step "made ${deb##*/}"

dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/contents" || fail "dpkg-deb -c cannot list ${deb##*/}"
for path in ./usr/bin/wendle-journal ./usr/libexec/wendle-journal/wendle-journal ./usr/bin/wendle-journal-export \
    ./usr/libexec/wendle-journal/wendle-journal-backup ./usr/share/man/man1/wendle-journal.1 \
    ./usr/share/man/man1/wendle-journal-export.1 \
    ./usr/share/applications/wendle-journal.desktop \
    ./usr/share/metainfo/org.example.wendle_journal.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/wendle-journal.svg; do
    grep -qxF "$path" "$work/contents" || fail "the package has no $path; it holds: $(tr '\n' ' ' <"$work/contents")"
done
step "it holds the launcher, the program, the export tool and its man page, the desktop entry, the metainfo and the icon"

[ "$(dpkg-deb -f "$deb" Package)" = wendle-journal ] || fail "the package is named $(dpkg-deb -f "$deb" Package)"
depends=$(dpkg-deb -f "$deb" Depends)
# Each name once, without the versions.
tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | sort >"$work/depends"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libc6 libstdc++6 fonts-liberation; do
    grep -qxF "$package" "$work/depends" || fail "the package does not depend on $package: Depends: $depends"
done
step "Depends: $depends"

# What the system would do with it: apt resolves the dependencies against this machine's packages.
if command -v apt-get >/dev/null; then
    apt-get install --simulate -q "$deb" >"$work/apt.log" 2>&1 || fail "apt-get would not install it: $(cat "$work/apt.log")"
    grep -q '^Inst wendle-journal ' "$work/apt.log" || fail "apt-get would not install it: $(cat "$work/apt.log")"
    step "apt-get install --simulate: it installs"
fi

dpkg-deb -x "$deb" "$work/root"
desktop=$work/root/usr/share/applications/wendle-journal.desktop
grep -qxF "Exec=/usr/bin/wendle-journal" "$desktop" || fail "the packaged desktop entry starts $(grep '^Exec=' "$desktop")"
desktop-file-validate "$desktop" >"$work/validate.out" 2>&1 && [ ! -s "$work/validate.out" ] ||
    fail "the packaged desktop entry: $(cat "$work/validate.out")"
[ -x "$work/root/usr/bin/wendle-journal" ] && [ -x "$work/root/usr/libexec/wendle-journal/wendle-journal" ] ||
    fail "the packaged programs are not executable"
step "its desktop entry starts /usr/bin/wendle-journal and validates"
