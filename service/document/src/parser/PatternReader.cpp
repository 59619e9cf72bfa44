#include "corvel/document/PatternTree.h"

#include "PatternClasses.h"

#include "zem/text/RegEx.h"

namespace corvel {

namespace {

// The engine's own limit on a counted repeat.
constexpr int32_t MAX_COUNT = 100000;
// Past this, a class's code points are not listed one by one.
constexpr uint32_t MAX_MEMBERS = 8;

bool isDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Letters and digits after a backslash name something (a class, a reference, a code point,
// an option) rather than standing for themselves, as do units outside ASCII.
bool escapeNames(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || isDigit(c) || c >= 0x80;
}

// The control units an escape stands for, in and out of classes.
bool controlEscape(wchar_t c, uint32_t& codePoint) {
    static const wchar_t names[] = L"tnrfvae";
    static const wchar_t units[] = L"\t\n\r\f\v\a\x1b";
    for (int k = 0; names[k]; ++k) {
        if (c == names[k]) {
            codePoint = units[k];
            return true;
        }
    }
    return false;
}

void addCodePoint(FirstUnits& units, uint32_t codePoint) {
    units.add(codePoint < 0x80 ? static_cast<wchar_t>(codePoint) : static_cast<wchar_t>(0x80));
}

} // namespace

// Reads the syntax by recursive descent; every step returns false for what it does not
// know, which makes the whole tree unknown.
class PatternReader {
public:
    PatternReader(const wchar_t* text, size_t length, bool dotAll, PatternTree& tree)
        : m_text(text), m_length(length), m_dotAll(dotAll), m_tree(tree) {}

    bool read() {
        uint32_t root = PatternTree::NONE;
        if (!alternation(root) || more())
            return false;
        m_tree.m_root = root;
        return true;
    }

private:
    typedef PatternTree::Node Node;

    bool more() const { return m_at < m_length; }
    wchar_t peek() const { return m_text[m_at]; }
    bool peekIs(wchar_t c) const { return m_at < m_length && m_text[m_at] == c; }
    bool lookingAt(const wchar_t* text) const {
        size_t at = m_at;
        for (; *text; ++text, ++at) {
            if (at >= m_length || m_text[at] != *text)
                return false;
        }
        return true;
    }

    uint32_t add(PatternTree::Kind kind) {
        Node node{};
        node.kind = kind;
        node.child = node.next = PatternTree::NONE;
        node.least = node.most = 1;
        m_tree.m_nodes.push_back(node);
        return static_cast<uint32_t>(m_tree.m_nodes.size() - 1);
    }
    Node& at(uint32_t index) { return m_tree.m_nodes[index]; }

    // Appends a child after `last` (NONE: the parent's first).
    void append(uint32_t parent, uint32_t& last, uint32_t child) {
        if (last == PatternTree::NONE)
            at(parent).child = child;
        else
            at(last).next = child;
        last = child;
    }

    // One code point of the pattern's text; false for half a surrogate pair.
    bool codePoint(uint32_t& out) {
        const wchar_t c = m_text[m_at++];
        if (isLowSurrogate(c))
            return false;
        if (!isHighSurrogate(c)) {
            out = c;
            return true;
        }
        if (!more() || !isLowSurrogate(peek()))
            return false;
        out = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(m_text[m_at++]) - 0xDC00);
        return true;
    }

    bool alternation(uint32_t& out) {
        uint32_t first = PatternTree::NONE;
        if (!sequence(first))
            return false;
        if (!peekIs(L'|')) {
            out = first;
            return true;
        }
        out = add(PatternTree::ALTERNATION);
        uint32_t last = PatternTree::NONE;
        append(out, last, first);
        while (peekIs(L'|')) {
            ++m_at;
            uint32_t branch = PatternTree::NONE;
            if (!sequence(branch))
                return false;
            append(out, last, branch);
        }
        return true;
    }

    bool sequence(uint32_t& out) {
        out = add(PatternTree::SEQUENCE);
        uint32_t last = PatternTree::NONE;
        while (more() && peek() != L'|' && peek() != L')') {
            uint32_t item = PatternTree::NONE;
            if (!atom(item))
                return false;
            if (item == PatternTree::NONE)
                continue; // a comment
            if (!repeats(item))
                return false;
            append(out, last, item);
        }
        return true;
    }

    // A counted repeat at the place, {n} {n,} {,m} {n,m}, moved past when it is one; what
    // is not one of these is plain text in this syntax ("a{1,2,3}", "a{,}", "a{ 2}").
    bool interval(int32_t& least, int32_t& most, bool& exact, bool& valid) {
        valid = false;
        size_t at = m_at + 1;
        auto number = [&](int32_t& value) {
            const size_t from = at;
            value = 0;
            for (; at < m_length && isDigit(m_text[at]); ++at) {
                if (value <= MAX_COUNT)
                    value = value * 10 + (m_text[at] - L'0');
            }
            return at > from;
        };
        const bool hasLeast = number(least);
        exact = true;
        most = least;
        if (at < m_length && m_text[at] == L',') {
            ++at;
            exact = false;
            if (!number(most))
                most = PatternTree::MANY;
            if (!hasLeast)
                least = 0;
            if (!hasLeast && most == PatternTree::MANY)
                return true; // "{,}"
        } else if (!hasLeast) {
            return true;
        }
        if (at >= m_length || m_text[at] != L'}')
            return true;
        valid = true;
        m_at = at + 1;
        // Counts past the engine's limit, or reversed, are not read.
        return least <= MAX_COUNT && most <= MAX_COUNT && (most == PatternTree::MANY || least <= most);
    }

    // The repeats after an item, each around the one before: the syntax lets them follow
    // one another ("a**", "a{2}{3}").
    bool repeats(uint32_t& item) {
        while (more()) {
            const wchar_t c = peek();
            int32_t least = 0, most = PatternTree::MANY;
            bool exact = false;
            if (c == L'*' || c == L'+' || c == L'?') {
                ++m_at;
                least = c == L'+' ? 1 : 0;
                most = c == L'?' ? 1 : PatternTree::MANY;
            } else if (c == L'{') {
                bool valid = false;
                const size_t before = m_at;
                if (!interval(least, most, exact, valid))
                    return false;
                if (!valid) {
                    m_at = before;
                    return true;
                }
            } else {
                return true;
            }
            const PatternTree::Kind kind = at(item).kind;
            if (kind == PatternTree::ASSERTION || kind == PatternTree::LOOK_AROUND)
                return false; // the engine refuses a repeated assertion
            const uint32_t repeat = add(PatternTree::REPEAT);
            Node& node = at(repeat);
            node.least = least;
            node.most = most;
            node.child = item;
            node.greed = PatternTree::GREEDY;
            // A ? after {n} makes it optional ("a{2}?" is "(?:a{2})?"), and a + after any
            // counted repeat repeats it again: both are read as the next repeat. After the
            // others, a ? makes the repeat lazy and a + possessive.
            if (peekIs(L'?') && !(c == L'{' && exact)) {
                ++m_at;
                at(repeat).greed = PatternTree::LAZY;
            } else if (peekIs(L'+') && c != L'{') {
                ++m_at;
                at(repeat).greed = PatternTree::POSSESSIVE;
            }
            item = repeat;
        }
        return true;
    }

    // One item; `out` stays NONE for a comment.
    bool atom(uint32_t& out) {
        const wchar_t c = peek();
        switch (c) {
        case L'^':
        case L'$':
            ++m_at;
            out = add(PatternTree::ASSERTION);
            at(out).assertion = c;
            return true;
        case L'.':
            ++m_at;
            out = add(PatternTree::ANY);
            at(out).dotAll = m_dotAll;
            return true;
        case L'[':
            ++m_at;
            return bracketClass(out);
        case L'(':
            ++m_at;
            return group(out);
        case L'\\':
            ++m_at;
            return escape(out);
        case L'*':
        case L'+':
        case L'?':
            return false; // a repeat of nothing
        case L'{': {
            int32_t least = 0, most = 0;
            bool exact = false, valid = false;
            const size_t before = m_at;
            interval(least, most, exact, valid);
            m_at = before;
            if (valid)
                return false; // a repeat of nothing
            break;
        }
        default:
            break;
        }
        uint32_t point = 0;
        if (!codePoint(point))
            return false;
        out = add(PatternTree::CHAR);
        at(out).codePoint = point;
        return true;
    }

    bool groupName(wchar_t close) {
        const size_t from = m_at;
        while (more() && (isAsciiWord(peek()) || peek() >= 0x80))
            ++m_at;
        if (m_at == from || !peekIs(close) || isDigit(m_text[from]))
            return false;
        ++m_at;
        return true;
    }

    bool group(uint32_t& out) {
        PatternTree::Kind kind = PatternTree::GROUP;
        PatternTree::GroupKind groupKind = PatternTree::CAPTURING;
        bool behind = false, negative = false;
        if (peekIs(L'?')) {
            ++m_at;
            if (lookingAt(L"#")) {
                // A comment ends at the first ) not escaped; it matches nothing.
                while (more() && peek() != L')')
                    m_at += peek() == L'\\' ? 2 : 1;
                if (!more())
                    return false;
                ++m_at;
                return true;
            }
            if (lookingAt(L":")) {
                groupKind = PatternTree::PLAIN;
                m_at += 1;
            } else if (lookingAt(L">")) {
                groupKind = PatternTree::ATOMIC;
                m_at += 1;
            } else if (lookingAt(L"=") || lookingAt(L"!")) {
                kind = PatternTree::LOOK_AROUND;
                negative = peek() == L'!';
                m_at += 1;
            } else if (lookingAt(L"<=") || lookingAt(L"<!")) {
                kind = PatternTree::LOOK_AROUND;
                behind = true;
                negative = m_text[m_at + 1] == L'!';
                m_at += 2;
            } else if (lookingAt(L"<")) {
                ++m_at;
                if (!groupName(L'>'))
                    return false;
                groupKind = PatternTree::NAMED;
                m_tree.m_named = true;
                ++m_tree.m_namedCount;
            } else if (lookingAt(L"i:") || lookingAt(L"m:") || lookingAt(L"im:") || lookingAt(L"mi:")) {
                // Case folding or dot-all inside the group only: its syntax is read, its text is
                // not followed.
                m_at = std::wstring(m_text + m_at, m_length - m_at).find(L':') + m_at + 1;
                kind = PatternTree::OPAQUE_TEXT;
            } else {
                return false; // other options, absent groups, conditions, other names
            }
        } else {
            ++m_tree.m_captures;
        }
        ++m_depth;
        if (m_depth > m_tree.m_depth)
            m_tree.m_depth = m_depth;
        uint32_t inner = PatternTree::NONE;
        if (!alternation(inner) || !peekIs(L')'))
            return false;
        ++m_at;
        --m_depth;
        if (kind == PatternTree::OPAQUE_TEXT) {
            out = add(kind);
            return true;
        }
        out = add(kind);
        Node& node = at(out);
        node.group = groupKind;
        node.behind = behind;
        node.negative = negative;
        node.child = inner;
        return true;
    }

    bool escape(uint32_t& out) {
        if (!more())
            return false;
        const wchar_t c = m_text[m_at++];
        switch (c) {
        case L'b':
        case L'B':
        case L'A':
        case L'z':
        case L'Z':
        case L'G':
            out = add(PatternTree::ASSERTION);
            at(out).assertion = c;
            return true;
        case L'k':
            if (!peekIs(L'<'))
                return false;
            ++m_at;
            if (!groupName(L'>'))
                return false;
            out = add(PatternTree::OPAQUE_TEXT);
            return true;
        default:
            break;
        }
        FirstUnits units;
        if (shorthandClass(c, units)) {
            out = add(PatternTree::CLASS);
            at(out).units = units;
            return true;
        }
        uint32_t point = 0;
        if (controlEscape(c, point)) {
            out = add(PatternTree::CHAR);
            at(out).codePoint = point;
            return true;
        }
        // One digit is a back-reference; more may be a code point in octal.
        if (c >= L'1' && c <= L'9' && !(more() && isDigit(peek()))) {
            out = add(PatternTree::OPAQUE_TEXT);
            return true;
        }
        if (escapeNames(c))
            return false;
        out = add(PatternTree::CHAR);
        at(out).codePoint = c;
        return true;
    }

    bool bracketClass(uint32_t& out) {
        FirstUnits units;
        std::vector<uint32_t> members;
        bool plain = true;
        if (!classBody(units, members, plain))
            return false;
        out = add(PatternTree::CLASS);
        Node& node = at(out);
        node.units = units;
        if (plain && !members.empty() && members.size() <= MAX_MEMBERS) {
            node.membersFrom = static_cast<uint32_t>(m_tree.m_members.size());
            node.memberCount = static_cast<uint32_t>(members.size());
            m_tree.m_members.insert(m_tree.m_members.end(), members.begin(), members.end());
        }
        return true;
    }

    // One code point inside a class: plain, or escaped to stand for itself or a control
    // unit. `named` is set, and `units` filled, for an escape that names a class.
    bool classCodePoint(uint32_t& point, bool& named, FirstUnits& units) {
        named = false;
        if (peek() != L'\\')
            return codePoint(point);
        ++m_at;
        if (!more())
            return false;
        const wchar_t c = m_text[m_at++];
        if (shorthandClass(c, units)) {
            named = true;
            return true;
        }
        if (c == L'b') { // a backspace inside a class
            point = 0x08;
            return true;
        }
        if (controlEscape(c, point))
            return true;
        if (escapeNames(c))
            return false;
        point = c;
        return true;
    }

    // A class from just after its [ up to and past its ]: items, nested classes and POSIX
    // brackets, their intersections (&&), negated by a ^ first.
    bool classBody(FirstUnits& out, std::vector<uint32_t>& members, bool& plain) {
        const bool negated = peekIs(L'^');
        if (negated) {
            ++m_at;
            plain = false;
        }
        FirstUnits result;
        FirstUnits operand;
        bool intersected = false;
        bool emptyOperand = true;
        bool start = true;
        while (more()) {
            if (peek() == L']' && !start) {
                ++m_at;
                if (emptyOperand)
                    return false; // "[a&&]" and the like are not read
                result = intersected ? result.common(operand) : operand;
                out = negated ? complementOf(result) : result;
                return true;
            }
            start = false;
            if (lookingAt(L"&&")) {
                m_at += 2;
                if (emptyOperand)
                    return false;
                result = intersected ? result.common(operand) : operand;
                intersected = true;
                plain = false;
                operand = FirstUnits();
                emptyOperand = true;
                continue;
            }
            emptyOperand = false;
            if (lookingAt(L"[:")) {
                const size_t close = std::wstring(m_text + m_at, m_length - m_at).find(L":]");
                FirstUnits units;
                if (close == std::wstring::npos ||
                    !posixClass(std::wstring(m_text + m_at + 2, m_text + m_at + close), units))
                    return false;
                m_at += close + 2;
                operand.addAll(units);
                plain = false;
                continue;
            }
            if (peek() == L'[') {
                ++m_at;
                FirstUnits nested;
                std::vector<uint32_t> ignored;
                bool nestedPlain = false;
                if (!classBody(nested, ignored, nestedPlain))
                    return false;
                operand.addAll(nested);
                plain = false;
                continue;
            }
            uint32_t first = 0;
            bool named = false;
            FirstUnits units;
            if (!classCodePoint(first, named, units))
                return false;
            if (named) {
                if (lookingAt(L"-") && !lookingAt(L"-]"))
                    return false; // "[\w-z]": the engine refuses it
                operand.addAll(units);
                plain = false;
                continue;
            }
            if (!lookingAt(L"-") || lookingAt(L"-]")) {
                addCodePoint(operand, first);
                members.push_back(first);
                continue;
            }
            // A range: plain code points at both ends, the first not above the last.
            ++m_at;
            if (first == L'-' || peek() == L'\\' || peek() == L'[' || peek() == L'-')
                return false;
            uint32_t last = 0;
            if (!codePoint(last) || last < first || (lookingAt(L"-") && !lookingAt(L"-]")))
                return false;
            if (first < 0x80)
                operand.addRange(static_cast<wchar_t>(first), static_cast<wchar_t>(last < 0x80 ? last : 0x7F));
            if (last >= 0x80)
                addCodePoint(operand, last);
            plain = false;
        }
        return false;
    }

    const wchar_t* m_text;
    size_t m_length;
    size_t m_at = 0;
    bool m_dotAll;
    int m_depth = 0;
    PatternTree& m_tree;
};

PatternTree PatternTree::read(const std::wstring& pattern, uint32_t options) {
    return read(pattern.data(), pattern.size(), options);
}

PatternTree PatternTree::read(const wchar_t* pattern, size_t length, uint32_t options) {
    PatternTree tree;
    // Under ignore-case or extended syntax a unit stands for more than itself.
    if (options & (zem::REGEX_IGNORE_CASE | zem::REGEX_EXTENDED))
        return tree;
    tree.m_nodes.reserve(length + 1);
    PatternReader reader(pattern, length, (options & zem::REGEX_MULTILINE) != 0, tree);
    tree.m_known = reader.read();
    if (!tree.m_known) {
        tree.m_nodes.clear();
        tree.m_members.clear();
    }
    return tree;
}

} // namespace corvel
