/*
 * Resets a search request and prepares its typed texts for use. Escapes are read when useEscapes
 * is on and the request is not a regular expression; otherwise the texts pass through as typed.
 * The wrap-around question goes to the request's front end, and without one the answer is no.
 */
#include "corvel/editor/SearchRequest.h"

#include "corvel/editor/SearchUI.h"

namespace corvel {

namespace {

// A backslash before anything but "n", "t" or another backslash stays as typed.
std::wstring withEscapesRead(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end sees 0 as its next character and is kept.
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : 0;
        if (text[i] != L'\\' || (next != L'n' && next != L't' && next != L'\\')) {
            out += text[i];
            continue;
        }
        out += next == L'n' ? L'\n' : next == L't' ? L'\t' : L'\\';
        // Skips the character just used: a typed double backslash followed by n gives one
        // backslash and an n, not a line break.
        ++i;
    }
    return out;
}

} // namespace

// Wrapping is the one option that starts switched on. The manager pointer is left as it was.
void SearchRequest::reset() {
    frontEnd = nullptr;
    findText.clear();
    replaceText.clear();
    scopeId = SCOPE_NONE;
    matchCase = false;
    wrapAround = true;
    regularExpression = false;
    useEscapes = false;
    wholeWords = false;
    failure.clear();
}

std::wstring SearchRequest::textToFind() const {
    return useEscapes && !regularExpression ? withEscapesRead(findText) : findText;
}

std::wstring SearchRequest::textToWrite() const {
    return useEscapes && !regularExpression ? withEscapesRead(replaceText) : replaceText;
}

bool SearchRequest::confirmWrapAround() {
    return frontEnd && frontEnd->confirmWrapAround(this);
}

} // namespace corvel
