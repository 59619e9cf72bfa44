// A grammar pattern read once into a small syntax tree of the engine's Ruby syntax, so
// that every fact the line parser takes from a pattern (where a match can start, what it
// holds, its literals) is worked out from one reading. A pattern holding anything the
// reading does not fully know is not read at all: the parser then asks the engine about it
// everywhere, and nothing is guessed.
#pragma once
#include "corvel/document/FirstUnits.h"
#include "corvel/document/SurrogateUnits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvel {

class PatternTree {
public:
    static constexpr uint32_t NONE = UINT32_MAX;
    static constexpr int32_t MANY = -1; // a repeat's most: no limit

    enum Kind : uint8_t {
        CHAR,        // one code point, `codePoint`
        CLASS,       // one code point of `units`; `members` when it lists a few plainly
        ANY,         // any code point but a line feed (any at all under `dotAll`)
        ASSERTION,   // `assertion`: ^ $ A z Z G b B, consuming nothing
        OPAQUE_TEXT, // text not followed here: a back-reference, or a group under options of its own
        SEQUENCE,    // the children one after another (none: the empty text)
        ALTERNATION, // one of the children, tried in their order
        GROUP,       // `group` around its one child
        LOOK_AROUND, // its one child ahead of (or `behind`) the place, or `negative`ly not
        REPEAT,      // its one child `least` to `most` times
    };
    enum GroupKind : uint8_t { CAPTURING, PLAIN, ATOMIC, NAMED };
    enum Greed : uint8_t { GREEDY, LAZY, POSSESSIVE };

    struct Node {
        Kind kind;
        GroupKind group;
        Greed greed;
        bool behind;
        bool negative;
        bool dotAll;
        wchar_t assertion;
        uint32_t codePoint;
        int32_t least;
        int32_t most;
        // CLASS: exact below 128; "other" when a code point from 128 on may be in it.
        FirstUnits units;
        // CLASS: a few code points the class is made of alone, at `membersFrom` of the
        // tree's members; `memberCount` 0 when it is not so plain.
        uint32_t membersFrom;
        uint32_t memberCount;
        uint32_t child; // the first child, or NONE
        uint32_t next;  // the next child of the same parent, or NONE
    };

    // Reads a pattern with its engine option bits.
    static PatternTree read(const std::wstring& pattern, uint32_t options);
    static PatternTree read(const wchar_t* pattern, size_t length, uint32_t options);

    // False when the pattern holds what the reading does not know: no other call then
    // says anything.
    bool known() const { return m_known; }
    const Node& root() const { return m_nodes[m_root]; }
    const Node& node(uint32_t index) const { return m_nodes[index]; }
    const Node* child(const Node& parent) const { return parent.child == NONE ? nullptr : &m_nodes[parent.child]; }
    const Node* next(const Node& sibling) const { return sibling.next == NONE ? nullptr : &m_nodes[sibling.next]; }
    const uint32_t* members(const Node& node) const { return m_members.data() + node.membersFrom; }
    // The capture groups the engine hands out: numbered ones, or, when a group is named,
    // only the named ones (plain groups then do not capture).
    int captures() const { return m_named ? m_namedCount : m_captures; }
    bool hasNamedGroups() const { return m_named; }
    // The deepest nesting of groups and look-arounds.
    int groupDepth() const { return m_depth; }

private:
    friend class PatternReader;

    std::vector<Node> m_nodes;
    std::vector<uint32_t> m_members;
    uint32_t m_root = 0;
    int m_captures = 0;
    int m_namedCount = 0;
    int m_depth = 0;
    bool m_named = false;
    bool m_known = false;
};

// Whether a code point is a word unit as the engine's \w and \b take it, below 128.
inline bool isAsciiWord(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

} // namespace corvel
