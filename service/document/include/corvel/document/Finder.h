// What find and replace search a document with: a literal finder or a regular-expression
// finder, interchangeable behind one call.
#pragma once
#include "zem/text/MatchResults.h"

#include <cstdint>
#include <string>

namespace corvel {

class Document;

class Finder {
public:
    virtual ~Finder() = default;
    // Forward: the first match in [lower, upper), searching from lower. Backward: the
    // match nearest before upper, ending at or before it, not starting before lower.
    // Offsets are document offsets, both already within [0, document length]. The
    // results belong to the finder and last until its next search.
    virtual const zem::MatchResults& find(const Document& document, int32_t lower, int32_t upper, bool backward) = 0;
    // As find, without an empty match at upper: upper ends a part of the text (a selection)
    // that the text goes on past, and the place there lies with what follows. A finder whose
    // matches are never empty keeps this.
    virtual const zem::MatchResults& findExceptEmptyAtUpper(const Document& document, int32_t lower, int32_t upper,
                                                            bool backward) {
        return find(document, lower, upper, backward);
    }
    // The searches between these two share one bound of work, sized by the length of the text
    // they search, as Replace All makes them: each search bounded on its own let many costly
    // matches add up past any bound. A finder that bounds nothing ignores them.
    virtual void beginRun(int32_t /*length*/) {}
    virtual void endRun() {}
    // Whether the last search gave up before it knew (it passed its bound of work): its
    // "no match" then says nothing of the text.
    virtual bool gaveUp() const { return false; }
    // Why the last search gave up, in words for the user; empty when it did not.
    virtual std::wstring failure() const { return std::wstring(); }
};

} // namespace corvel
