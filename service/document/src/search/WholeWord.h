// The whole-word test of a match, one for plain find and for expressions: a user's "Whole
// words" means the same whichever finder searches.
#pragma once
#include "corvel/document/Document.h"
#include "zem/base/CharClass.h"

#include <cstdint>

namespace corvel {

// Whether [start, end) begins at the document's start or where the class of character changes,
// and ends at the document's end or where it changes.
inline bool boundsWholeWord(const Document& document, int32_t start, int32_t end) {
    if (start > 0 && !zem::isWordClassBoundary(zem::getCharFlags(document.getChar(start - 1)),
                                               zem::getCharFlags(document.getChar(start))))
        return false;
    if (end > 0 && end < document.getLength() &&
        !zem::isWordClassBoundary(zem::getCharFlags(document.getChar(end - 1)),
                                  zem::getCharFlags(document.getChar(end))))
        return false;
    return true;
}

} // namespace corvel
