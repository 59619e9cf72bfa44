/*
 * Finds a literal string in a document range, forward or backward, and hands back at most one
 * match per call. The constructor folds the pattern once when case is ignored, and text units are
 * folded as they are read. Forward searches go through the scanner when there is one and fast
 * scanning is on; the rest slide a window using shift tables built on first use for each
 * direction. Both paths refill the same result object, so a match must be copied before the next
 * search.
 */
#include "corvel/document/FinderBoyerMoore.h"

#include "LiteralScanner.h"
#include "WholeWord.h"
#include "corvel/document/Document.h"
#include "corvel/document/GappedStringIterator.h"
#include "corvel/document/UnitCase.h"

#include <algorithm>
#include <vector>

namespace corvel {

namespace {

typedef GappedStringIterator<Document> TextIterator;

} // namespace

// Units sharing a low byte share an entry, and the highest index wins, so a collision can only
// shorten a shift. An absent unit reads as 0, like one at index 0, which also errs on the short
// side.
void buildBadCharTable(const std::wstring& pattern, int32_t table[256]) {
    std::fill(table, table + 256, 0);
    for (size_t i = 0; i < pattern.size(); ++i)
        table[pattern[i] & 0xFF] = static_cast<int32_t>(i);
}

// The strong good-suffix rule with the usual border preprocessing, stored one place
// down so that entry k answers a mismatch at pattern index k.
std::vector<int32_t> buildGoodSuffixTable(const std::wstring& p) {
    const int32_t m = static_cast<int32_t>(p.size());
    std::vector<int32_t> f(m + 1, 0), s(m + 1, 0);
    int32_t i = m, j = m + 1;
    f[i] = j;
    while (i > 0) {
        while (j <= m && p[i - 1] != p[j - 1]) {
            if (s[j] == 0)
                s[j] = j - i;
            j = f[j];
        }
        --i;
        --j;
        f[i] = j;
    }
    // Entries still 0 have no inner reoccurrence of the suffix and take the shift to the widest
    // border that still fits. For "abab" the entries for indexes 0 to 3 become 2, 2, 4, 1.
    j = f[0];
    for (int32_t k = 0; k <= m; ++k) {
        if (k > 0)
            s[k - 1] = s[k] != 0 ? s[k] : j;
        if (k == j)
            j = f[j];
    }
    return s;
}

FinderBoyerMoore::FinderBoyerMoore(const std::wstring& pattern, bool ignoreCase, bool wholeWord)
    : m_pattern(pattern), m_last(static_cast<int32_t>(pattern.size()) - 1), m_ignoreCase(ignoreCase),
      m_wholeWord(wholeWord) {
    if (ignoreCase) {
        m_fold = upperCaseTable();
        for (wchar_t& unit : m_pattern)
            unit = m_fold[unit];
    }
    m_scanner = LiteralScanner::create(m_pattern, m_fold);
}

FinderBoyerMoore::~FinderBoyerMoore() = default;

const FinderBoyerMoore::Tables& FinderBoyerMoore::tables(bool backward) {
    std::unique_ptr<Tables>& slot = backward ? m_backward : m_forward;
    if (!slot) {
        std::wstring pattern = m_pattern;
        if (backward)
            std::reverse(pattern.begin(), pattern.end());
        slot.reset(new Tables);
        buildBadCharTable(pattern, slot->badChar);
        slot->goodSuffix = buildGoodSuffixTable(pattern);
    }
    return *slot;
}

bool FinderBoyerMoore::isWholeWord(const Document& document, int32_t start) const {
    return boundsWholeWord(document, start, start + m_last + 1);
}

const zem::MatchResults& FinderBoyerMoore::find(const Document& document, int32_t lower, int32_t upper, bool backward) {
    m_results.clear();
    if (lower >= upper || m_pattern.empty())
        return m_results;
    if (!backward && m_scanner && m_fastScan)
        return scanForward(document, lower, upper);
    const Tables& t = tables(backward);
    const wchar_t* p = backward ? nullptr : m_pattern.c_str();
    const TextIterator text(&document, 0);
    const int32_t length = m_last + 1;
    // x is the window's distance from the search origin: lower forward, upper backward
    // (where the text and the pattern are both read reversed).
    const int32_t room = upper - lower;
    const wchar_t* fold = m_fold;
    int32_t x = 0;
    while (x + m_last < room) {
        int32_t n = m_last;
        wchar_t u = 0;
        for (; n >= 0; --n) {
            u = backward ? text[upper - 1 - x - n] : text[lower + x + n];
            if (fold)
                u = fold[u];
            wchar_t expected = p ? p[n] : m_pattern[m_last - n];
            if (u != expected)
                break;
        }
        if (n >= 0) {
            // The bad-character shift can be zero or negative when the unit's last place is at or
            // right of n; the good-suffix entry is at least 1, so the window still advances.
            x += std::max(t.goodSuffix[n], n - t.badChar[u & 0xFF]);
            continue;
        }
        // Backward, with upper 10, x 2 and length 3, the window covers 5 to 7 and start is 5.
        int32_t start = backward ? upper - x - length : lower + x;
        if (!m_wholeWord || isWholeWord(document, start)) {
            m_results.add(start, start + length);
            return m_results;
        }
        // One unit only, since an overlapping occurrence may still stand as a whole word.
        ++x;
    }
    return m_results;
}

const zem::MatchResults& FinderBoyerMoore::scanForward(const Document& document, int32_t lower, int32_t upper) {
    const GapBuffer::Sides sides = document.getTextSides();
    const TextIterator text(&document, 0);
    const int32_t lastStart = upper - (m_last + 1);
    for (int32_t at = lower; at <= lastStart;) {
        int32_t candidate = m_scanner->next(sides, at, lastStart);
        if (candidate < 0)
            break;
        // The first and last units are left to the scanner, so only those between are compared.
        // Patterns of one or two units skip the loop, hence the test for n <= 0 below.
        int32_t n = m_last - 1;
        for (; n > 0; --n) {
            wchar_t u = text[candidate + n];
            if ((m_fold ? m_fold[u] : u) != m_pattern[n])
                break;
        }
        if (n <= 0 && (!m_wholeWord || isWholeWord(document, candidate))) {
            m_results.add(candidate, candidate + m_last + 1);
            break;
        }
        at = candidate + 1;
    }
    return m_results;
}

} // namespace corvel
