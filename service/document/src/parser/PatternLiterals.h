// What a pattern's syntax tree tells about the text its matches begin with: one of a few
// literals, or exactly one of them; the assertions at its start; and the units every match
// holds one of. PatternStart takes its facts from here.
#pragma once
#include "corvel/document/FirstUnits.h"
#include "corvel/document/PatternTree.h"

#include <string>
#include <vector>

namespace corvel {

typedef std::vector<std::wstring> Literals;

struct PatternPart {
    enum Kind {
        UNKNOWN, // nothing known of its text
        EXACT,   // it matches exactly one of `literals` (which may hold the empty text)
        PREFIX,  // every match begins with one of `literals` (none of them empty)
    };
    Kind kind = UNKNOWN;
    Literals literals;
    bool zeroWidth = false; // it never consumes text
    bool asserts = false;   // an assertion stands somewhere in it
    bool boundary = false;  // every match starts at a \b
    bool lineStart = false; // every match starts at a ^ or \A
    bool hasRequired = false;
    FirstUnits required; // every match holds one of these units
};

// The part of a node of the tree.
void partOf(const PatternTree& tree, const PatternTree::Node& node, PatternPart& out);

// The part of the children of a sequence from `first` up to, not including, `end` (null:
// to the last).
void sequencePart(const PatternTree& tree, const PatternTree::Node* first, const PatternTree::Node* end,
                  PatternPart& out);

bool holdsEmpty(const Literals& literals);

} // namespace corvel
