/*
 * Joins partial expressions into one alternation, each inside a capture group of its own, so that
 * the group number identifies the partial and its payload. push test-compiles a partial and counts
 * its groups, pushCompiled renumbers and stores it, build compiles the whole, and match runs it.
 * Each stored partial drops the compiled composite, so build must run again before match can find
 * anything.
 */
#include "corvel/text/RegExComposite.h"

#include "zem/log/LogManager.h"

namespace corvel {
namespace {

// The partial's own options as inline groups, so that they end with the partial.
std::wstring wrapInOptions(uint32_t optionBits, const std::wstring& pattern) {
    std::wstring letters;
    if (optionBits & zem::REGEX_IGNORE_CASE)
        letters += L'i';
    if (optionBits & zem::REGEX_MULTILINE)
        letters += L'm';
    if (optionBits & zem::REGEX_EXTENDED)
        letters += L'x';
    if (letters.empty())
        return pattern;
    // With the i and x bits set, "ab" becomes "(?ix)ab(?-ix)".
    return L"(?" + letters + L")" + pattern + L"(?-" + letters + L")";
}

bool isDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Back-references count groups from the start of the whole composite: each \n becomes
// \(n + base). The whole decimal number is read, so \12 is group 12 of the partial.
// False when nothing was renumbered.
bool renumberBackReferences(const std::wstring& text, int base, std::wstring& out) {
    // Most partials have none: they are not copied unit by unit.
    bool any = false;
    // Stepping two units on skips an escaped backslash as a pair, so the 1 in `\\1` is not taken
    // for a reference.
    for (size_t at = text.find(L'\\'); at != std::wstring::npos && !any; at = text.find(L'\\', at + 2))
        any = at + 1 < text.size() && text[at + 1] >= L'1' && text[at + 1] <= L'9';
    if (!any)
        return false;
    out.clear();
    out.reserve(text.size() + 8);
    bool changed = false;
    size_t i = 0;
    while (i < text.size()) {
        wchar_t c = text[i++];
        out += c;
        if (c != L'\\' || i >= text.size())
            continue;
        wchar_t next = text[i];
        // Other escapes are copied whole, for otherwise the second backslash of `\\` would be read
        // as the start of a new escape.
        if (next < L'1' || next > L'9') {
            out += next;
            ++i;
            continue;
        }
        long long n = 0;
        // The bound on n keeps a long run of digits from overflowing it.
        while (i < text.size() && isDigit(text[i]) && n < 100000000)
            n = n * 10 + (text[i++] - L'0');
        // With base 4, \1 becomes \5: group 4 is the one build wraps around the partial, and the
        // partial's own groups follow it.
        out += std::to_wstring(n + base);
        changed = true;
    }
    return changed;
}

} // namespace

// Returns the partial's group number, or 0 with nothing stored when it does not compile. The test
// runs before renumbering, while back-references still count from the partial's own start.
int RegExComposite::push(uint32_t optionBits, const std::wstring& pattern, void* payload) {
    std::wstring text = wrapInOptions(optionBits, pattern);
    RegExPtr check = RegEx::create(text, zem::REGEX_CAPTURE_GROUP, 0);
    if (!check->isCompiled()) {
        zem::RegExError error;
        check->getError(error);
        zem::logMessage(zem::LOG_INFO, zem::LOG_UNKNOWN_SOURCE,
                        L"RegExComposite::push: Error compiling partial RE: `%s`", error.message.c_str());
        return 0;
    }
    return pushCompiled(optionBits, pattern, check->captureCount(), payload);
}

// The pattern is not checked here: captureCount must equal its number of groups, or the group
// numbers of later partials will be off.
int RegExComposite::pushCompiled(uint32_t optionBits, const std::wstring& pattern, int captureCount, void* payload) {
    std::wstring text = wrapInOptions(optionBits, pattern);
    std::wstring renumbered;
    if (renumberBackReferences(text, m_nextGroup, renumbered))
        text.swap(renumbered);

    int group = m_nextGroup;
    // The 2 is for the parentheses that build adds; the `|` separators are counted there.
    m_totalLength += text.size() + 2;
    m_partials.push_back(std::move(text));
    m_payloads[group] = payload;
    // One for the wrapping group plus the partial's own: with 2 captures, a partial at group 4
    // puts the next at 7.
    m_nextGroup += captureCount + 1;
    m_composite.reset();
    return group;
}

// The text is put together on each call, even when the compiled composite is reused, because
// outText needs it. Returns null when the text does not compile.
RegExPtr RegExComposite::build(std::wstring* outText) {
    std::wstring local;
    std::wstring& text = outText ? *outText : local;
    text.clear();
    if (!m_partials.empty())
        text.reserve(m_partials.size() + m_totalLength - 1);
    for (size_t i = 0; i < m_partials.size(); ++i) {
        if (i > 0)
            text += L'|';
        text += L'(';
        text += m_partials[i];
        text += L')';
    }
    if (m_composite)
        return m_composite;
    RegExPtr compiled = RegEx::create(text, zem::REGEX_CAPTURE_GROUP, 0);
    if (compiled->isCompiled())
        m_composite = compiled;
    return m_composite;
}

MatchResultsRegEx* RegExComposite::match(MatchResultsRegEx* results, const wchar_t* text, int length, int at) const {
    // Not built yet counts as no match: the caller gets its own results cleared, or a new object
    // that it then owns.
    if (!m_composite) {
        if (!results)
            return zem::createMatchResultsRegEx().release();
        results->clear();
        return results;
    }
    return RegEx::match(results, m_composite.get(), text, text + length, text + at);
}

void* RegExComposite::payloadForGroup(int group) const {
    auto it = m_payloads.find(group);
    return it == m_payloads.end() ? nullptr : it->second;
}

} // namespace corvel
