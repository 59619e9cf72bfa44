// Text with its selection written in: "|" is an empty range (a caret), "[" and "]" the
// start and end of a non-empty one. Tables of editing cases read and write it.
#pragma once
#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/Selection.h"

#include <algorithm>
#include <string>
#include <vector>

namespace edtest {

struct MarkedText {
    std::wstring text;
    std::vector<corvel::SelectionRange> ranges; // in the order they are written
};

inline MarkedText parseMarked(const std::wstring& marked) {
    MarkedText parsed;
    int32_t open = -1;
    int32_t sequence = 0;
    for (wchar_t c : marked) {
        const int32_t at = static_cast<int32_t>(parsed.text.size());
        if (c == L'|')
            parsed.ranges.emplace_back(at, at, ++sequence);
        else if (c == L'[')
            open = at;
        else if (c == L']')
            parsed.ranges.emplace_back(open, at, ++sequence);
        else
            parsed.text += c;
    }
    return parsed;
}

// The controller's text with its selection's ranges written in.
inline std::wstring markedText(corvel::DocumentController& controller) {
    corvel::EditBracket read(controller, corvel::DocumentController::EDIT_READ);
    std::wstring text;
    controller.getAllText(text);
    std::vector<std::pair<int32_t, wchar_t>> marks;
    for (const corvel::SelectionRange& range : controller.getSelection()->getRanges()) {
        if (range.isEmpty()) {
            marks.emplace_back(range.start(), L'|');
            continue;
        }
        marks.emplace_back(range.start(), L'[');
        marks.emplace_back(range.end(), L']');
    }
    // From the back, so that the offsets before a mark stay good; at one offset a range's
    // end comes before the next one's start.
    std::sort(marks.begin(), marks.end(),
              [](const std::pair<int32_t, wchar_t>& a, const std::pair<int32_t, wchar_t>& b) {
                  if (a.first != b.first)
                      return a.first > b.first;
                  return a.second == L'[' && b.second != L'[';
              });
    for (const std::pair<int32_t, wchar_t>& mark : marks)
        text.insert(static_cast<size_t>(mark.first), 1, mark.second);
    return text;
}

} // namespace edtest
