#include "corvel/document/PatternStart.h"

#include "PatternLiterals.h"

#include "corvel/document/PatternTree.h"

#include <algorithm>

namespace corvel {

namespace {

// No literal of the sorted set begins another: at most one stands at a place.
bool noneBeginsAnother(const Literals& literals) {
    for (size_t k = 0; k + 1 < literals.size(); ++k) {
        if (literals[k + 1].compare(0, literals[k].size(), literals[k]) == 0)
            return false;
    }
    return true;
}

// Words of ASCII letters, digits and underscores: a \b on either side of one then asks
// only about the units beside it.
bool allAsciiWords(const Literals& literals) {
    for (const std::wstring& literal : literals) {
        if (literal.empty() || !std::all_of(literal.begin(), literal.end(), isAsciiWord))
            return false;
    }
    return true;
}

bool isBoundary(const PatternTree::Node* node) {
    return node && node->kind == PatternTree::ASSERTION && node->assertion == L'b';
}

// The capture groups of a pattern whose match is one of the part's literals, found as the
// engine would without it; -1 when that cannot be said. `wrapped`: one capturing group
// holds the whole of what matches.
int plainLiteralGroups(const PatternPart& part, const PatternTree& tree, bool wrapped) {
    if (part.kind != PatternPart::EXACT || part.zeroWidth || holdsEmpty(part.literals) || tree.hasNamedGroups())
        return -1;
    const int captures = tree.captures();
    return captures == 0 || (captures == 1 && wrapped) ? captures : -1;
}

bool isCapturing(const PatternTree::Node* node) {
    return node && node->kind == PatternTree::GROUP && node->group == PatternTree::CAPTURING;
}

} // namespace

PatternStart PatternStart::of(const std::wstring& pattern, uint32_t options) {
    return of(PatternTree::read(pattern, options));
}

PatternStart PatternStart::of(const PatternTree& tree) {
    PatternStart out;
    out.m_first = FirstUnits::of(tree);
    out.m_lead = LeadSequence::of(tree);
    if (!tree.known())
        return out;
    const PatternTree::Node& root = tree.root();
    PatternPart part;
    partOf(tree, root, part);
    out.m_hasRequired = part.hasRequired;
    out.m_required = part.required;
    out.m_boundary = part.boundary;
    out.m_lineStart = part.lineStart;
    // A pattern of assertions alone matches empty text: no literal begins it.
    if (part.zeroWidth || part.kind == PatternPart::UNKNOWN || holdsEmpty(part.literals))
        return out;
    out.m_literals = part.literals;
    // The root is a sequence; one capturing group as its only item holds the whole match.
    const PatternTree::Node* first = root.kind == PatternTree::SEQUENCE ? tree.child(root) : nullptr;
    // Without assertions the match is the literal at the place: the engine adds nothing.
    if (!part.asserts && noneBeginsAnother(part.literals))
        out.m_literalGroups = plainLiteralGroups(part, tree, isCapturing(first) && !tree.next(*first));
    // Keywords: of words between two \b at most one can stand at a place, since a word
    // that begins a longer one is followed there by a word unit.
    const PatternTree::Node* inner = isBoundary(first) ? tree.next(*first) : nullptr;
    const PatternTree::Node* last = inner;
    while (last && tree.next(*last))
        last = tree.next(*last);
    if (out.m_literalGroups < 0 && inner && inner != last && isBoundary(last)) {
        PatternPart words;
        sequencePart(tree, inner, last, words);
        if (!words.asserts && allAsciiWords(words.literals)) {
            out.m_literalGroups = plainLiteralGroups(words, tree, isCapturing(inner) && tree.next(*inner) == last);
            out.m_wordBounded = out.m_literalGroups >= 0;
        }
    }
    for (const std::wstring& literal : out.m_literals) {
        if (literal.size() == 1) {
            out.m_singles.add(literal[0]);
            continue;
        }
        uint32_t bit = leadBit(literal[0], literal[1]);
        out.m_leads[bit / 64] |= 1ull << (bit % 64);
    }
    return out;
}

void PatternStart::places(const ScannedLine& line, uint64_t* out) const {
    const int32_t words = line.words;
    line.placesOf(m_first, out);
    // A ^ also stands under a \b only where that holds too.
    for (int32_t word = 0; word < words; ++word) {
        if (m_lineStart)
            out[word] &= line.lineStarts[word];
        if (m_boundary)
            out[word] &= line.boundaries[word];
    }
    if (m_literals.empty())
        return;
    // The first two units decide: the engine, or the literal's own test, tells the rest.
    const wchar_t* text = line.text;
    for (int32_t word = 0; word < words; ++word) {
        for (uint64_t bits = out[word]; bits; bits &= bits - 1) {
            const int bit = lowestBit(bits);
            const int32_t at = word * 64 + bit;
            if (m_singles.has(text[at]))
                continue;
            if (at + 1 < line.length) {
                const uint32_t lead = leadBit(text[at], text[at + 1]);
                if ((m_leads[lead / 64] >> (lead % 64)) & 1)
                    continue;
            }
            out[word] &= ~(1ull << bit);
        }
    }
}

int32_t PatternStart::literalLengthAt(const wchar_t* text, int32_t length, int32_t at) const {
    if (m_wordBounded && at > 0) {
        const Side before = wordSide(text[at - 1]);
        if (before != Side::BOUNDARY)
            return before == Side::ASK_ENGINE ? ASK_ENGINE : 0;
    }
    auto it = std::lower_bound(m_literals.begin(), m_literals.end(), text[at],
                               [](const std::wstring& literal, wchar_t unit) { return literal[0] < unit; });
    size_t left = static_cast<size_t>(length - at);
    for (; it != m_literals.end() && (*it)[0] == text[at]; ++it) {
        if (it->size() > left || !std::equal(it->begin(), it->end(), text + at))
            continue;
        int32_t end = at + static_cast<int32_t>(it->size());
        if (m_wordBounded && end < length) {
            const Side behind = wordSide(text[end]);
            if (behind == Side::ASK_ENGINE)
                return ASK_ENGINE;
            if (behind == Side::NO_BOUNDARY)
                continue;
        }
        return static_cast<int32_t>(it->size());
    }
    return 0;
}

} // namespace corvel
