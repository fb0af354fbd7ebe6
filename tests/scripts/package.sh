#!/usr/bin/env bash
# The installed program: what `cmake --install` writes to a temporary prefix
# (the desktop entry and the metainfo validated, nothing referring to the
# build tree), and the Debian package that CPack makes from this build: its
# metadata and contents, lintian (no warning, no error), and the programs
# unpacked from it, run from another folder, giving the build's own captures
# and trace.
set -euo pipefail
build=${VANTIMOR_BUILD_DIR:?set VANTIMOR_BUILD_DIR to the build directory}
source_dir=${VANTIMOR_SOURCE_DIR:?set VANTIMOR_SOURCE_DIR to the source directory}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL package: $*"; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP package: $tool is not installed (scripts/setup.sh --package)"; exit 77; }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
source "$source_dir/tests/scripts/installed_files.bash"

# --- cmake --install to a temporary prefix
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"
for f in "${installed[@]}"; do [[ -f $prefix/$f ]] || fail "cmake --install wrote no $f"; done
# png_size FILE: "WIDTHxHEIGHT" from the PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print ($1 * 2^24 + $2 * 2^16 + $3 * 256 + $4) "x" ($5 * 2^24 + $6 * 2^16 + $7 * 256 + $8)}'; }
for size in 16 22 24 32 48 64 128 256; do
  got=$(png_size "$prefix/share/icons/hicolor/${size}x$size/apps/vantimor.png")
  [[ $got == "${size}x$size" ]] || fail "the ${size}x$size icon is $got"
done
# Every picture and file that the installed README links is installed beside it.
doc=$prefix/share/doc/vantimor
links=$(grep -o '](\([^)]*\))' "$doc/README.md" | sed 's/^](//; s/)$//; s/#.*//' | grep -v '://' | sort -u)
[[ $links == *docs/gallery/* ]] || fail "the installed README links no pictures: $links"
for link in $links; do [[ -f $doc/$link ]] || fail "the installed README links $link, which is not installed"; done
desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate refused the entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli refused the metainfo: $(cat "$work/appstream.log")"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo's release is not $version"
# Published at an address, the metainfo names it and shows the gallery's pictures there;
# an address that is not a plain https:// one is refused.
metainfo_at() {
  cmake -DTEMPLATE="$source_dir/packaging/vantimor.metainfo.xml.in" -DOUT="$work/$2" -DHOMEPAGE="$1" \
    -DVANTIMOR_APP_ID="$app_id" -DPROJECT_VERSION="$version" -DVANTIMOR_RELEASE_DATE=2027-01-04 \
    -P "$source_dir/packaging/metainfo.cmake"
}
! grep -q "<screenshot" "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "screenshots without an address"
metainfo_at https://example.org/vantimor/ published.xml >"$work/metainfo.log" 2>&1 ||
  fail "no metainfo for an address: $(cat "$work/metainfo.log")"
appstreamcli validate --no-net "$work/published.xml" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli refused the published metainfo: $(cat "$work/appstream.log")"
grep -q '<url type="homepage">https://example.org/vantimor/</url>' "$work/published.xml" || fail "no homepage"
shots=$(sed -n 's|.*<image type="source">https://example.org/vantimor/gallery/\(.*\)</image>|\1|p' "$work/published.xml")
[[ $(wc -w <<<"$shots") -ge 2 ]] || fail "the published metainfo shows $(wc -w <<<"$shots") screenshots"
for shot in $shots; do [[ -f $source_dir/docs/gallery/$shot ]] || fail "the screenshot $shot is no picture of the gallery"; done
! metainfo_at 'https://example.org/"><x' refused.xml >/dev/null 2>&1 || fail "an address with markup was taken"
for dir in "$build" "$source_dir"; do
  refs=$(grep -rlaF -- "$dir" "$prefix" || true)
  [[ -z $refs ]] || fail "installed files refer to $dir: $refs"
done

# --- the Debian package
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb=$work/cpack/vantimor_${version}_$arch.deb
[[ -f $deb ]] || fail "cpack made no $(basename "$deb"): $(ls "$work/cpack")"

dpkg-deb -I "$deb" >"$work/info" || fail "dpkg-deb -I failed"
field() { sed -n "s/^ $1: //p" "$work/info"; }
[[ $(field Package) == vantimor ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), wanted $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ -n $(field Maintainer) && -n $(field Section) ]] || fail "no Maintainer or Section: $(cat "$work/info")"
# Worked out from the binaries: the libraries they link, each with a version.
for lib in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16; do
  field Depends | grep -Eq "(^|, )${lib//+/\\+} \(>= [^)]+\)" || fail "Depends has no versioned $lib: $(field Depends)"
done

dpkg-deb -c "$deb" >"$work/contents" || fail "dpkg-deb -c failed"
for f in "${installed[@]}"; do grep -q " \./usr/$f$" "$work/contents" || fail "the package lacks /usr/$f"; done
strays=$(awk '$2 != "root/root" || $NF !~ /^\.\/usr\// {print $NF}' "$work/contents")
[[ -z $strays ]] || fail "files outside /usr or not owned by root: $strays"
for program in vantimor vantimor-headless; do
  grep -Eq "^-rwxr-xr-x .* \./usr/bin/$program$" "$work/contents" || fail "/usr/bin/$program is not 755"
done

lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"

# --- the unpacked programs, from a folder of their own
unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb -x failed"
[[ $(env -u DISPLAY -u WAYLAND_DISPLAY "$unpacked/usr/bin/vantimor" --version) == "vantimor $version" ]] ||
  fail "the unpacked vantimor --version says something else"
printf '%s\n' "0.1 x" "0.2 3" "0.5 f" "0.8 +" "1.2 esc" >"$work/keys"
mkdir "$work/elsewhere"
for where in build unpacked; do
  program=$build/vantimor-headless
  [[ $where == unpacked ]] && program=$unpacked/usr/bin/vantimor-headless
  (cd "$work/elsewhere" && "$program" run --keys "$work/keys" --until 2 --trace "$work/$where.trace" \
    --frames "$work/$where-frames") || fail "the $where vantimor-headless run failed"
done
[[ $(tail -n 1 "$work/unpacked.trace") == '{"exit":0}' ]] || fail "the unpacked run did not end normally"
(($(ls "$work/unpacked-frames" | wc -l) > 10)) || fail "the unpacked run took too few captures"
cmp -s "$work/build.trace" "$work/unpacked.trace" || fail "the unpacked run's trace differs from the build's"
diff -r "$work/build-frames" "$work/unpacked-frames" >/dev/null || fail "the unpacked run's captures differ from the build's"
echo "PASS package"
