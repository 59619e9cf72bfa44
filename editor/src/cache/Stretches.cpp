#include "Stretches.h"

#include "Brackets.h"
#include "RowBreaks.h"
#include "corvel/editor/LineTextSource.h"
#include "corvel/editor/LongLineIndex.h"
#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"

#include <algorithm>

#include <windows.h>

namespace corvel {
namespace stretches {

namespace {

bool isStrongLetter(wchar_t c) {
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))
        return true;
    const rowbreaks::Kind kind = rowbreaks::kindOf(c);
    return kind == rowbreaks::IDEOGRAPH || kind == rowbreaks::KANA || kind == rowbreaks::HANGUL;
}

// What is read back first to find a cut.
constexpr int32_t FIRST_READ = 32;

bool isExplicitDirection(wchar_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A unit that is drawn alone, as wide as it is by itself, and is no right-to-left letter.
// Surrogates are not taken for such: a pair may be laid out as more than one item.
bool isPlain(wchar_t c) {
    return c == L'\t' || (CharWidths::hasOwnWidth(c) && !rowbreaks::isHighSurrogate(c) && !rowbreaks::isLowSurrogate(c));
}

// Whether a character starts at `at` (not past `end`) that a stretch may start with after a
// tab: not a blank, which is laid out apart after a tab, nor a control, nor anything that
// belongs to the character before it (a mark, a joiner, a selector, a lone half of a pair).
bool afterTab(const wchar_t* at, const wchar_t* end) {
    const wchar_t c = *at;
    if (rowbreaks::isHighSurrogate(c))
        return at + 1 < end && rowbreaks::isLowSurrogate(at[1]);
    if (c == L' ')
        return false;
    if (CharWidths::hasOwnWidth(c))
        return true;
    if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || rowbreaks::isLowSurrogate(c) || (c >= 0x200B && c <= 0x200F) ||
        (c >= 0xFE00 && c <= 0xFE0F) || c == 0x3000)
        return false;
    WORD kind = 0;
    WORD marks = 0;
    if (!GetStringTypeW(CT_CTYPE1, &c, 1, &kind) || !GetStringTypeW(CT_CTYPE3, &c, 1, &marks))
        return false;
    return !(kind & (C1_SPACE | C1_CNTRL)) && !(marks & (C3_NONSPACING | C3_DIACRITIC | C3_VOWELMARK));
}

bool isHebrewLetter(wchar_t c) {
    return c >= 0x05D0 && c <= 0x05EA;
}

// An Arabic letter, no mark nor the elongation: it may start a piece of a word.
bool isArabicLetter(wchar_t c) {
    return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A);
}

// An Arabic letter that joins nothing after it (alef, dal, thal, reh, zain, waw, teh marbuta,
// hamza and their forms with a hamza or madda): the letter after it takes the form that
// starts a word whatever stands before.
bool endsJoining(wchar_t c) {
    return (c >= 0x0621 && c <= 0x0625) || c == 0x0627 || c == 0x0629 || (c >= 0x062F && c <= 0x0632) || c == 0x0648;
}

bool isRightToLeftLetter(wchar_t c) {
    return isHebrewLetter(c) || isArabicLetter(c);
}

// Two right-to-left letters that nothing joins across: both strong, so the bidirectional
// levels on either side follow from the letters on that side, and shaped apart each keeps the
// form the whole word gives it. Prose in Arabic or Hebrew has no pair of Latin letters or
// ideographs for a stretch to end at: a megabyte of it wrapped was laid out whole at every
// key, seconds a key.
bool isRightToLeftPair(wchar_t before, wchar_t after) {
    return (isHebrewLetter(before) || endsJoining(before)) && isRightToLeftLetter(after);
}

// How far from a pair of right-to-left letters an ASCII letter makes it no cut.
constexpr size_t PROSE_REACH = 16;

// A pair of right-to-left letters in prose: no ASCII letter within reach either side (known
// from the units read), so a word of Arabic among Latin text or JSON keeps the stretch it had
// from the pairs of Latin letters around it.
bool isProsePair(const wchar_t* units, size_t at, size_t count) {
    if (!isRightToLeftPair(units[at - 1], units[at]) || at < PROSE_REACH || at + PROSE_REACH > count)
        return false;
    for (size_t i = at - PROSE_REACH; i < at + PROSE_REACH; ++i) {
        const wchar_t c = units[i];
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))
            return false;
    }
    return true;
}

// Whether units[at - 1] and units[at] are the strong letters a cut lies between, however a
// layout from there levels what follows (0 < at < count).
bool isLetterPair(const wchar_t* units, size_t at, size_t count) {
    return (isStrongLetter(units[at - 1]) && isStrongLetter(units[at])) || isProsePair(units, at, count);
}

// The runs of characters the system's itemizer, as Wine has it, keeps in one item: Latin
// letters with the general punctuation and symbols (a dash, an ellipsis, quotation marks, the
// euro sign, arrows), Greek letters, Cyrillic ones, digits. Ideographs, kana and Hangul are
// items apart that no mark misleads; any other character is taken for a run of its own kind,
// which may be longer than the itemizer's, never shorter.
enum class ItemRun { LATIN, GREEK, CYRILLIC, DIGIT, APART, OTHER };

ItemRun itemRunOf(wchar_t c) {
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0x36F && c != 0xD7 && c != 0xF7) ||
        (c >= 0x1D00 && c <= 0x1EFF) || (c >= 0x2000 && c <= 0x2BFF && !(c >= 0x200B && c <= 0x200F)) ||
        (c >= 0x2C60 && c <= 0x2C7F) || (c >= 0xA700 && c <= 0xA7FF) || (c >= 0xFB00 && c <= 0xFB06))
        return ItemRun::LATIN;
    if ((c >= 0x0370 && c <= 0x03FF) || (c >= 0x1F00 && c <= 0x1FFF))
        return ItemRun::GREEK;
    if ((c >= 0x0400 && c <= 0x052F) || (c >= 0x2DE0 && c <= 0x2DFF) || (c >= 0xA640 && c <= 0xA69F))
        return ItemRun::CYRILLIC;
    if (c >= L'0' && c <= L'9')
        return ItemRun::DIGIT;
    const rowbreaks::Kind kind = rowbreaks::kindOf(c);
    if (c < 0x80 || isRightToLeft(c) || kind == rowbreaks::IDEOGRAPH || kind == rowbreaks::KANA ||
        kind == rowbreaks::HANGUL)
        return ItemRun::APART;
    return ItemRun::OTHER;
}

// The ASCII and Latin-1 punctuation and symbols the itemizer, as Wine has it, keeps in one
// item with each other (a quotation mark and a colon, a bracket and a multiplication sign),
// which a mark after them joins: not the other ASCII ones (a comma and a colon are two items).
bool isItemPunctuation(wchar_t c) {
    switch (c) {
    case L'!':
    case L'"':
    case L'%':
    case L'(':
    case L')':
    case L'*':
    case L'+':
    case L'-':
    case L'.':
    case L'/':
    case L':':
    case L'=':
    case L'[':
    case L']':
        return true;
    default:
        return (c >= 0xA1 && c <= 0xBF && c != 0xAD && c != 0xB2 && c != 0xB3 && c != 0xB9) || c == 0xD7 || c == 0xF7 ||
               c == 0x2044 || c == 0x2212;
    }
}

// Whether a layout that starts at `at` may level its right-to-left text otherwise than the
// whole line does. The system's itemizer, as Wine has it, gives every right-to-left word of a
// layout whose first item holds a combining mark (an "e" and an acute; a lone acute; a euro
// sign, an "e" and an acute; a comma and an acute), and the digits and punctuation beside
// those words, the level of left-to-right text, however far along they stand: laid out from
// there, a Hebrew word is ordered left to right, an Arabic one is shaped and measured
// otherwise (a letter 8 pixels wider in a proportional fallback face) and rows end elsewhere.
// Further along a line the same mark changes nothing. The first item is the first character
// with the marks after it, or the run of its kind it starts (`itemRunOf`, or of
// `isItemPunctuation`). Where the units read (to `end`, the line's end or not) end inside
// it, it may.
bool misleveledFrom(const wchar_t* at, const wchar_t* end, bool lineEnds) {
    if (at == end)
        return false;
    if (isCombiningMark(*at))
        return true;
    const ItemRun run = itemRunOf(*at);
    const bool punctuation = isItemPunctuation(*at);
    for (const wchar_t* p = at + 1;; ++p) {
        if (p == end)
            return !lineEnds;
        if (isCombiningMark(*p))
            return true;
        const bool sameRun = run != ItemRun::APART && itemRunOf(*p) == run;
        if (!sameRun && !(punctuation && isItemPunctuation(*p)))
            return false;
    }
}

} // namespace

bool isCut(const wchar_t* units, size_t at, size_t count, bool lineEnds) {
    return isLetterPair(units, at, count) && !misleveledFrom(units + at, units + count, lineEnds);
}

bool isCombiningMark(wchar_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

bool isRightToLeft(wchar_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           c == 0x200F;
}

bool holdsRightToLeft(const std::wstring& text) {
    return std::any_of(text.begin(), text.end(), isRightToLeft);
}

namespace {

// betweenLetters with cuts at every pair of letters, or (`leveled`) only where a layout from
// the cut levels what follows as the whole line does.
bool stretchAround(LineTextSource& source, int32_t line, int32_t length, int32_t at, bool leveled, std::wstring& text,
                   int32_t& from, int32_t& start, int32_t& end, bool& tab, bool& rightToLeft) {
    auto cutAt = [&](int32_t p, bool lineEnds) {
        const size_t unit = static_cast<size_t>(p - from);
        return leveled ? isCut(text.data(), unit, text.size(), lineEnds) : isLetterPair(text.data(), unit, text.size());
    };
    // Cuts lie a few units away in most text: a little is read first, and the whole reach
    // only where no cut lies in it on a side (reading 2,048 units for each stretch was a
    // third of opening a megabyte of JSON with a shaped word in every object).
    for (int32_t reach = FIRST_READ;; reach = REACH) {
        from = std::max(0, at - reach);
        const int32_t to = std::min(length, at + reach + 1);
        source.readText(line, from, to - from, text);
        const int32_t held = from + static_cast<int32_t>(text.size());
        if (at >= held)
            return false;
        const bool lineEnds = held == length;
        start = -1;
        for (int32_t p = at; p > from; --p) {
            if (cutAt(p, lineEnds)) {
                start = p;
                break;
            }
        }
        if (start < 0 && from == 0)
            start = 0;
        end = -1;
        for (int32_t q = at + 1; q < held; ++q) {
            if (cutAt(q, lineEnds)) {
                end = q;
                break;
            }
        }
        if (end < 0 && held == length)
            end = length;
        if (start < 0 || end < 0) {
            if (reach == REACH)
                return false;
            continue;
        }
        tab = false;
        rightToLeft = false;
        for (int32_t i = start; i < end; ++i) {
            const wchar_t c = text[i - from];
            if (isExplicitDirection(c))
                return false;
            tab = tab || c == L'\t';
            rightToLeft = rightToLeft || isRightToLeft(c);
        }
        return true;
    }
}

// The stretch around the unit `at` from a pair of letters to a pair of letters (or the line's
// ends), in `text` read from `from`, and whether it holds a tab or right-to-left text; false
// where no such pair lies within reach, or where it holds an explicit bidirectional
// embedding, override or isolate. A stretch that holds no right-to-left text starts at any
// pair of letters: what a layout from a word with a combining mark after it levels wrongly is
// right-to-left text alone, and such stretches ended a few units further back, half as much
// again to lay out when a megabyte of JSON with an accent in every third object was opened.
bool betweenLetters(LineTextSource& source, int32_t line, int32_t length, int32_t at, std::wstring& text, int32_t& from,
                    int32_t& start, int32_t& end, bool& tab, bool& rightToLeft) {
    if (!stretchAround(source, line, length, at, false, text, from, start, end, tab, rightToLeft))
        return false;
    if (!rightToLeft)
        return true;
    // Where a layout from either pair of letters found levels what follows as the whole line
    // does (most often), looking for cuts finds them again: no pair lies nearer. In prose
    // every word is a stretch, and the second look read the text again for each.
    const bool lineEnds = from + static_cast<int32_t>(text.size()) == length;
    auto leveled = [&](int32_t p) {
        return p == 0 || p == length || !misleveledFrom(text.data() + (p - from), text.data() + text.size(), lineEnds);
    };
    if (leveled(start) && leveled(end))
        return true;
    return stretchAround(source, line, length, at, true, text, from, start, end, tab, rightToLeft);
}

// Whether a character past ASCII is strong left-to-right text (an accented Latin letter, a
// Greek or Cyrillic one): a tab between such a letter and right-to-left text was taken for one
// between right-to-left text on both sides, and the line laid out whole.
bool isLeftToRight(wchar_t c) {
    WORD type = 0;
    return c >= 0x80 && GetStringTypeW(CT_CTYPE2, &c, 1, &type) && type == C2_LEFTTORIGHT;
}

// Whether the tab at `tab` in the stretch [start, end) of `text` (read from `from`) cuts it:
// no cluster, shaping or joining goes across a tab, and its width follows from where it
// stands, but a neutral beside it (punctuation, a blank) takes its bidirectional level from
// the strong text on both sides of it. Laid out apart, the neutrals on either side take the
// level of left-to-right text: the whole line gives them that unless the text on both sides
// is right-to-left (a digit counted so), which is looked for back to the first letter and on
// to the next (the stretch ends in letters). Nor does it cut where a layout from after it
// would level the right-to-left text otherwise than the whole line does (`lineEnds`: the
// units read end the line).
bool tabCuts(const std::wstring& text, int32_t from, int32_t start, int32_t end, int32_t tab, bool rightToLeft,
             bool lineEnds) {
    if (!rightToLeft)
        return true;
    if (misleveledFrom(text.data() + (tab + 1 - from), text.data() + text.size(), lineEnds))
        return false;
    auto leftToRight = [&](int32_t at, int32_t step, int32_t stop) {
        for (; at != stop; at += step) {
            const wchar_t c = text[at - from];
            if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || isStrongLetter(c) || isLeftToRight(c))
                return true;
            const bool neutral = c == L'\t' || (c >= 0x20 && c <= 0x7E && !(c >= L'0' && c <= L'9'));
            if (!neutral)
                return false;
        }
        return true;
    };
    return leftToRight(tab - 1, -1, start - 1) || leftToRight(tab + 1, 1, end);
}

} // namespace

bool find(LineTextSource& source, int32_t line, int32_t length, int32_t at, std::wstring& text, int32_t& start,
          int32_t& end) {
    int32_t from = 0;
    bool tab = false;
    bool rightToLeft = false;
    if (!betweenLetters(source, line, length, at, text, from, start, end, tab, rightToLeft))
        return false;
    if (!tab)
        return true;
    const bool lineEnds = from + static_cast<int32_t>(text.size()) == length;
    // Its tabs cut it too, where they do.
    if (text[at - from] == L'\t')
        return false;
    const int32_t outer = start;
    for (int32_t p = at; p > outer; --p) {
        if (text[p - 1 - from] == L'\t') {
            if (!afterTab(text.data() + (p - from), text.data() + text.size()) ||
                !tabCuts(text, from, outer, end, p - 1, rightToLeft, lineEnds))
                return false;
            start = p;
            break;
        }
    }
    for (int32_t q = at + 1; q < end; ++q) {
        if (text[q - from] == L'\t') {
            if (!tabCuts(text, from, outer, end, q, rightToLeft, lineEnds))
                return false;
            end = q;
            break;
        }
    }
    return true;
}

bool isTabCut(LineTextSource& source, int32_t line, int32_t length, int32_t at, std::wstring& text) {
    if (at <= 0 || at >= length)
        return false;
    int32_t from = 0, start = 0, end = 0;
    bool tab = false;
    bool rightToLeft = false;
    if (!betweenLetters(source, line, length, at, text, from, start, end, tab, rightToLeft) || at <= start)
        return false;
    const bool lineEnds = from + static_cast<int32_t>(text.size()) == length;
    const wchar_t before = text[at - 1 - from];
    const wchar_t after = text[at - from];
    if (after == L'\t')
        return tabCuts(text, from, start, end, at, rightToLeft, lineEnds);
    return before == L'\t' && afterTab(text.data() + (at - from), text.data() + text.size()) &&
           tabCuts(text, from, start, end, at - 1, rightToLeft, lineEnds);
}

void layOut(LineTextSource& source, int32_t line, afUnicodeContext& context, afUnicode& layout, Stretch& stretch,
            StretchCache* cache) {
    layout.reset();
    source.readRange(line, stretch.start, stretch.end - stretch.start, layout);
    const int count = static_cast<int>(layout.text().size());
    layout.setLogicalLength(count);
    if (layout.cells().size() < static_cast<size_t>(count))
        layout.cells().resize(count);
    if (cache && cache->find(layout, context, stretch))
        return;
    // One row: a row start at the end cuts nothing.
    layout.givenRowStarts().assign(1, count);
    layout.process(context);
    stretch.widths.assign(static_cast<size_t>(count), 0);
    stretch.attributes.assign(static_cast<size_t>(count), 0);
    for (size_t k = 0; k < layout.items().size(); ++k) {
        const afUnicodeItem& item = layout.items()[k];
        const int* widths = layout.getLogicalWidths(k);
        std::copy(widths, widths + item.charCount, stretch.widths.begin() + item.firstChar);
    }
    for (int i = 0; i < count; ++i)
        stretch.attributes[static_cast<size_t>(i)] = layout.attributes(i);
    stretch.width = layout.lineWidth();
    if (cache)
        cache->keep(layout, stretch);
}

bool isClear(LineTextSource& source, int32_t line, int32_t length, int32_t at, std::wstring& text) {
    if (at <= 0 || at >= length)
        return true;
    // A cut lies a few units back in most text: a little is read first, and more when not;
    // as far on, where the word that starts there ends.
    for (int32_t reach = FIRST_READ;; reach = REACH) {
        const int32_t from = std::max(0, at - reach);
        const int32_t to = std::min(length, at + reach + 1);
        source.readText(line, from, to - from, text);
        if (static_cast<int32_t>(text.size()) != to - from)
            return false;
        const bool lineEnds = to == length;
        if (misleveledFrom(text.data() + (at - from), text.data() + text.size(), lineEnds)) {
            if (reach == REACH)
                return false;
            continue;
        }
        // Right-to-left prose wraps at its blanks: a row that starts with a right-to-left
        // letter after a blank after one levels and shapes as the whole line does.
        if (at - from >= 2 && text[at - 1 - from] == L' ' && isRightToLeftLetter(text[at - 2 - from]) &&
            isRightToLeftLetter(text[at - from]))
            return true;
        // Back from the place to a cut, over plain units only: a unit that is not plain
        // before any cut makes a stretch that reaches past the place. Nor an opening bracket:
        // the bracket closed after the place takes its level from the pair, which a layout
        // from the place does not hold (a Hebrew word in brackets at a row's start was
        // ordered otherwise for clicks than for the caret).
        for (int32_t p = at; p > from; --p) {
            if (isCut(text.data(), static_cast<size_t>(p - from), text.size(), lineEnds))
                return true;
            const wchar_t before = text[p - 1 - from];
            if (!isPlain(before) || brackets::kindOf(before) > 0)
                return false;
        }
        if (from == 0)
            return true;
        if (reach == REACH)
            return false;
    }
}

} // namespace stretches

void StretchCache::key(const afUnicode& read, afUnicodeContext& context) {
    const std::wstring& text = read.text();
    const std::vector<afUnicodeStyleCell>& cells = read.cells();
    m_faces.resize(text.size());
    m_text = text;
    uint64_t hash = 14695981039346656037ULL;
    uint16_t lastStyle = 0;
    uint8_t face = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint16_t style = i < cells.size() ? cells[i].styleId : 0;
        if (i == 0 || style != lastStyle) {
            lastStyle = style;
            face = static_cast<uint8_t>(CharWidths::faceOf(style, context));
        }
        m_faces[i] = face;
        if (m_widths && text[i] >= L'0' && text[i] <= L'9' && i + 1 < text.size() &&
            CharWidths::hasOwnWidth(text[i + 1]) && m_widths->digitsAlike(style, context))
            m_text[i] = L'0';
        hash = (hash ^ static_cast<uint64_t>(m_text[i]) ^ (static_cast<uint64_t>(face) << 16)) * 1099511628211ULL;
    }
    m_hash = hash;
}

bool StretchCache::find(const afUnicode& read, afUnicodeContext& context, Stretch& stretch) {
    key(read, context);
    const auto found = m_slots.find(m_hash);
    if (found == m_slots.end())
        return false;
    Entry& entry = m_entries[found->second];
    if (entry.text != m_text || entry.faces != m_faces)
        return false;
    entry.found = true;
    stretch.widths = entry.widths;
    stretch.attributes = entry.attributes;
    stretch.width = entry.width;
    return true;
}

// After find, which made the key, missed.
void StretchCache::keep(const afUnicode& read, const Stretch& stretch) {
    if (read.text().size() > LONGEST)
        return;
    // One entry a hash: another text of the same hash takes its place.
    const auto found = m_slots.find(m_hash);
    Entry* slot = nullptr;
    if (found != m_slots.end()) {
        slot = &m_entries[found->second];
    } else if (m_entries.size() < CAPACITY) {
        m_slots[m_hash] = m_entries.size();
        m_entries.emplace_back();
        slot = &m_entries.back();
    } else {
        while (m_entries[m_hand].found) {
            m_entries[m_hand].found = false;
            m_hand = (m_hand + 1) % m_entries.size();
        }
        slot = &m_entries[m_hand];
        m_slots.erase(slot->hash);
        m_slots[m_hash] = m_hand;
        m_hand = (m_hand + 1) % m_entries.size();
    }
    slot->hash = m_hash;
    slot->text = m_text;
    slot->faces = m_faces;
    slot->widths = stretch.widths;
    slot->attributes = stretch.attributes;
    slot->width = stretch.width;
    slot->found = false;
}

} // namespace corvel
