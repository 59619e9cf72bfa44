// The bidirectional algorithm pairs brackets across a whole line, and a pair takes the
// direction of the text inside it (left to right wherever a left-to-right letter stands
// in it), where a bracket left alone takes the direction of the text on both sides. A window
// of a long line's rows leaves a bracket whose partner lies outside it alone: between two
// right-to-left words (a Hebrew word, "(", another and "see)", the window ending before
// "see"), the window orders it right to left, the whole line left to right, and a click
// beside it lands elsewhere than the caret's x. Such a window reaches on to the partner.
#pragma once
#include <cstdint>
#include <string>

namespace corvel {

class LineTextSource;

namespace brackets {

// How far past a window the partner of a bracket is looked for; farther, it is taken for
// none (the line leaves the bracket alone too).
constexpr int32_t REACH = 4096;

// The kind of a bracket the algorithm pairs: k for an opening one, -k for its closing one,
// 0 for a character that is none.
int kindOf(wchar_t c);

// Where the window [start, end) of a line must reach for its brackets to be leveled as the
// whole line levels them: `from` (at most start) and `to` (at least end) take in the partner
// of each bracket the window leaves unpaired between right-to-left text on both sides.
// `text` is scratch.
void partners(LineTextSource& source, int32_t line, int32_t length, int32_t start, int32_t end, std::wstring& text,
              int32_t& from, int32_t& to);

} // namespace brackets
} // namespace corvel
