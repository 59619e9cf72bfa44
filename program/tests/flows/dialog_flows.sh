#!/usr/bin/env bash
# Drop-down lists, where dialogs and boxes open, and the editor's Transpose and Select Indent
# Level, About and Show File in Folder, driven in the real window under the virtual display
# (with a window manager: dialogs are placed by the program, not by the manager).
# Usage: dialog_flows.sh <corvel.exe> <window_driver.exe>. Needs DISPLAY, Wine and xdotool.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/flow_lib.sh"
flow_documents_setup "$1"
DRIVER="$2"

# "x y width height" of window $1 on the screen.
geometry() {
    local info
    info="$(xdotool getwindowgeometry "$1" 2>/dev/null)"
    echo "$(sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p' <<<"$info") $(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$info")"
}

# centred_over <window> <owner> <name>: the window's centre lies within 40 pixels of the
# owner's (the window manager's frame may shift either by a few pixels).
centred_over() {
    local x y w h ox oy ow oh dx dy
    read -r x y w h <<<"$(geometry "$1")"
    read -r ox oy ow oh <<<"$(geometry "$2")"
    dx=$(((x + w / 2) - (ox + ow / 2)))
    dy=$(((y + h / 2) - (oy + oh / 2)))
    # A window taller than the room above its centred place is kept on the screen, at its top.
    [ "${dx#-}" -le 40 ] && { [ "${dy#-}" -le 40 ] || [ "$y" -le 60 ]; } && return 0
    flow_fail "$3: opens at $x,$y ${w}x$h, not centred over the window at $ox,$oy ${ow}x$oh"
    return 1
}

# "left top right bottom" of the first shown top-level window of class $1 (a dropped list).
top_rect() { wine "$DRIVER" toprect "$1" 2>/dev/null | tr -d '\r'; }
list_shown() { [ -n "$(top_rect ComboLBox)" ]; }
list_gone() { [ -z "$(top_rect ComboLBox)" ]; }

# list_height_at_least <pixels> <name>: the dropped list is shown and at least that high.
list_height_at_least() {
    local left top right bottom
    if ! flow_until 10 list_shown; then
        flow_fail "$2: no drop-down list opened"
        return 1
    fi
    read -r left top right bottom <<<"$(top_rect ComboLBox)"
    [ $((bottom - top)) -ge "$1" ] && return 0
    flow_fail "$2: the drop-down list is $((right - left))x$((bottom - top)), expected at least $1 high"
    return 1
}

printf 'ab\n  x1\n\n    x2\n  x3\ny\n' >"$FLOW_DOCS/edit.txt"
flow_start_main "start" edit.txt
flow_wait_caption "$FLOW_WINDOW" "$(flow_caption_of edit.txt)" 20 || flow_fail "edit.txt did not open"

# 1. Transpose at a line's end swaps the two characters before it; Select Indent Level on an
# indented line takes the run below it, the blank and the deeper line included; typed over,
# saved: the file holds exactly that.
flow_key End ctrl+t
flow_key Down ctrl+shift+alt+a
flow_type Z
flow_key ctrl+s
flow_until 10 flow_text_is "$FLOW_DOCS/edit.txt" "$(printf 'ba\nZ\ny')" ||
    flow_fail "flow 1: edit.txt holds $(flow_hex "$FLOW_DOCS/edit.txt") after Transpose and Select Indent Level"
[ "$(flow_hex "$FLOW_DOCS/edit.txt")" = "62610a5a0a790a" ] || flow_fail "flow 1: not byte for byte: $(flow_hex "$FLOW_DOCS/edit.txt")"
# Both were single undo steps: two undos give the text back as it was loaded.
flow_key ctrl+z ctrl+z ctrl+z ctrl+s
flow_until 10 flow_hex_is "$FLOW_DOCS/edit.txt" "61620a202078310a0a2020202078320a202078330a790a" ||
    flow_fail "flow 1: undo left $(flow_hex "$FLOW_DOCS/edit.txt")"

# 2. Help > About Corvel...: a box with the program's name, version and build, centred over
# the window; OK closes it.
flow_menu Left Left Down Return
if ABOUT="$(flow_wait_window '^About Corvel$' 10)"; then
    centred_over "$ABOUT" "$FLOW_WINDOW" "flow 2: the About box"
    flow_window_shot "$ABOUT" "$FLOW_SHOTS/dialog2-about.xwd"
    flow_key Return
    flow_wait_gone '^About Corvel$' 5 || flow_fail "flow 2: Return does not close the About box"
else
    flow_fail "flow 2: Help > About Corvel... shows no box"
fi

# 3. The Find dialog opens the first time centred over the window, painted whole: its picture
# then is the one it shows once made to paint again. Return finds the typed text;
# Escape closes the dialog, also after Ctrl+F asked for it again (the field's text selected
# then, which once took a second Escape); the document keeps the found text selected.
flow_focus "$FLOW_WINDOW"
flow_key ctrl+f
if FIND="$(flow_wait_window '^Find$' 10)"; then
    centred_over "$FIND" "$FLOW_WINDOW" "flow 3: the Find dialog"
    sleep 1
    flow_window_shot "$FIND" "$FLOW_SHOTS/dialog3-find-first.xwd"
    wine "$DRIVER" redraw Find >/dev/null 2>&1 || flow_fail "flow 3: the Find dialog could not be redrawn"
    sleep 1
    flow_window_shot "$FIND" "$FLOW_SHOTS/dialog3-find-redrawn.xwd"
    # A blinking caret in the field: a few dozen bytes.
    FIND_DIFFERENCE="$(flow_shot_difference "$FLOW_SHOTS/dialog3-find-first.xwd" "$FLOW_SHOTS/dialog3-find-redrawn.xwd")"
    [ "$FIND_DIFFERENCE" -lt 2000 ] ||
        flow_fail "flow 3: the first Find dialog differs by $FIND_DIFFERENCE bytes from the one painted again"
    flow_type "x2"
    flow_key Return Escape
    flow_wait_gone '^Find$' 5 || flow_fail "flow 3: Escape after Find Next does not close the Find dialog"
    flow_key ctrl+f
    flow_wait_window '^Find$' 10 >/dev/null || flow_fail "flow 3: Ctrl+F shows no Find dialog the second time"
    flow_key ctrl+f Escape
    flow_wait_gone '^Find$' 5 || flow_fail "flow 3: Escape with the field's text selected does not close the Find dialog"
    flow_type Q
    flow_key ctrl+s
    flow_until 10 flow_hex_is "$FLOW_DOCS/edit.txt" "61620a202078310a0a20202020510a202078330a790a" ||
        flow_fail "flow 3: typing after the search left $(flow_hex "$FLOW_DOCS/edit.txt"), not x2 replaced"
    flow_key ctrl+z ctrl+s
    flow_until 10 flow_hex_is "$FLOW_DOCS/edit.txt" "61620a202078310a0a2020202078320a202078330a790a" ||
        flow_fail "flow 3: undo left $(flow_hex "$FLOW_DOCS/edit.txt")"
else
    flow_fail "flow 3: Ctrl+F shows no Find dialog"
fi

# 3b. F3 and Shift+F3 in the dialog find the next and the previous match, from the field and
# from a check box that has the focus (they once did nothing there); in the Find & Replace
# dialog, where Return replaces, F3 finds. Typed over and saved: the file holds exactly that.
flow_key ctrl+Home ctrl+f
if flow_wait_window '^Find$' 10 >/dev/null; then
    flow_type "x"
    # x1, x2; Alt+M gives "Match case" the focus (checked, then unchecked again): x3, x2.
    flow_key F3 F3 alt+m F3 alt+m shift+F3 Escape
    flow_wait_gone '^Find$' 5 || flow_fail "flow 3b: Escape does not close the Find dialog"
    flow_type P
    flow_key ctrl+s
    flow_until 10 flow_hex_is "$FLOW_DOCS/edit.txt" "61620a202078310a0a2020202050320a202078330a790a" ||
        flow_fail "flow 3b: F3 and Shift+F3 left $(flow_hex "$FLOW_DOCS/edit.txt"), not the second x replaced"
    flow_key ctrl+z ctrl+s
    flow_until 10 flow_hex_is "$FLOW_DOCS/edit.txt" "61620a202078310a0a2020202078320a202078330a790a" ||
        flow_fail "flow 3b: undo left $(flow_hex "$FLOW_DOCS/edit.txt")"
else
    flow_fail "flow 3b: Ctrl+F shows no Find dialog"
fi
flow_key ctrl+Home ctrl+h
if flow_wait_window '^Find & Replace$' 10 >/dev/null; then
    flow_type "x3"
    flow_key F3 Escape
    flow_wait_gone '^Find & Replace$' 5 || flow_fail "flow 3b: Escape does not close the Find & Replace dialog"
    flow_type R
    flow_key ctrl+s
    flow_until 10 flow_hex_is "$FLOW_DOCS/edit.txt" "61620a202078310a0a2020202078320a2020520a790a" ||
        flow_fail "flow 3b: F3 in Find & Replace left $(flow_hex "$FLOW_DOCS/edit.txt"), not x3 replaced"
    flow_key ctrl+z ctrl+s
    flow_until 10 flow_hex_is "$FLOW_DOCS/edit.txt" "61620a202078310a0a2020202078320a202078330a790a" ||
        flow_fail "flow 3b: undo left $(flow_hex "$FLOW_DOCS/edit.txt")"
else
    flow_fail "flow 3b: Ctrl+H shows no Find & Replace dialog"
fi

# 4. Help > Check for Updates... against a closed port: the "Error!" page opens centred and
# as high as its content, not a mostly empty 300 pixels.
flow_focus "$FLOW_WINDOW"
flow_menu Left Left Down Down Return
if ERROR_BOX="$(flow_wait_window '^Error!$' 30)"; then
    centred_over "$ERROR_BOX" "$FLOW_WINDOW" "flow 4: the update error"
    read -r _ _ _ ERROR_HEIGHT <<<"$(geometry "$ERROR_BOX")"
    [ "$ERROR_HEIGHT" -lt 260 ] || flow_fail "flow 4: the update error is $ERROR_HEIGHT high"
    flow_window_shot "$ERROR_BOX" "$FLOW_SHOTS/dialog4-update-error.xwd"
    flow_key Escape
    flow_wait_gone '^Error!$' 5 || flow_key alt+c
else
    flow_fail "flow 4: no update error shown"
fi

# 5. Edit > Preferences: the theme list opens with room for its items (keyboard), the size
# list too; the font and the size change with the keys and reach the saved settings.
flow_focus "$FLOW_WINDOW"
flow_menu Right Down Up Return
if PREFS="$(flow_wait_window '^Preferences$' 10)"; then
    centred_over "$PREFS" "$FLOW_WINDOW" "flow 5: the preferences"
    flow_key alt+t alt+Down
    list_height_at_least 20 "flow 5: the theme list" && sleep 0.5 && flow_shot dialog5-theme-list
    flow_key alt+Up
    flow_until 5 list_gone || flow_fail "flow 5: the theme list stays open"
    # The "Fonts" tab, by the mouse: the second tab of the strip at the top of the window.
    xdotool mousemove --window "$PREFS" 150 20 click 1
    sleep 1
    # The base font, "[Courier New]" (not installed) at first: the first installed one, then
    # one down and back up with the arrow keys; the size: 14, the eighth of the usual sizes.
    flow_key alt+f Home Down Up
    flow_key alt+s Home Down Down Down Down Down Down Down
    # The size list: it holds the sizes, not one pixel.
    flow_key alt+s alt+Down
    list_height_at_least 100 "flow 5: the size list" && sleep 0.5 && flow_shot dialog5-size-list
    flow_key alt+Up
    flow_until 5 list_gone || flow_fail "flow 5: the size list stays open"
    flow_shot dialog5-fonts
    flow_key alt+o
    flow_wait_gone '^Preferences$' 5 || flow_fail "flow 5: OK does not close the preferences"
else
    flow_fail "flow 5: Edit > Preferences... shows no window"
fi

# 6. File > Show in Folder: the system's file browser opens on the document's folder.
flow_focus "$FLOW_WINDOW"
flow_menu Down Down Down Down Down Down Return
# The browser's window is named after the folder (the main window's caption only holds it).
DOCS_NAME="^$(basename "$FLOW_DOCS")\$"
browser_shown() { xdotool search --onlyvisible --name "$DOCS_NAME" >/dev/null 2>&1; }
browser_gone() { ! browser_shown; }
if flow_until 20 browser_shown; then
    flow_shot dialog6-folder
    for id in $(xdotool search --onlyvisible --name "$DOCS_NAME" 2>/dev/null); do
        timeout 5 xdotool windowfocus --sync "$id" key alt+F4 2>/dev/null
    done
    flow_until 10 browser_gone || flow_fail "flow 6: the file browser does not close"
else
    flow_fail "flow 6: File > Show in Folder shows no file browser on $DOCS_NAME"
fi

# The end: the chosen font and size are in the saved settings.
flow_focus "$FLOW_WINDOW"
flow_key alt+F4
flow_wait_exit "$FLOW_PID" 20 >/dev/null || flow_fail "Alt+F4 did not end the program"
SETTINGS="$(flow_utf16 "$FLOW_USER/config/preferences.cvConfig")"
[ -n "$SETTINGS" ] || SETTINGS="$(flow_text "$FLOW_USER/config/preferences.cvConfig")"
FONT="$(grep -A8 'app.editor.font' <<<"$SETTINGS")"
grep -Eq "size *: *14$" <<<"$FONT" || flow_fail "flow 5: size 14 was not saved: $FONT"
grep -Eq "^[[:space:]]*'[^']+'$" <<<"$FONT" || flow_fail "flow 5: no base font was saved: $FONT"
grep -q "Courier New" <<<"$FONT" && flow_fail "flow 5: the keys did not change the base font: $FONT"

[ "$FLOW_FAILED" = 0 ] && echo "dialog flows passed"
exit "$FLOW_FAILED"
