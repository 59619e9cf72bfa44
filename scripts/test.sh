#!/usr/bin/env bash
# Sets up, builds and runs every test program, ending with ctest's summary.
set -euo pipefail
export CORVEL_PREFIX_SUFFIX=-tests
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

corvel_setup
corvel_configure_and_build

corvel_ensure_display
# One Wine server for the whole run: each program start then costs far less.
wineserver -p 120
# Wine's service processes and its desktop start with the first program that needs them and keep
# that program's standard error for as long as they live. The desktop also ends a moment after its
# last program, so a later test program would start it again and lend it ctest's pipe, and ctest
# would wait for that pipe long after the program had ended. An idle program started here holds the
# desktop, and its output is nothing of ctest's, for the whole run.
hold_dir="$(mktemp -d)"
mkfifo "$hold_dir/stdin"
wine cmd.exe /c "echo ready& set /p _=" <"$hold_dir/stdin" >"$hold_dir/stdout" 2>/dev/null &
sleep infinity </dev/null >"$hold_dir/stdin" 2>/dev/null &
hold_pid=$!
cleanup() {
    kill "$hold_pid" 2>/dev/null || true
    rm -rf "$hold_dir"
    wineserver -k 2>/dev/null || true
    if [ -n "${CORVEL_XVFB_PID:-}" ]; then kill "$CORVEL_XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT
for _ in $(seq 600); do
    grep -q ready "$hold_dir/stdout" 2>/dev/null && break
    sleep 0.1
done
grep -q ready "$hold_dir/stdout" || { echo "Wine did not start its desktop within 60 s" >&2; exit 1; }

# Without a window manager Wine waits up to 2 s for one to withdraw each managed window that is
# hidden, as a dialog is when it closes: most of the test programs' time went on it. Their own
# windows are left unmanaged; the program itself, driven as a user drives it, keeps managed ones.
unmanaged="$hold_dir/unmanaged.reg"
{
    echo "REGEDIT4"
    find "$CORVEL_BUILD" -name '*_tests.exe' -printf '%f\n' | sort -u | while read -r program; do
        printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\X11 Driver]\n"Managed"="N"\n' "$program"
    done
} >"$unmanaged"
wine reg import "$(winepath -w "$unmanaged")" >/dev/null 2>&1 ||
    echo "Could not leave the test programs' windows unmanaged; dialogs close slowly" >&2

cd "$CORVEL_BUILD"
# A program that hangs on the shared virtual display is stopped and run once more, but never
# silently: the run ends by naming every program that needed its second try.
rc=0
ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@" || rc=$?
repeated="$(sed -n 's/^[0-9]*\/[0-9]* Test: //p' Testing/Temporary/LastTest.log 2>/dev/null | sort | uniq -d)"
if [ -n "$repeated" ]; then
    echo "Needed a second try: $(echo $repeated)"
else
    echo "No test program needed a second try."
fi
exit $rc
