#!/usr/bin/env bash
# Drives the real program through typing brackets and quotes key by key into new files of
# the shipped languages, under the virtual display, in a fresh user folder: the pairs close
# outside strings and comments, are typed alone inside them, and a closing quote steps over
# its pair. Each file is saved and compared byte for byte; each language is also shown with
# its example file for a screenshot of its highlighting.
# Usage: pair_flows.sh <corvel.exe> [examples folder]. Needs DISPLAY, Wine and xdotool.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/flow_lib.sh"
flow_documents_setup "$1"
EXAMPLES="${2:-}"

# Keys one by one, slowly enough for the grammar to highlight between them as it does
# between a person's keys.
type_slowly() { xdotool type --delay 150 -- "$1"; }

# type_lines <file> <line>...: opens the empty file, types each line and Return between
# them, saves; the file must then hold the lines, each ended by CR LF but the last.
type_lines() {
    local file="$1" expected="" line first=1 made want
    shift
    : >"$FLOW_DOCS/$file"
    made="$(stat -c %y "$FLOW_DOCS/$file")"
    flow_open_from_dialog "$file" "$file" || return
    # The grammar of the file's type is set as it opens.
    sleep 1
    for line in "$@"; do
        [ "$first" = 1 ] || { flow_key Return; expected+=$'\r\n'; }
        first=0
        type_slowly "$line"
        expected+="$line"
    done
    flow_shot "pairs_${file//./_}"
    flow_key ctrl+s
    want="$(printf '%s' "$expected" | od -An -v -tx1 | tr -d ' \n')"
    flow_until 10 flow_hex_is "$FLOW_DOCS/$file" "$want" && return
    # An empty file here is the one this flow made, unless the program wrote it.
    if flow_changed_since "$FLOW_DOCS/$file" "$made"; then
        flow_fail "$file: saved $(flow_text "$FLOW_DOCS/$file" | od -c | head -20), not the typed text"
    else
        flow_fail "$file: not written within 10 s of Ctrl+S (still the empty file the flow made)"
    fi
}

flow_start_main "start"
flow_wait_caption "$FLOW_WINDOW" "$FLOW_UNTITLED" 10 || flow_fail "start: caption '$(flow_caption "$FLOW_WINDOW")'"

# 1. C: the reported c = '(' and the other places a bracket or quote is text, not code.
type_lines pairs.c "c = '(';" 's = "a(b";' "// (don't" 'x = ")";' 'f("(");' "/* [x] 'y' */" 'int a[2] = {1, 2};'
# 2. C++, Python, shell and JSON, with their own comments and strings.
type_lines pairs.cpp "char c = '[';" '// it'"'"'s (' 'g("{", "(");'
type_lines pairs.py "c = '('" 's = "a(b"' "# it's (" 'f("(", [1])' "d = {'k': ']'}"
type_lines pairs.sh 'echo "$(" '"'a['"' # it'"'"'s (' 'x=")"' 'if [ -n "$x" ]; then f "{"; fi'
type_lines pairs.json '{"k(": ["v[", "it'"'"'s", {"a": 1}]}'

# 3. Each new grammar's example, highlighted, for the screenshots: every page of it, one
# Page Down at a time.
if [ -n "$EXAMPLES" ]; then
    for example in example.sh:5 example.md:5 example.json:2; do
        pages="${example#*:}"
        example="${example%:*}"
        cp "$EXAMPLES/$example" "$FLOW_DOCS/$example"
        flow_open_from_dialog "$example" "$example" || continue
        sleep 2
        flow_key ctrl+Home
        for page in $(seq 1 "$pages"); do
            flow_shot "example_${example//./_}_$page"
            flow_key Next
            sleep 1
        done
    done
fi

flow_key alt+F4
# The examples are left unchanged; nothing asks.
flow_wait_exit "$FLOW_PID" 20
CODE=$?
[ "$CODE" = 0 ] || flow_fail "Alt+F4 ended the program with $CODE"

[ "$FLOW_FAILED" = 0 ] && echo "pair flows passed"
exit "$FLOW_FAILED"
