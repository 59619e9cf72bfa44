// Auto-closed character pairs over a document controller. Typing an opening character
// inserts both characters and remembers the pair as an empty span between them, so that
// typing the closing character at the span's end steps over it, Backspace removes both
// and Enter opens an indented block. The span's name is also a scope atom at the caret.
#pragma once
#include "corvel/document/CharPairSpan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvel {

class DocumentController;
class SpanContext;

class PairedCharacters {
public:
    static constexpr const wchar_t* SPAN_PREFIX = CHAR_PAIR_SPAN_PREFIX;

    // charPairSpanName: SPAN_PREFIX [+ "block."] + opening and closing in lower-case hex.
    static std::wstring spanName(wchar_t opening, wchar_t closing, bool block);

    static void typeOpening(DocumentController& controller, wchar_t opening, wchar_t closing, bool block);
    static void typeClosing(DocumentController& controller, wchar_t opening, wchar_t closing, bool block);
    // Backspace and Enter act on a pair only when the caret stands at the pair's empty
    // span, or at several carets inside empty pairs; false (nothing done) elsewhere.
    static bool deleteEmptyPair(DocumentController& controller);
    static bool openBlock(DocumentController& controller);

private:
    static void wrapSelection(DocumentController& controller, wchar_t opening, wchar_t closing);
    // A single wrapped range becomes the inside of a pair, as if the pair had been typed
    // around it: text typed over the selection goes into it, and the closing character
    // typed at its end steps over.
    static void enterWrappedPair(DocumentController& controller, wchar_t opening, wchar_t closing, bool block);
    // Several carets: a pair at each, the carets inside, under one pair context.
    static void openAtEveryCaret(DocumentController& controller, wchar_t opening, wchar_t closing, bool block);
    // Several carets inside the pair: steps over the closing character at each caret that
    // stands before one and types it at the others, keeping every caret; false, with nothing
    // done, for a single caret or outside the pair.
    static bool closeAtEveryCaret(DocumentController& controller, wchar_t opening, wchar_t closing, bool block);
    // The pair's context at or around the current span; null when the caret is not in one.
    static SpanContext* enclosingPair(DocumentController& controller, wchar_t opening, wchar_t closing, bool block);
    static bool atEmptyPair(DocumentController& controller);
    // The carets, when there are several and each stands between the two characters of the
    // pair around them all; empty anywhere else.
    static std::vector<int32_t> caretsInEmptyPairs(DocumentController& controller);
    // Several carets in empty pairs: removes both characters at every caret; false, with
    // nothing done, anywhere else.
    static bool deleteEmptyPairsAtCarets(DocumentController& controller);
    // Several carets in empty pairs: opens a block at every caret, each caret on its block's
    // middle line; false, with nothing done, anywhere else.
    static bool openBlocksAtCarets(DocumentController& controller);
};

} // namespace corvel
