#include "PatternLiterals.h"

#include <algorithm>

namespace corvel {

namespace {

typedef PatternTree::Node Node;

// Beyond these a literal set says too little to be worth its lookups.
constexpr size_t MAX_LITERALS = 256;
constexpr size_t MAX_LITERAL_LENGTH = 16;

void sortUnique(Literals& literals) {
    std::sort(literals.begin(), literals.end());
    literals.erase(std::unique(literals.begin(), literals.end()), literals.end());
}

// The code point as UTF-16 units.
void appendCodePoint(std::wstring& text, uint32_t codePoint) {
    if (codePoint < 0x10000) {
        text += static_cast<wchar_t>(codePoint);
        return;
    }
    codePoint -= 0x10000;
    text += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
    text += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
}

wchar_t firstUnitOf(uint32_t codePoint) {
    return codePoint < 0x10000 ? static_cast<wchar_t>(codePoint)
                               : static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
}

// Each text of `left` followed by each of `right`; false when the result grows too large.
bool concatenate(const Literals& left, const Literals& right, Literals& out) {
    if (left.size() * right.size() > MAX_LITERALS)
        return false;
    out.clear();
    for (const std::wstring& a : left) {
        for (const std::wstring& b : right) {
            std::wstring both = a + b;
            if (both.size() > MAX_LITERAL_LENGTH)
                return false;
            out.push_back(both);
        }
    }
    sortUnique(out);
    return true;
}

void unknown(PatternPart& part) {
    part.kind = PatternPart::UNKNOWN;
    part.literals.clear();
}

// Empty again, keeping the storage of its literals.
void clear(PatternPart& part) {
    unknown(part);
    part.zeroWidth = part.asserts = part.boundary = part.lineStart = part.hasRequired = false;
    part.required = FirstUnits();
}

void assertion(PatternPart& part) {
    clear(part);
    part.zeroWidth = true;
    part.asserts = true;
}

// A prefix set that holds the empty text, or one too large, says nothing.
void settle(PatternPart& out) {
    if (out.kind == PatternPart::UNKNOWN)
        return;
    sortUnique(out.literals);
    if ((out.kind == PatternPart::PREFIX && holdsEmpty(out.literals)) || out.literals.size() > MAX_LITERALS)
        unknown(out);
}

// The branches' literals are gathered as they come and sorted once, in settle().
void unite(PatternPart& out, const PatternPart& branch) {
    if (out.kind == PatternPart::UNKNOWN || branch.kind == PatternPart::UNKNOWN) {
        unknown(out);
        return;
    }
    out.literals.insert(out.literals.end(), branch.literals.begin(), branch.literals.end());
    if (branch.kind == PatternPart::PREFIX)
        out.kind = PatternPart::PREFIX;
    // Far too many, repeats and all: no sort can bring them under the limit.
    if (out.literals.size() > 4 * MAX_LITERALS)
        settle(out);
}

void alternationPart(const PatternTree& tree, const Node& node, PatternPart& out) {
    bool first = true;
    PatternPart branch;
    for (const Node* child = tree.child(node); child; child = tree.next(*child)) {
        partOf(tree, *child, branch);
        if (first) {
            std::swap(out, branch);
            first = false;
            continue;
        }
        out.boundary = out.boundary && branch.boundary;
        out.lineStart = out.lineStart && branch.lineStart;
        out.zeroWidth = out.zeroWidth && branch.zeroWidth;
        out.asserts = out.asserts || branch.asserts;
        out.hasRequired = out.hasRequired && branch.hasRequired;
        out.required.addAll(branch.required);
        unite(out, branch);
    }
    settle(out);
}

// Several literals inside an atomic group or a possessive repeat: the engine keeps the first
// one that matches and never goes back for another, so the one standing at a place need not
// be the match. They still begin every match.
void commit(PatternPart& part) {
    if (part.kind != PatternPart::EXACT || part.literals.size() <= 1)
        return;
    part.kind = PatternPart::PREFIX;
    if (holdsEmpty(part.literals))
        unknown(part);
}

void repeatPart(const PatternTree& tree, const Node& node, PatternPart& out) {
    partOf(tree, *tree.child(node), out);
    if (node.most == 0) {
        // It matches the empty text alone.
        clear(out);
        out.kind = PatternPart::EXACT;
        out.literals.assign(1, std::wstring());
        out.zeroWidth = true;
        return;
    }
    if (out.zeroWidth) {
        // A repeated assertion, in a group: read as one that says nothing.
        assertion(out);
        return;
    }
    if (node.least == 1 && node.most == 1)
        return;
    const bool optional = node.least == 0;
    // What may be left out says nothing about where a match starts.
    if (optional) {
        out.boundary = false;
        out.lineStart = false;
        out.hasRequired = false;
    }
    if (node.greed == PatternTree::POSSESSIVE && optional) {
        unknown(out);
    } else if (optional && node.most == 1 && out.kind == PatternPart::EXACT) {
        out.literals.push_back(std::wstring());
        sortUnique(out.literals);
    } else if (optional) {
        unknown(out);
    } else if (out.kind == PatternPart::EXACT) {
        // One or more: each match begins with one of the texts.
        if (holdsEmpty(out.literals))
            unknown(out);
        else
            out.kind = PatternPart::PREFIX;
    }
}

void classPart(const PatternTree& tree, const Node& node, PatternPart& out) {
    clear(out);
    out.hasRequired = true;
    out.required = node.units;
    if (node.memberCount == 0)
        return;
    // A class of a few plain code points is a set of one-character texts.
    out.kind = PatternPart::EXACT;
    const uint32_t* members = tree.members(node);
    for (uint32_t k = 0; k < node.memberCount; ++k) {
        out.literals.emplace_back();
        appendCodePoint(out.literals.back(), members[k]);
    }
    sortUnique(out.literals);
}

} // namespace

bool holdsEmpty(const Literals& literals) {
    return std::find(literals.begin(), literals.end(), std::wstring()) != literals.end();
}

void sequencePart(const PatternTree& tree, const Node* first, const Node* end, PatternPart& out) {
    clear(out);
    out.kind = PatternPart::EXACT;
    out.literals.resize(1);
    out.zeroWidth = true;
    bool open = true; // the literals can still grow
    PatternPart item;
    Literals joined;
    for (const Node* child = first; child && child != end; child = tree.next(*child)) {
        partOf(tree, *child, item);
        out.asserts = out.asserts || item.asserts;
        if (item.hasRequired && (!out.hasRequired || item.required.weight() < out.required.weight())) {
            out.hasRequired = true;
            out.required = item.required;
        }
        // Assertions before anything that consumes, and the first part that consumes,
        // stand where the match starts.
        if (out.zeroWidth) {
            out.boundary = out.boundary || item.boundary;
            out.lineStart = out.lineStart || item.lineStart;
        }
        if (item.zeroWidth)
            continue;
        out.zeroWidth = false;
        if (!open)
            continue;
        // One text after another, the most common case, grows in place.
        if (item.kind == PatternPart::EXACT && out.literals.size() == 1 && item.literals.size() == 1 &&
            out.literals[0].size() + item.literals[0].size() <= MAX_LITERAL_LENGTH) {
            out.literals[0] += item.literals[0];
            continue;
        }
        if (item.kind == PatternPart::UNKNOWN || !concatenate(out.literals, item.literals, joined)) {
            out.kind = PatternPart::PREFIX;
            open = false;
            continue;
        }
        out.literals.swap(joined);
        if (item.kind == PatternPart::PREFIX) {
            out.kind = PatternPart::PREFIX;
            open = false;
        }
    }
    if (out.kind == PatternPart::PREFIX && holdsEmpty(out.literals))
        unknown(out);
}

void partOf(const PatternTree& tree, const Node& node, PatternPart& out) {
    switch (node.kind) {
    case PatternTree::CHAR:
        clear(out);
        out.kind = PatternPart::EXACT;
        out.literals.resize(1);
        appendCodePoint(out.literals[0], node.codePoint);
        out.hasRequired = true;
        out.required.add(firstUnitOf(node.codePoint));
        return;
    case PatternTree::CLASS:
        classPart(tree, node, out);
        return;
    case PatternTree::ANY:
    case PatternTree::OPAQUE_TEXT:
        clear(out);
        return;
    case PatternTree::ASSERTION:
        assertion(out);
        out.lineStart = node.assertion == L'^' || node.assertion == L'A';
        out.boundary = node.assertion == L'b';
        return;
    case PatternTree::SEQUENCE:
        sequencePart(tree, tree.child(node), nullptr, out);
        return;
    case PatternTree::ALTERNATION:
        alternationPart(tree, node, out);
        return;
    case PatternTree::GROUP:
        partOf(tree, *tree.child(node), out);
        if (node.group == PatternTree::ATOMIC)
            commit(out);
        return;
    case PatternTree::LOOK_AROUND: {
        // It consumes nothing and says nothing about where a match starts; the text a
        // positive one asks for is in the line all the same.
        PatternPart inner;
        partOf(tree, *tree.child(node), inner);
        assertion(out);
        if (!node.negative) {
            out.hasRequired = inner.hasRequired;
            out.required = inner.required;
        }
        return;
    }
    case PatternTree::REPEAT:
        repeatPart(tree, node, out);
        if (node.greed == PatternTree::POSSESSIVE)
            commit(out);
        return;
    }
}

} // namespace corvel
