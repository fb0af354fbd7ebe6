#!/usr/bin/env bash
# Makes the Debian package vantimor_<version>_<arch>.deb with CPack, from a build of its
# own with Debian's hardening flags, and checks it with lintian.
#   scripts/package.sh        builds build-package/ and leaves the package there
# VANTIMOR_PACKAGE_BUILD_DIR puts the build elsewhere. Install the package with
#   sudo apt install ./build-package/vantimor_<version>_<arch>.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VANTIMOR_PACKAGE_BUILD_DIR:-$root/build-package}
case "${1:-}" in
  "") ;;
  -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "package.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac

"$root/scripts/setup.sh" --package

# The flags Debian builds its own packages with; run from the root, so that
# the file prefix map makes its paths relative.
cd "$root"
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"

echo "== build ($out)"
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DVANTIMOR_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build "$out" -j"$(nproc)"

echo "== package"
rm -f "$out"/vantimor_*.deb
cpack --config "$out/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/vantimor_*.deb)
rm -rf "$out/_CPack_Packages"

echo "== lintian"
# Infos are shown and allowed; a warning or an error fails.
lintian --fail-on error,warning --display-info "$deb"
echo "package: $deb"
