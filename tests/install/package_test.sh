#!/bin/sh
# Builds the Debian package from the built tree with CPack and checks it: its name, its
# dependencies (from dpkg-shlibdeps, plus the programs the viewer starts), its files, and
# lintian without errors.
# Usage: package_test.sh BUILD_DIR WORK_DIR
set -eu
build=$1 work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" ||
    fail "cpack: $(cat "$work/cpack.log")"
package=$(ls "$work"/veltrace_*.deb)

[ "$(dpkg-deb -f "$package" Package)" = veltrace ] || fail "package name"
depends=$(dpkg-deb -f "$package" Depends)
for needed in gawk xdg-utils libqt6svg6 libqt6widgets6 libc6; do
    printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$needed\( \|$\)" ||
        fail "Depends lacks $needed: $depends"
done
contents=$(dpkg-deb -c "$package")
for file in ./usr/bin/veltrace ./usr/bin/veltrace-cli \
    ./usr/share/applications/org.example.Veltrace.desktop \
    ./usr/share/mime/packages/org.example.Veltrace.xml ./usr/share/veltrace/awk/help/gawk.html \
    ./usr/share/doc/veltrace/copyright; do
    printf '%s\n' "$contents" | grep -q " $file\$" || fail "package lacks $file"
done

lintian --fail-on error "$package" >"$work/lintian.txt" 2>&1 ||
    fail "lintian reports errors: $(cat "$work/lintian.txt")"
cat "$work/lintian.txt"
echo "package $(basename "$package") checked"
