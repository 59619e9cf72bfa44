#include "corvel/document/LeadSequence.h"

#include "corvel/document/PatternTree.h"

#include <algorithm>

namespace corvel {

namespace {

typedef LeadSequence::Item Item;
typedef LeadSequence::Run Run;

enum Member { NO, YES, UNKNOWN };

// Units from 128 on are not followed here: the engine's classes of them are its own.
Member member(const FirstUnits& units, wchar_t unit) {
    if (unit < 0x80)
        return units.has(unit) ? YES : NO;
    return units.hasOther() ? UNKNOWN : NO;
}

bool asciiMeets(const FirstUnits& a, const FirstUnits& b) {
    return (a.asciiWord(0) & b.asciiWord(0)) != 0 || (a.asciiWord(1) & b.asciiWord(1)) != 0;
}

typedef PatternTree::Node Node;
typedef std::vector<const Node*> Items;

Item once(const FirstUnits& units) {
    return Item{units, 1, false, false};
}

// One item for a run of items, matched any number of times: every unit they match is in
// it, and at least one when one of them must match.
Item unite(Run::const_iterator begin, Run::const_iterator end) {
    Item out{FirstUnits(), 0, true, false};
    for (; begin != end; ++begin) {
        out.units.addAll(begin->units);
        if (begin->least > 0)
            out.least = 1;
    }
    return out;
}

bool zeroWidth(const Node& node) {
    return node.kind == PatternTree::ASSERTION || node.kind == PatternTree::LOOK_AROUND ||
           (node.kind == PatternTree::REPEAT && node.most == 0);
}

// Reads a run from a sequence's items as long as they read plainly, and the look-aheads
// that stand before anything the pattern consumes.
class RunReader {
public:
    explicit RunReader(const PatternTree& tree) : m_tree(tree) {}

    // Adds the run of the items to `run`; false when an item stopped it, which is then
    // not on it.
    bool items(const Items& items, Run& run, std::vector<Run>* leading) {
        for (const Node* item : items) {
            if (!this->item(*item, run, run.empty() ? leading : nullptr))
                return false;
        }
        return true;
    }

private:
    bool children(const Node& node, Run& run, std::vector<Run>* leading) {
        for (const Node* child = m_tree.child(node); child; child = m_tree.next(*child)) {
            if (!item(*child, run, run.empty() ? leading : nullptr))
                return false;
        }
        return true;
    }

    // One item onto the run, whole or not at all.
    bool item(const Node& node, Run& run, std::vector<Run>* leading) {
        const size_t start = run.size();
        if (!read(node, run, leading)) {
            run.resize(start);
            return false;
        }
        return true;
    }

    bool read(const Node& node, Run& run, std::vector<Run>* leading) {
        switch (node.kind) {
        case PatternTree::CHAR: {
            FirstUnits units;
            units.add(node.codePoint < 0x80 ? static_cast<wchar_t>(node.codePoint) : static_cast<wchar_t>(0x80));
            run.push_back(once(units));
            return true;
        }
        case PatternTree::CLASS:
            run.push_back(once(node.units));
            return true;
        case PatternTree::ANY:
            run.push_back(once(node.dotAll ? FirstUnits::any()
                                           : FirstUnits::any().without(FirstUnits::ofWords(1ull << L'\n', 0, false))));
            return true;
        case PatternTree::ASSERTION:
            return true;
        case PatternTree::LOOK_AROUND: {
            // A look-ahead before anything consumed asks its run of the match's place too.
            if (!leading || node.behind || node.negative)
                return true;
            Run inner;
            if (read(*m_tree.child(node), inner, nullptr) && !inner.empty())
                leading->push_back(inner);
            return true;
        }
        case PatternTree::OPAQUE_TEXT:
            return false;
        case PatternTree::SEQUENCE:
            return children(node, run, leading);
        case PatternTree::GROUP:
            return read(*m_tree.child(node), run, nullptr);
        case PatternTree::ALTERNATION: {
            // A class of all their units.
            Item any{FirstUnits(), 1, true, false};
            Run branch;
            for (const Node* child = m_tree.child(node); child; child = m_tree.next(*child)) {
                branch.clear();
                if (!read(*child, branch, nullptr))
                    return false;
                const Item units = unite(branch.begin(), branch.end());
                any.units.addAll(units.units);
                any.least = std::min(any.least, units.least);
            }
            run.push_back(any);
            return true;
        }
        case PatternTree::REPEAT: {
            if (node.most == 0)
                return true;
            const size_t start = run.size();
            if (!read(*m_tree.child(node), run, nullptr))
                return false;
            if ((node.least == 1 && node.most == 1) || run.size() == start)
                return true;
            if (run.size() == start + 1 && run[start].least == 1 && !run[start].many) {
                run[start].least = node.least > 0 ? 1 : 0;
                run[start].many = node.most != 1;
                return true;
            }
            // A repeated group: whatever it matches is made of its units.
            Item any = unite(run.begin() + start, run.end());
            if (node.least == 0)
                any.least = 0;
            run.resize(start);
            run.push_back(any);
            return true;
        }
        }
        return false;
    }

    const PatternTree& m_tree;
};

// Marks the repeats after which nothing is looked at: where what may follow can start with
// a unit of the repeat's class, a match need not take the longest repeat.
void markLastLooked(Run& run, bool complete) {
    // What the rest after an item can start with: the units of each item up to the first
    // that must be there; past the end of an incomplete run, anything.
    FirstUnits rest = complete ? FirstUnits() : FirstUnits::any();
    for (size_t k = run.size(); k-- > 0;) {
        Item& item = run[k];
        item.lastLooked = (item.least == 0 || item.many) && asciiMeets(item.units, rest);
        FirstUnits before = item.units;
        if (item.least == 0)
            before.addAll(rest);
        rest = before;
    }
}

// Whether the run holds at the place; a unit whose class is not known here ends the
// looking with a yes.
bool runHolds(const Run& run, const wchar_t* text, int32_t length, int32_t at) {
    int32_t pos = at;
    for (const Item& item : run) {
        if (item.least == 1 && !item.many) {
            if (pos >= length)
                return false;
            const Member m = member(item.units, text[pos]);
            if (m != YES)
                return m == UNKNOWN;
            ++pos;
            continue;
        }
        if (item.lastLooked) {
            if (item.least == 0)
                return true;
            if (pos >= length)
                return false;
            return member(item.units, text[pos]) != NO;
        }
        int32_t count = 0;
        while (pos < length && (item.many || count == 0)) {
            const Member m = member(item.units, text[pos]);
            if (m == UNKNOWN)
                return true;
            if (m == NO)
                break;
            ++pos;
            ++count;
        }
        if (count < item.least)
            return false;
    }
    return true;
}

} // namespace

namespace {

// Beyond these, looking at every branch costs more than the engine.
constexpr size_t MAX_BRANCHES = 16;

// The items of a node read as a sequence: a sequence's children, or the node alone.
void appendItems(const PatternTree& tree, const Node& node, Items& out) {
    if (node.kind != PatternTree::SEQUENCE) {
        out.push_back(&node);
        return;
    }
    for (const Node* child = tree.child(node); child; child = tree.next(*child))
        out.push_back(child);
}

// The runs of one branch, or none when it asks nothing.
std::vector<Run> branchRuns(const PatternTree& tree, const Items& items) {
    RunReader reader(tree);
    Run run;
    std::vector<Run> runs;
    const bool complete = reader.items(items, run, &runs);
    for (Run& ahead : runs)
        markLastLooked(ahead, true);
    if (!run.empty()) {
        markLastLooked(run, complete);
        runs.push_back(run);
    }
    return runs;
}

// The branches of a sequence of items, each with its runs; false when one of them asks
// nothing. A group of branches that comes first is shared out: (?:a|b)c is read as ac|bc,
// so far.
bool readBranches(const PatternTree& tree, const Items& items, int shares, std::vector<std::vector<Run>>& out) {
    if (items.size() == 1) {
        const Node& only = *items[0];
        // Inside a group of everything: its own branches, or its one.
        if (only.kind == PatternTree::GROUP || only.kind == PatternTree::SEQUENCE) {
            Items inner;
            appendItems(tree, only.kind == PatternTree::GROUP ? *tree.child(only) : only, inner);
            return readBranches(tree, inner, shares, out);
        }
        if (only.kind == PatternTree::ALTERNATION) {
            for (const Node* branch = tree.child(only); branch; branch = tree.next(*branch)) {
                Items inner;
                appendItems(tree, *branch, inner);
                if (!readBranches(tree, inner, shares, out))
                    return false;
            }
            return true;
        }
    }
    size_t open = 0;
    while (open < items.size() && zeroWidth(*items[open]))
        ++open;
    const Node* group = open < items.size() && items[open]->kind == PatternTree::GROUP ? items[open] : nullptr;
    const Node* inner = group ? tree.child(*group) : nullptr;
    if (shares > 0 && inner && inner->kind == PatternTree::ALTERNATION) {
        std::vector<std::vector<Run>> shared;
        bool read = true;
        for (const Node* branch = tree.child(*inner); read && branch; branch = tree.next(*branch)) {
            Items spread(items.begin(), items.begin() + open);
            appendItems(tree, *branch, spread);
            spread.insert(spread.end(), items.begin() + open + 1, items.end());
            read = readBranches(tree, spread, shares - 1, shared) && out.size() + shared.size() <= MAX_BRANCHES;
        }
        // Too many branches, or one that asks nothing: the group is read as one.
        if (read) {
            out.insert(out.end(), shared.begin(), shared.end());
            return true;
        }
    }
    std::vector<Run> runs = branchRuns(tree, items);
    if (runs.empty())
        return false;
    out.push_back(runs);
    return true;
}

} // namespace

LeadSequence LeadSequence::of(const PatternTree& tree) {
    LeadSequence out;
    if (!tree.known())
        return out;
    Items items;
    appendItems(tree, tree.root(), items);
    // Shared-out groups multiply the branches: two levels at most.
    if (!readBranches(tree, items, 2, out.m_branches) || out.m_branches.size() > MAX_BRANCHES)
        out.m_branches.clear();
    return out;
}

bool LeadSequence::holdsAt(const wchar_t* text, int32_t length, int32_t at) const {
    for (const std::vector<Run>& runs : m_branches) {
        bool holds = true;
        for (size_t k = 0; holds && k < runs.size(); ++k)
            holds = runHolds(runs[k], text, length, at);
        if (holds)
            return true;
    }
    return false;
}

} // namespace corvel
