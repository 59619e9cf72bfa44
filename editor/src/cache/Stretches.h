// The characters of a long line whose widths are not their own (a combining mark, an emoji
// joined or modified, right-to-left or other shaped text, a control) are measured by laying
// out the stretch of the line around them, from a cut to a cut: a place where laying the line
// out in two pieces gives each piece what the whole line gives it. Such a place lies between
// two strong left-to-right letters that a monospaced face draws alone whatever stands beside
// them (ASCII letters, ideographs, kana, Hangul syllables), or at the line's ends: the
// bidirectional levels, the shaping, the clusters and the line breaking on one side of it do
// not reach the other; but a stretch with right-to-left text in it, or a window, does not
// start where the first item the system's itemizer makes holds a combining mark (a word of
// Latin letters with an acute after it), from which it levels right-to-left text wrongly. A
// tab cuts a stretch too, unless it stands between right-to-left text and what takes its
// level from it: its width follows from where it stands, which a stretch laid out alone does
// not know. A wrapped line with one Arabic word or one joined emoji in a megabyte of JSON was
// laid out whole after every key, a second a key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvel {

class CharWidths;
class LineTextSource;
class afUnicode;
class afUnicodeContext;

struct Stretch {
    int32_t start = 0;
    int32_t end = 0;
    // Each unit's logical width and break attributes (afUnicode's), as a layout of the whole
    // line gives them; the first unit's attributes are not: they follow from the letter
    // before it.
    std::vector<int> widths;
    std::vector<uint8_t> attributes;
    int width = 0; // the layout's, which may differ from the sum of its units' (a control's box)
};

// Stretches laid out lately, found again by their text and the faces it is drawn in
// wherever they stand in the line: after a key, only the stretch the key changed is laid out
// again, not those the rows wrapped again, the windows painted and the chunks a parse
// restyled read. It holds as many as the 20,000 units a parse reads of a line hold in JSON
// (with 128 a key near the line's start laid out 550 stretches again, each read in turn
// pushing out the one read next); a stretch longer than a few rows is not kept. Cleared when
// the fonts change; a style's face follows from the style when the stretch is looked up.
// Numbers change from one object to the next where the words beside them repeat (an id and a
// name): a digit matches any other in a face that draws them all as wide, unless something
// that joins it follows (a keycap's mark, a selector): the level, breaks and shaping of one
// are any other's. Going to the end of ten megabytes of JSON with a shaped word beside a
// number in each object laid out nearly every stretch anew: half a second, 80 ms now.
class StretchCache {
public:
    // `widths` tells which faces draw every digit as wide (null: digits match only themselves).
    explicit StretchCache(CharWidths* widths = nullptr) : m_widths(widths) {}
    // Fills the stretch's widths and attributes from one laid out with the same text in the
    // same faces; false when none is kept.
    bool find(const afUnicode& read, afUnicodeContext& context, Stretch& stretch);
    void keep(const afUnicode& read, const Stretch& stretch);
    void clear() {
        m_entries.clear();
        m_slots.clear();
        m_hand = 0;
    }

private:
    static constexpr size_t CAPACITY = 2048;
    static constexpr size_t LONGEST = 256; // units
    struct Entry {
        uint64_t hash = 0;
        std::wstring text;
        std::vector<uint8_t> faces;
        std::vector<int> widths;
        std::vector<uint8_t> attributes;
        int width = 0;
        bool found = false; // since the hand last passed it
    };
    // The faces of the units read last, their text with the digits that match any other as
    // '0', and the hash of both.
    void key(const afUnicode& read, afUnicodeContext& context);
    CharWidths* m_widths;
    std::vector<Entry> m_entries;
    std::unordered_map<uint64_t, size_t> m_slots; // by hash, the entry's index
    std::vector<uint8_t> m_faces;
    std::wstring m_text;
    uint64_t m_hash = 0;
    // The next entry to give way, unless found since: it goes round the entries as they are
    // given to other stretches (each miss costs a layout, no search of every entry).
    size_t m_hand = 0;
};

namespace stretches {

// How far either side of a unit a cut is looked for; past that the line is laid out whole.
constexpr int32_t REACH = 1024;

// Whether a cut lies before units[at] (0 < at < count; `lineEnds`: the units read end the
// line): between two strong letters, where a layout that starts there levels what follows as
// the whole line does. No cut where the units read end before that is known.
bool isCut(const wchar_t* units, size_t at, size_t count, bool lineEnds);

// Whether a unit is a combining mark of the blocks that mark any script's letters.
bool isCombiningMark(wchar_t c);

// Whether a unit is a right-to-left letter or mark; whether the text holds one.
bool isRightToLeft(wchar_t c);
bool holdsRightToLeft(const std::wstring& text);

// The stretch around the unit `at` (its start and end); false where no cut lies within
// reach, or where the stretch holds an explicit bidirectional embedding, override or
// isolate, whose reach no cut ends. A stretch holds no tab, whose width follows from where
// it stands: it ends at one, and starts after one unless a blank or a mark follows it (then,
// or beside right-to-left text, none is found). `text` is scratch.
bool find(LineTextSource& source, int32_t line, int32_t length, int32_t at, std::wstring& text, int32_t& start,
          int32_t& end);

// Whether a tab cuts the line at the place (before the tab, or after it): no stretch reaches
// across it.
bool isTabCut(LineTextSource& source, int32_t line, int32_t length, int32_t at, std::wstring& text);

// The stretch laid out, in no more than one row, for its widths and attributes.
// `layout` holds the stretch's units and styles after (laid out only when not found in
// `cache`, which may be null).
void layOut(LineTextSource& source, int32_t line, afUnicodeContext& context, afUnicode& layout, Stretch& stretch,
            StretchCache* cache);

// Whether a place lies inside no stretch: rows laid out from there order and shape their text
// as the whole line does. False where that is not known within reach.
bool isClear(LineTextSource& source, int32_t line, int32_t length, int32_t at, std::wstring& text);

} // namespace stretches
} // namespace corvel
