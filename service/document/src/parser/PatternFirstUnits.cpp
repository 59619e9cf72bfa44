#include "corvel/document/FirstUnits.h"

#include "corvel/document/PatternTree.h"

namespace corvel {

namespace {

typedef PatternTree::Node Node;

// The units a match of the node can start with, and whether it can match empty text (then
// what follows it can start the match too).
void firstOf(const PatternTree& tree, const Node& node, FirstUnits& first, bool& empty) {
    empty = false;
    switch (node.kind) {
    case PatternTree::CHAR:
        // A code point above U+FFFF starts with a high surrogate, from 128 on like the rest.
        first.add(node.codePoint < 0x80 ? static_cast<wchar_t>(node.codePoint) : static_cast<wchar_t>(0x80));
        return;
    case PatternTree::CLASS:
        first.addAll(node.units);
        return;
    case PatternTree::ANY:
        first.addAll(node.dotAll ? FirstUnits::any()
                                 : FirstUnits::any().without(FirstUnits::ofWords(1ull << L'\n', 0, false)));
        return;
    case PatternTree::ASSERTION:
        // A $ holds before a line feed or at the text's end, where the line parser never
        // stands (a match there is past its last position): a string's end "|$ is then
        // looked for at its quotes alone, not at every unit of the string.
        if (node.assertion == L'$') {
            first.add(L'\n');
            return;
        }
        empty = true;
        return;
    case PatternTree::LOOK_AROUND:
        // What a look-ahead needs stands at the place itself: a value's end (,)|(?=\}) is
        // looked for at its comma and brace, not at every unit of the value.
        if (!node.behind && !node.negative) {
            firstOf(tree, *tree.child(node), first, empty);
            return;
        }
        empty = true;
        return;
    case PatternTree::OPAQUE_TEXT:
        first.addAll(FirstUnits::any());
        empty = true;
        return;
    case PatternTree::SEQUENCE:
        empty = true;
        for (const Node* item = tree.child(node); item && empty; item = tree.next(*item))
            firstOf(tree, *item, first, empty);
        return;
    case PatternTree::ALTERNATION:
        for (const Node* branch = tree.child(node); branch; branch = tree.next(*branch)) {
            bool branchEmpty = false;
            firstOf(tree, *branch, first, branchEmpty);
            empty = empty || branchEmpty;
        }
        return;
    case PatternTree::GROUP:
        firstOf(tree, *tree.child(node), first, empty);
        return;
    case PatternTree::REPEAT:
        if (node.most == 0) {
            empty = true;
            return;
        }
        firstOf(tree, *tree.child(node), first, empty);
        empty = empty || node.least == 0;
        return;
    }
}

} // namespace

FirstUnits FirstUnits::of(const PatternTree& tree) {
    if (!tree.known())
        return any();
    FirstUnits first;
    bool empty = false;
    firstOf(tree, tree.root(), first, empty);
    // A pattern that can match empty text can match anywhere.
    return empty ? any() : first;
}

FirstUnits FirstUnits::of(const std::wstring& pattern, uint32_t options) {
    return of(PatternTree::read(pattern, options));
}

} // namespace corvel
