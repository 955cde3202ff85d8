#!/bin/sh
# Installs the built program into a fresh DESTDIR, checks the tree file by file, validates the
# desktop files, lets the MIME database recognise a log by its content and starts the installed
# viewer for a user who has never run it.
# Usage: install_test.sh BUILD_DIR WORK_DIR SAMPLE_LOG INSTALLED_SCRIPTS_TEST
set -eu
build=$1 work=$2 sample=$3 scripts_test=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

expected="usr/bin/veltrace
usr/bin/veltrace-cli
usr/share/applications/org.example.Veltrace.desktop
usr/share/doc/veltrace/changelog.gz
usr/share/doc/veltrace/copyright
usr/share/icons/hicolor/256x256/apps/org.example.Veltrace.png
usr/share/icons/hicolor/48x48/apps/org.example.Veltrace.png
usr/share/icons/hicolor/scalable/apps/org.example.Veltrace.svg
usr/share/man/man1/veltrace-cli.1.gz
usr/share/man/man1/veltrace.1.gz
usr/share/metainfo/org.example.Veltrace.metainfo.xml
usr/share/mime/packages/org.example.Veltrace.xml
usr/share/veltrace/awk/call_durations.awk
usr/share/veltrace/awk/calls.awk
usr/share/veltrace/awk/help/gawk.html
usr/share/veltrace/awk/layer2_errors.awk
usr/share/veltrace/awk/messages.awk
usr/share/veltrace/awk/tei.awk"
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$(printf '%s\n' "$expected" >"$work/expected"; printf '%s\n' "$actual" | diff "$work/expected" - || true)"
[ -x "$root/usr/bin/veltrace" ] && [ -x "$root/usr/bin/veltrace-cli" ] || fail "programs not executable"

for size in 48 256; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/org.example.Veltrace.png" |
        grep -q "PNG image data, $size x $size" || fail "icon of $size px"
done
zcat "$root/usr/share/man/man1/veltrace-cli.1.gz" | grep -q '^\.SH NAME' || fail "veltrace-cli.1"
zcat "$root/usr/share/man/man1/veltrace-cli.1.gz" | grep -q 'show LOG N' ||
    fail "veltrace-cli.1 lacks the commands of --help"
zcat "$root/usr/share/man/man1/veltrace.1.gz" | grep -q '^\.SH NAME' || fail "veltrace.1"
for command in 'Find' 'Filter messages' 'Go to' 'Message flow' 'Follow the end of the log'; do
    zcat "$root/usr/share/man/man1/veltrace.1.gz" | grep -q "$command (Ctrl+" ||
        fail "veltrace.1 lacks $command"
done

desktop-file-validate "$root/usr/share/applications/org.example.Veltrace.desktop" ||
    fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.Veltrace.metainfo.xml" ||
    fail "AppStream metainfo"

# The file type, recognised by content whatever the name: without an extension, and named *.log,
# which another type claims for any log.
mkdir -p "$work/data/mime/packages"
cp "$root/usr/share/mime/packages/org.example.Veltrace.xml" "$work/data/mime/packages/"
update-mime-database "$work/data/mime" >/dev/null
cp "$sample" "$work/trace"
cp "$sample" "$work/trace.log"
printf 'a note\nBITM, not in its columns\n' >"$work/note"
printf 'service started\nservice stopped\n' >"$work/service.log"
printf '=BITM=== Record 000001\r\n\r\n 12:00:00.000  TE  0\r\n' >"$work/first"
query() {
    XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/data:/usr/share" \
        xdg-mime query filetype "$1"
}
[ "$(query "$work/trace")" = "text/x-k1205-log" ] || fail "sample log is $(query "$work/trace")"
[ "$(query "$work/trace.log")" = "text/x-k1205-log" ] || fail "sample as .log is $(query "$work/trace.log")"
[ "$(query "$work/first")" = "text/x-k1205-log" ] || fail "marker first is $(query "$work/first")"
[ "$(query "$work/service.log")" = "text/x-log" ] || fail "other log is $(query "$work/service.log")"
[ "$(query "$work/note")" = "text/plain" ] || fail "plain text is $(query "$work/note")"

# A user who has never run the program: the script folder is made and filled, the opened log
# is remembered, and nothing is written beside the installed program.
home=$work/home
mkdir -p "$home"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
    VELTRACE_OPEN_TIMING=1 ASAN_OPTIONS=detect_leaks=0 \
    timeout 120 "$root/usr/bin/veltrace" "$sample" 2>"$work/viewer.err" ||
    fail "installed viewer: $(cat "$work/viewer.err")"
for file in call_durations.awk calls.awk layer2_errors.awk messages.awk tei.awk help/gawk.html; do
    cmp -s "$root/usr/share/veltrace/awk/$file" "$home/.local/share/veltrace/awk/$file" ||
        fail "user's script folder lacks $file"
done
grep -q "^recentLogs=$sample\$" "$home/.config/veltrace/veltrace.conf" ||
    fail "recent logs: $(cat "$home/.config/veltrace/veltrace.conf")"
[ ! -e "$root/usr/bin/awk" ] || fail "a script folder beside the installed program"

# The script dialog of the installed program lists the user's scripts and runs one.
env -u XDG_DATA_HOME HOME="$home" VELTRACE_INSTALLED_PROGRAM="$root/usr/bin/" \
    VELTRACE_SAMPLE_LOG="$sample" "$scripts_test"
echo "installed tree checked"
