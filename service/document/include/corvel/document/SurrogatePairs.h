// Where find and replace may stop in the document's UTF-16 text: the two units of a
// surrogate pair are one character, and a match or a step that ended between them would
// leave half a character, which no encoding can save.
#pragma once
#include "corvel/document/Document.h"
#include "corvel/document/SurrogateUnits.h"

#include <cstdint>

namespace corvel {

// Whether offset lies between the two units of a pair.
inline bool splitsPair(const Document& document, int32_t offset) {
    return offset > 0 && offset < document.getLength() && isLowSurrogate(document.getChar(offset)) &&
           isHighSurrogate(document.getChar(offset - 1));
}

// The offset one character on from offset (past the text's end when offset is at it).
inline int32_t characterAfter(const Document& document, int32_t offset) {
    return splitsPair(document, offset + 1) ? offset + 2 : offset + 1;
}

// The offset one character back from offset (-1 when offset is 0).
inline int32_t characterBefore(const Document& document, int32_t offset) {
    return splitsPair(document, offset - 1) ? offset - 2 : offset - 1;
}

} // namespace corvel
