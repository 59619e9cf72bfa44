// What every match of a pattern holds from its start on, worked out from the pattern's
// syntax tree: a run of unit classes, each once or repeated, as far as the tree reads plainly; and what a
// look-ahead standing at the pattern's start asks of the same place. A pattern that is
// one of several branches holds one of their runs. A place where it does
// not hold starts no match, and the engine is not asked there. Whatever is not plain (a
// back-reference) ends a run early: it never asks more of a place than a match does.
#pragma once
#include "corvel/document/FirstUnits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvel {

class PatternTree;

class LeadSequence {
public:
    // Asks nothing.
    LeadSequence() = default;
    // From a pattern's syntax tree, or its text and engine option bits.
    static LeadSequence of(const PatternTree& tree);

    bool asksNothing() const { return m_branches.empty(); }
    // Whether a match can start at the place, as far as the runs tell.
    bool holdsAt(const wchar_t* text, int32_t length, int32_t at) const;

    // One class of units, matched `least` (0 or 1) to `most` (1 or many) times.
    struct Item {
        FirstUnits units; // from 128 on: "hasOther" means a unit there may be in the class
        uint8_t least;
        bool many;
        // What may follow can start with a unit of this class, so where the repeat ends
        // is not known: nothing after it is looked at.
        bool lastLooked;
    };
    typedef std::vector<Item> Run;

private:
    // A match is one of the branches, each of whose runs must hold at the place.
    std::vector<std::vector<Run>> m_branches;
};

} // namespace corvel
