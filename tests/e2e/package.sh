#!/usr/bin/env bash
# `cpack -G DEB` in the build folder gives a Debian package that holds what `cmake --install` installs,
# under /usr, with its desktop entry starting /usr/bin/wendle-journal, that depends on the Qt 6 run-time
# libraries and the font of the windows, and that apt would install here. Making it leaves the build
# folder's install_manifest.txt as it was. The package is lintian-clean (no error, no warning), with its
# copyright file, its changelog and every man page compressed, and apt would install it here whether or not
# it is installed already.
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
for tool in dpkg-deb desktop-file-validate lintian man gzip; do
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
    ./usr/libexec/wendle-journal/wendle-journal-backup ./usr/share/man/man1/wendle-journal.1.gz \
    ./usr/share/man/man1/wendle-journal-export.1.gz \
    ./usr/share/doc/wendle-journal/copyright ./usr/share/doc/wendle-journal/changelog.gz \
    ./usr/share/applications/wendle-journal.desktop \
    ./usr/share/metainfo/org.example.wendle_journal.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/wendle-journal.svg; do
    grep -qxF "$path" "$work/contents" || fail "the package has no $path; it holds: $(tr '\n' ' ' <"$work/contents")"
done
step "it holds the launcher, the program, the export tool and its man page, the copyright file, the changelog, the desktop entry, the metainfo and the icon"

[ "$(dpkg-deb -f "$deb" Package)" = wendle-journal ] || fail "the package is named $(dpkg-deb -f "$deb" Package)"
depends=$(dpkg-deb -f "$deb" Depends)
# Each name once, without the versions.
tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | sort >"$work/depends"
# Printing is Qt's print support; the export's PDF is cairo's and Pango's.
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libcairo2 libpango-1.0-0 libpangocairo-1.0-0 \
    libdeflate0 libsodium23 libhunspell-1.7-0 libc6 libstdc++6 fonts-liberation; do
    grep -qxF "$package" "$work/depends" || fail "the package does not depend on $package: Depends: $depends"
done
# The pictures are drawn when the program is built and the second start's socket is a plain one: neither
# Qt SVG nor Qt Network is part of the program.
for package in libqt6svg6 libqt6network6; do
    ! grep -qxF "$package" "$work/depends" || fail "the package depends on $package: Depends: $depends"
done
step "Depends: $depends"
# Without XWayland the program runs on Wayland itself, through Qt's plugin for it; spell checking wants a
# dictionary, American English first, any other language's as the person likes.
[ "$(dpkg-deb -f "$deb" Recommends)" = "qt6-wayland, hunspell-en-us" ] || fail "the package recommends \"$(dpkg-deb -f "$deb" Recommends)\", expected qt6-wayland, hunspell-en-us"
[ "$(dpkg-deb -f "$deb" Suggests)" = hunspell-dictionary ] || fail "the package suggests \"$(dpkg-deb -f "$deb" Suggests)\", expected hunspell-dictionary"

# What the system would do with it: apt resolves the dependencies against this machine's packages. Where the
# same version is installed already, a plain install would do nothing and say so; --reinstall has apt
# resolve it all the same. A copy of dpkg's status with the package in it stands for such a machine.
simulate() {
    apt-get install --simulate --reinstall -q "$@" "$deb" >"$work/apt.log" 2>&1 &&
        grep -q '^Inst wendle-journal ' "$work/apt.log"
}
if command -v apt-get >/dev/null; then
    simulate || fail "apt-get would not install it: $(cat "$work/apt.log")"
    { sed '${/^$/d}' /var/lib/dpkg/status; echo; dpkg-deb -f "$deb" | sed '1a Status: install ok installed'; } >"$work/status"
    simulate -o Dir::State::status="$work/status" ||
        fail "apt-get would not install it where it is installed already: $(cat "$work/apt.log")"
    step "apt-get install --simulate: it installs, on this machine and where it is installed already"
fi

# Debian's own checks. Every warning counts.
lintian --no-cfg "$deb" >"$work/lintian.log" 2>"$work/lintian.err" || true
grep -v '^running with root privileges is not recommended!$' "$work/lintian.err" >"$work/lintian.errors" || true
[ ! -s "$work/lintian.errors" ] || fail "lintian did not run: $(cat "$work/lintian.errors")"
grep -E '^[EW]: ' "$work/lintian.log" >"$work/lintian.found" || true
[ ! -s "$work/lintian.found" ] || fail "lintian: $(cat "$work/lintian.found")"
step "lintian: no error, no warning"

dpkg-deb -x "$deb" "$work/root"
desktop=$work/root/usr/share/applications/wendle-journal.desktop
grep -qxF "Exec=/usr/bin/wendle-journal" "$desktop" || fail "the packaged desktop entry starts $(grep '^Exec=' "$desktop")"
desktop-file-validate "$desktop" >"$work/validate.out" 2>&1 && [ ! -s "$work/validate.out" ] ||
    fail "the packaged desktop entry: $(cat "$work/validate.out")"
[ -x "$work/root/usr/bin/wendle-journal" ] && [ -x "$work/root/usr/libexec/wendle-journal/wendle-journal" ] ||
    fail "the packaged programs are not executable"
step "its desktop entry starts /usr/bin/wendle-journal and validates"

# Every man page compressed, one for each program on the PATH, and each renders without a warning.
man_pages=$(cd "$work/root" && find usr/share/man -type f | sort)
for page in $man_pages; do
    case "$page" in *.gz) ;; *) fail "the man page $page is not compressed" ;; esac
    gzip -t "$work/root/$page" || fail "the man page $page is not a whole gzip file"
    MANWIDTH=80 man --warnings -l "$work/root/$page" >/dev/null 2>"$work/man.err" && [ ! -s "$work/man.err" ] ||
        fail "the man page $page: $(cat "$work/man.err")"
done
for program in wendle-journal wendle-journal-export; do
    grep -qxF "usr/share/man/man1/$program.1.gz" <<<"$man_pages" || fail "no man page of $program: $man_pages"
done
step "man pages, compressed: $(tr '\n' ' ' <<<"$man_pages")"
