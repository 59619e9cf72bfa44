#include "parsercheck/CaseGenerator.h"

#include <cwchar>
#include <cwctype>

namespace corvel {

namespace {

// Units of every kind the parser tells apart: ASCII word and other units, white space,
// accented and case-folding letters, CJK, and characters above U+FFFF (surrogate pairs).
const wchar_t* const CHARACTERS[] = {
    L"a",      L"b",      L"x",      L"k",      L"A",      L"0",      L"7",          L" ",          L"\t",
    L"_",      L"-",      L"/",      L"\"",     L"#",      L"<",      L">",          L"=",          L"\u00E9",
    L"\u00C9", L"\u00DF", L"\u212A", L"\u4E2D", L"\u6587", L"\u3000", L"\U00020000", L"\U0001F600", L"\U0001D400"};
const wchar_t* const ESCAPED[] = {L"\\.",  L"\\*", L"\\(", L"\\)", L"\\[", L"\\]", L"\\{", L"\\}",
                                  L"\\\\", L"\\/", L"\\-", L"\\$", L"\\^", L"\\|", L"\\?", L"\\+"};
const wchar_t* const CLASS_ESCAPES[] = {L"\\w", L"\\W", L"\\s", L"\\S", L"\\d", L"\\D", L"\\h", L"\\H"};
const wchar_t* const ANCHORS[] = {L"\\b", L"\\B", L"^", L"$", L"\\A", L"\\z", L"\\Z", L"\\G"};
const wchar_t* const BOUNDED[] = {L"?",      L"??",   L"?+",  L"{2}",   L"{2}?",   L"{1,2}",
                                  L"{0,3}?", L"{,2}", L"{3}", L"{1,3}", L"{1,2,3}"};
// The counts of times each of them can take, and the most ("{1,2,3}" is plain text in Ruby's
// syntax).
const uint32_t BOUNDED_WAYS[] = {2, 2, 2, 1, 2, 2, 4, 3, 1, 3, 1};
const uint32_t BOUNDED_MOST[] = {1, 1, 1, 2, 2, 2, 3, 2, 3, 3, 1};
static_assert(sizeof(BOUNDED_WAYS) / sizeof(BOUNDED_WAYS[0]) == sizeof(BOUNDED) / sizeof(BOUNDED[0]) &&
                  sizeof(BOUNDED_MOST) == sizeof(BOUNDED_WAYS),
              "one count per bounded repeat");
// Bounded repeats of one pattern multiply the ways the engine tries a match that fails late.
constexpr uint32_t MAX_WAYS = 256;
// "{2}+" repeats "{2}" in Ruby's syntax (it is not possessive): unbounded.
const wchar_t* const UNBOUNDED[] = {L"*", L"+", L"*?", L"+?", L"*+", L"++", L"{1,}", L"{2,}", L"{2}+"};
const wchar_t* const CLASS_ITEMS[] = {L"a",      L"b",
                                      L"x-z",    L"0-9",
                                      L"A-Z",    L"_",
                                      L" ",      L"\\t",
                                      L"\\w",    L"\\s",
                                      L"\\d",    L"\\W",
                                      L"\\h",    L"\u00E9",
                                      L"\u4E2D", L"\U00020000",
                                      L"\\-",    L"\\]",
                                      L".",      L"#",
                                      L"k",      L"\U0001F600-\U0001F64F"};
const wchar_t* const LINE_PIECES[] = {L"foo", L"ab", L"if", L"  ", L"\t\t", L"\"x\"", L"/*", L"*/", L"\\", L"12"};

template <typename T, size_t N> constexpr uint32_t countOf(T (&)[N]) {
    return static_cast<uint32_t>(N);
}

bool isMeta(wchar_t c) {
    return std::wcschr(L"\\()[]{}?*+|^$.", c) != nullptr;
}

} // namespace

uint32_t SeededChoices::below(uint32_t n) {
    if (n == 0)
        return 0;
    // splitmix64: every seed gives a long, even sequence.
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<uint32_t>(z % n);
}

uint32_t ByteChoices::below(uint32_t n) {
    if (n <= 1)
        return 0;
    uint32_t value = 0;
    for (int k = 0; k < (n > 256 ? 2 : 1); ++k) {
        value = value << 8 | (m_next < m_bytes.size() ? static_cast<unsigned char>(m_bytes[m_next]) : 0u);
        ++m_next;
    }
    return value % n;
}

const wchar_t* CaseGenerator::character() {
    return CHARACTERS[m_choices.below(countOf(CHARACTERS))];
}

std::wstring CaseGenerator::pattern(int& groups) {
    m_unbounded = 0;
    m_ways = 1;
    std::wstring out = alternation(0, false, groups);
    // Literal runs of the pattern, which lines then hold now and then.
    std::wstring word;
    for (size_t k = 0; k <= out.size(); ++k) {
        if (k < out.size() && out[k] == L'\\') {
            ++k;
            continue;
        }
        if (k < out.size() && !isMeta(out[k])) {
            word += out[k];
            continue;
        }
        if (!word.empty())
            m_words.push_back(word);
        word.clear();
    }
    return out;
}

std::wstring CaseGenerator::alternation(int depth, bool repeated, int& groups) {
    std::wstring out = sequence(depth, repeated, groups);
    // Alternatives under a repeat could make the engine backtrack without end.
    for (uint32_t more = repeated ? 0 : m_choices.below(3); more > 0 && m_choices.percent(50); --more)
        out += L"|" + sequence(depth, repeated, groups);
    return out;
}

std::wstring CaseGenerator::sequence(int depth, bool repeated, int& groups) {
    std::wstring out;
    uint32_t items = 1 + m_choices.below(depth == 0 ? 3 : 2);
    for (uint32_t k = 0; k < items; ++k)
        out += item(depth, repeated, groups);
    return out;
}

std::wstring CaseGenerator::item(int depth, bool repeated, int& groups) {
    bool simple = false;
    const int unboundedBefore = m_unbounded;
    const int repeatedGroupsBefore = m_repeatedGroups;
    const uint32_t waysBefore = m_ways;
    std::wstring out = atom(depth, repeated, groups, simple);
    // Anchors, look-arounds and option switches take no repeat.
    const bool group = out[0] == L'(' && out.compare(0, 3, L"(?=") != 0 && out.compare(0, 3, L"(?!") != 0 &&
                       out.compare(0, 3, L"(?<") != 0 && out != L"(?i)";
    const bool backReference = out[0] == L'\\' && out.size() == 2 && iswdigit(out[1]);
    const bool repeatable = simple || group || backReference;
    if (!repeatable || !m_choices.percent(35))
        return out;
    // A group that holds an unbounded repeat is not repeated itself: "(.+[\w\W]+){1,3}" on a
    // long run kept the engine busy for minutes (the fuzzer's hang at input 4885 of seed 13).
    if (group && m_unbounded > unboundedBefore)
        return out;
    // Nor is a group that holds a repeated group: bounded repeats nested three deep over a
    // run of units all their classes take made the reference parser, which tries every
    // pattern at every place, run for minutes (the fuzzer's hang at input 1513622 of seed 5002).
    if (group && m_repeatedGroups > repeatedGroupsBefore)
        return out;
    // Unbounded repeats only of single characters, and few of them: nested or many they
    // make the engine's time explode on long runs.
    const bool unbounded = simple && !repeated && m_unbounded < 2 && m_choices.percent(60);
    if (unbounded) {
        ++m_unbounded;
        m_repeatedGroups += group ? 1 : 0;
        return out + UNBOUNDED[m_choices.below(countOf(UNBOUNDED))];
    }
    // Past a budget of ways a repeat is left out: "[^\]0-9\-]+((={0,3}?={0,3}?)(={0,3}?={0,3}?){2})"
    // followed by a character the line lacks kept the engine busy for seconds at every place
    // of a long run of "=" (the fuzzer's hang at input 738282 of seed 5003).
    // A repeated group takes the ways of what it holds once per time.
    const uint32_t pick = m_choices.below(countOf(BOUNDED));
    const uint64_t inner = m_ways / waysBefore;
    uint64_t ways = waysBefore * BOUNDED_WAYS[pick];
    for (uint32_t k = 0; k < BOUNDED_MOST[pick] && ways <= MAX_WAYS; ++k)
        ways *= inner;
    if (ways > MAX_WAYS)
        return out;
    m_ways = static_cast<uint32_t>(ways);
    m_repeatedGroups += group ? 1 : 0;
    return out + BOUNDED[pick];
}

std::wstring CaseGenerator::atom(int depth, bool repeated, int& groups, bool& simple) {
    simple = true;
    uint32_t kind = m_choices.below(depth >= 3 ? 6 : 10);
    switch (kind) {
    case 0:
    case 1:
        return character();
    case 2:
        return ESCAPED[m_choices.below(countOf(ESCAPED))];
    case 3:
        return m_choices.percent(50) ? CLASS_ESCAPES[m_choices.below(countOf(CLASS_ESCAPES))] : L".";
    case 4:
        return characterClass();
    case 5:
        simple = false;
        if (groups > 0 && m_choices.percent(30))
            return L"\\" + std::to_wstring(1 + m_choices.below(static_cast<uint32_t>(groups)));
        return ANCHORS[m_choices.below(countOf(ANCHORS))];
    default:
        break;
    }
    simple = false;
    static const wchar_t* const OPENERS[] = {L"(", L"(?:", L"(?i:", L"(?>", L"(?=", L"(?!", L"(?i)", L"(?<=", L"(?<!"};
    const wchar_t* opener = OPENERS[m_choices.below(countOf(OPENERS))];
    if (std::wcscmp(opener, L"(?i)") == 0)
        return opener;
    if (std::wcsncmp(opener, L"(?<", 3) == 0)
        return opener + lookBehindText() + L")";
    bool capturing = std::wcscmp(opener, L"(") == 0;
    std::wstring body = alternation(depth + 1, repeated || m_choices.percent(30), groups);
    // A group counts for back-references once it is closed.
    if (capturing)
        ++groups;
    return opener + body + L")";
}

// Look-behind needs text of a fixed length: characters, escapes and classes only.
std::wstring CaseGenerator::lookBehindText() {
    std::wstring out;
    for (uint32_t k = 1 + m_choices.below(3); k > 0; --k) {
        uint32_t kind = m_choices.below(4);
        if (kind == 0)
            out += CLASS_ESCAPES[m_choices.below(countOf(CLASS_ESCAPES))];
        else if (kind == 1)
            out += characterClass();
        else
            out += character();
    }
    if (m_choices.percent(20))
        out += L"|" + std::wstring(character());
    return out;
}

std::wstring CaseGenerator::characterClass() {
    std::wstring out = m_choices.percent(35) ? L"[^" : L"[";
    for (uint32_t k = 1 + m_choices.below(3); k > 0; --k)
        out += CLASS_ITEMS[m_choices.below(countOf(CLASS_ITEMS))];
    return out + L"]";
}

std::wstring CaseGenerator::line() {
    std::wstring out;
    for (uint32_t pieces = m_choices.below(12); pieces > 0; --pieces) {
        std::wstring piece;
        uint32_t kind = m_choices.below(10);
        if (kind < 4)
            piece = character();
        else if (kind < 8 && !m_words.empty())
            piece = m_words[m_choices.below(static_cast<uint32_t>(m_words.size()))];
        else
            piece = LINE_PIECES[m_choices.below(countOf(LINE_PIECES))];
        // Now and then a long run of it.
        uint32_t times = m_choices.percent(8) ? 20 + m_choices.below(100) : 1;
        for (uint32_t k = 0; k < times && out.size() < 400; ++k)
            out += piece;
    }
    return out;
}

RuleSketch CaseGenerator::rule(int index, int ruleCount) {
    RuleSketch rule;
    rule.name = L"r" + std::to_wstring(index);
    if (m_choices.percent(10))
        rule.options = L"i";
    int groups = 0;
    const bool block = m_choices.percent(35);
    const bool backReferenced = block && m_choices.percent(40);
    rule.pattern = backReferenced ? L"(" + pattern(groups) + L")" : pattern(groups);
    if (backReferenced)
        ++groups;
    if (m_choices.percent(40)) {
        for (uint32_t k = 1 + m_choices.below(2); k > 0; --k) {
            uint16_t key = static_cast<uint16_t>(m_choices.below(static_cast<uint32_t>(groups + 1)));
            rule.captures.emplace_back(key, L"c" + std::to_wstring(key) + L"." + rule.name);
        }
    }
    if (!block)
        return rule;
    int endGroups = 0;
    uint32_t endKind = m_choices.below(10);
    if (backReferenced && endKind < 4)
        rule.end = endKind < 2 ? L"\\1" : pattern(endGroups) + L"\\1";
    else if (endKind < 5)
        rule.end = m_choices.percent(50) ? L"$" : L"^" + pattern(endGroups);
    else
        rule.end = pattern(endGroups);
    if (m_choices.percent(30)) {
        uint16_t key = static_cast<uint16_t>(m_choices.below(static_cast<uint32_t>(endGroups + 1)));
        rule.endCaptures.emplace_back(key, L"e" + std::to_wstring(key) + L"." + rule.name);
    }
    for (uint32_t k = m_choices.percent(60) ? 1 + m_choices.below(3) : 0; k > 0; --k)
        rule.children.push_back(static_cast<int>(m_choices.below(static_cast<uint32_t>(ruleCount))));
    return rule;
}

ParserCase CaseGenerator::make() {
    ParserCase out;
    m_words.clear();
    int ruleCount = 1 + static_cast<int>(m_choices.below(5));
    for (int k = 0; k < ruleCount; ++k)
        out.grammar.rules.push_back(rule(k, ruleCount));
    for (uint32_t k = 1 + m_choices.below(static_cast<uint32_t>(ruleCount)); k > 0; --k)
        out.grammar.top.push_back(static_cast<int>(m_choices.below(static_cast<uint32_t>(ruleCount))));
    for (uint32_t lines = 1 + m_choices.below(4); lines > 0; --lines)
        out.text += line() + (lines > 1 ? L"\n" : L"");
    return out;
}

} // namespace corvel
