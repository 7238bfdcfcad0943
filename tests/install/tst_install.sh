#!/bin/sh
# Installs the build into a temporary root as a package would (DESTDIR, prefix /usr), then runs
# the installed programs against it: both answer --version, kavorex-cli catalogues a folder,
# the library file type is known to the MIME database, the manual page has no mistakes and the
# window starts offscreen.
# Usage: tst_install.sh BUILD-DIR VERSION
set -eu
build=$1
version=$2
tmp=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

DESTDIR=$tmp/root cmake --install "$build" --prefix /usr >/dev/null
usr=$tmp/root/usr
for f in bin/kavorex bin/kavorex-cli bin/Verbatrix \
    share/kavorex/languages/German.bab share/kavorex/help/index.html \
    share/applications/org.orvandel.Kavorex.desktop share/applications/org.orvandel.Verbatrix.desktop \
    share/metainfo/org.orvandel.Kavorex.metainfo.xml share/mime/packages/org.orvandel.Kavorex.xml \
    share/icons/hicolor/scalable/apps/org.orvandel.Kavorex.svg share/icons/hicolor/48x48/apps/org.orvandel.Kavorex.png \
    share/icons/hicolor/256x256/apps/org.orvandel.Verbatrix.png \
    share/man/man1/kavorex-cli.1.gz share/bash-completion/completions/kavorex-cli \
    share/doc/kavorex/LICENSE; do
    [ -s "$usr/$f" ] || fail "$f is not installed"
done
# Nothing of the build or the tests is installed.
extra=$(find "$tmp/root" -type f | sed "s|^$usr/||" | grep -v -e '^bin/kavorex$' -e '^bin/kavorex-cli$' -e '^bin/Verbatrix$' -e '^share/' || true)
[ -z "$extra" ] || fail "unexpected files installed: $extra"

# --version needs no display.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/kavorex" --version)
[ "$out" = "kavorex $version" ] || fail "kavorex --version printed: $out"
out=$("$usr/bin/kavorex-cli" --version)
[ "$out" = "kavorex-cli $version" ] || fail "kavorex-cli --version printed: $out"

# The installed command line catalogues a folder.
mkdir -p "$tmp/source/sub" "$tmp/config"
printf 'hello' > "$tmp/source/sub/a.txt"
"$usr/bin/kavorex-cli" add "$tmp/lib.kxc" "$tmp/source" --title Disc --config "$tmp/config" 2>/dev/null
expected=$(printf 'Disc\\sub\\a.txt\t5\tF')
"$usr/bin/kavorex-cli" list "$tmp/lib.kxc" --config "$tmp/config" | cut -f1,2,4 | grep -qxF "$expected" \
    || fail "the installed kavorex-cli did not list the added file"

# Both spellings of the library extension map to the library type.
if command -v update-mime-database >/dev/null; then
    update-mime-database "$usr/share/mime"
    for glob in '*.kxc' '*.KXC'; do
        grep -qF "application/x-kavorex-library:$glob" "$usr/share/mime/globs2" || fail "no MIME glob $glob"
    done
fi

# The manual page renders without warnings.
if command -v groff >/dev/null; then
    warnings=$(gzip -dc "$usr/share/man/man1/kavorex-cli.1.gz" | groff -man -ww -z 2>&1)
    [ -z "$warnings" ] || fail "manual page: $warnings"
fi

# The installed window starts offscreen in folders of its own: it is up once it has written the
# original-language file, and still running then.
mkdir -p "$tmp/home/config" "$tmp/home/data" "$tmp/home/runtime"
XDG_CONFIG_HOME=$tmp/home/config XDG_DATA_HOME=$tmp/home/data XDG_RUNTIME_DIR=$tmp/home/runtime \
    QT_QPA_PLATFORM=offscreen "$usr/bin/kavorex" >"$tmp/window.log" 2>&1 &
pid=$!
written=$tmp/home/data/Orvandel/Kavorex/languages/OriginalLanguage.bab
i=0
while [ ! -s "$written" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the installed window ended: $(cat "$tmp/window.log")"
    i=$((i + 1))
    [ $i -lt 1200 ] || fail "the installed window did not start within 120 s"
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null || fail "the installed window ended: $(cat "$tmp/window.log")"
echo "installed into $usr and ran kavorex-cli and kavorex from there"
