#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks the tree against the
# freedesktop places, validates the desktop entry and the AppStream metadata,
# asks the MIME database what a recording is, then builds the Debian package,
# lists its contents and dependencies and runs lintian on it (errors fail).
#   install-check.sh BUILD_DIR
# Exit 77 (skipped) when a checking tool is missing.
set -euo pipefail
build=$1
for tool in desktop-file-validate appstreamcli update-mime-database xdg-mime gio cpack dpkg-deb lintian file; do
  command -v "$tool" > /dev/null || { echo "SKIPPED: $tool is not installed (scripts/setup)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr > "$work/install.log"
id=hu.kvx4100.DataLogger
usr=$root/usr
expected=(
  bin/kvx4100 bin/kvx4100-cli
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/mime/packages/$id.xml
  share/icons/hicolor/scalable/apps/$id.svg
  lib/udev/rules.d/70-kvx4100.rules
  share/man/man1/kvx4100.1.gz share/man/man1/kvx4100-cli.1.gz
  share/doc/kvx4100/copyright share/doc/kvx4100/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for f in "${expected[@]}"; do [ -f "$usr/$f" ] || fail "not installed: /usr/$f"; done
[ -x "$usr/bin/kvx4100" ] && [ -x "$usr/bin/kvx4100-cli" ] || fail "the programs are not executable"
for size in 16 22 24 32 48 64 128 256; do
  file -b "$usr/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x${size} icon is not a PNG of that size"
done
for page in kvx4100 kvx4100-cli; do
  zcat "$usr/share/man/man1/$page.1.gz" | grep -q '^\.TH' || fail "$page.1.gz is no manual page"
done
unexpected=$(cd "$root" && find . -type f | sed 's|^\./usr/||' | sort | comm -13 <(printf '%s\n' "${expected[@]}" | sort) -)
[ -z "$unexpected" ] || fail "installed beyond the list: $unexpected"
echo "installed tree:"; (cd "$root" && find . -type f | sort)

desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=kvx4100 %F' "$usr/share/applications/$id.desktop" || fail "the desktop entry's Exec"
grep -qx 'MimeType=application/x-kvx4100-vndat;' "$usr/share/applications/$id.desktop" || fail "the desktop entry's MimeType"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

# A recording is known by its name and, without one, by its header's first bytes.
update-mime-database "$usr/share/mime"
printf '\x0c\x00VNdat\x00\x08\x00\x00\x00' > "$work/run.VNdat"
head -c 1600 /dev/zero >> "$work/run.VNdat"
cp "$work/run.VNdat" "$work/unnamed"
printf 'not a recording' > "$work/other.dat"
mime() { XDG_DATA_DIRS=$usr/share:/usr/share XDG_DATA_HOME=$work/none XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$1"; }
[ "$(mime "$work/run.VNdat")" = application/x-kvx4100-vndat ] || fail "run.VNdat is $(mime "$work/run.VNdat")"
[ "$(mime "$work/unnamed")" = application/x-kvx4100-vndat ] || fail "the header's magic: $(mime "$work/unnamed")"
[ "$(mime "$work/other.dat")" != application/x-kvx4100-vndat ] || fail "other.dat taken for a recording"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" > "$work/cpack.log" || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/kvx4100_*.deb)
echo "package $(basename "$deb"):"; dpkg-deb -c "$deb" | awk '{print $1, $6}'
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6widgets6 libusb-1.0-0 libzip4; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib"
done
lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' | tee "$work/lintian.log" || true
! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors"
echo "install tree, desktop entry, metainfo, MIME type and package: ok"
