// The line parser and the reference parser side by side over a document, line after line,
// each carrying its own state: every line's scope changes and end stack must be the same.
#pragma once
#include "parsercheck/GrammarSketch.h"

#include <cstdint>
#include <string>

namespace corvel {

class Document;
class EndPatternCache;

struct Comparison {
    int32_t lines = 0;
    int32_t differing = 0; // lines whose records or end stack differ
    int32_t first = -1;    // the first of them
    std::string report;    // that line, the reference's records and the parser's
    size_t tokens = 0;     // matches the reference took
    bool agrees() const { return differing == 0; }
};

// Parses every line of the document (which has its grammar and text) with both, from
// nothing; the document's parse results are replaced. cache: the end-pattern cache to
// fill (emptied first), for a caller that parses on; null: one of its own.
Comparison compareWithReference(Document& document, EndPatternCache* cache = nullptr);

// A grammar and the text it is tried on.
struct ParserCase {
    GrammarSketch grammar;
    std::wstring text;

    Comparison compare() const;
    std::string describe() const;
    // The smallest case found by dropping rules, captures, lines and runs of text that
    // still shows a disagreement.
    ParserCase shrunk() const;
};

} // namespace corvel
