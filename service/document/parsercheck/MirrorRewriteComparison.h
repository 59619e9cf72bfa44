// Snippet-like span trees whose fields are copied into their mirrors, made and edited in two
// documents at once: one rewrites the mirrors that are siblings in one pass, the other has
// every mirror rewrite itself (Span::s_siblingMirrorsInOnePass off). The text and every
// span's start and length must stay the same in both. A case is drawn from a source of
// choices (CaseGenerator.h): a seeded generator in the tests, a fuzzer's input bytes.
#pragma once
#include "parsercheck/CaseGenerator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvel {

class DocumentController;

struct MirrorCase {
    // A piece of the snippet: literal text; a field (1, or 2 with pieces inside it, mirrors
    // of 1 among them) holding its default text; a mirror of either, plain or through a row
    // of the transformation table; or a span of no group holding pieces, whose mirrors are
    // not siblings of those outside it.
    struct Piece {
        enum Kind { TEXT, FIELD, MIRROR, GROUPLESS };
        Kind kind = TEXT;
        int32_t placeholder = 0;
        int32_t transformation = -1; // -1: a plain mirror
        std::wstring text;
        std::vector<Piece> pieces;
    };
    // The units [from, from + count) of a field, cut to its length, selected and replaced by
    // typed; with nothing selected and nothing typed, a backspace at from (none at the
    // field's start, which would leave the field).
    struct Edit {
        int32_t placeholder = 1;
        int32_t from = 0;
        int32_t count = 0;
        std::wstring typed;
    };

    std::wstring before; // the document's text around the snippet
    std::wstring after;
    std::vector<Piece> pieces;
    std::vector<Edit> edits;

    // In snippet syntax, a span of no group in {{ }}, then the edits.
    std::string describe() const;
};

MirrorCase makeMirrorCase(Choices& choices);

// Empty when the two documents agree once the snippet is in and after every edit; else
// the step and the first difference. Each controller's text and spans are replaced.
std::string compareMirrorRewrites(const MirrorCase& made, DocumentController* onePass, DocumentController* plain);

} // namespace corvel
