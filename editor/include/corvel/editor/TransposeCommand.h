// "Transpose": swaps the characters on either side of each caret (at a line's end the two
// before it), or, when every range of the selection holds whole lines, swaps those lines
// with the line above. One undo step; a surrogate pair moves as one character.
#pragma once
#include <cstdint>
#include <string>

namespace corvel {

class DocumentController;

class TransposeCommand {
public:
    // The characters a caret at column swaps in a line's text: [first, middle) and
    // [middle, end). False where there is no pair: at column 0 or with fewer than two
    // characters before the line's end.
    struct Pair {
        int32_t first = 0;
        int32_t middle = 0;
        int32_t end = 0;
    };
    static bool findPair(const std::wstring& line, int32_t column, Pair& pair);

    static void apply(DocumentController& controller);

private:
    static bool selectsWholeLines(DocumentController& controller);
    static void swapCharacters(DocumentController& controller);
};

} // namespace corvel
