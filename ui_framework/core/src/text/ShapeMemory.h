// Items shaped and placed before, by their text and analysis, kept with the font that shaped
// them. A line of JSON or code is a few short items over and over (quotes, keys, digits,
// punctuation), and the platform takes microseconds to shape and place each: a view of
// wrapped rows laid out again was a thousand and more such calls. Shaping and placing depend
// on the font, the analysis and the text alone, so an item found here is what they would
// give again.
#pragma once
#include <windows.h>
#include <usp10.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace corvel {

class ShapeMemory {
public:
    // Longer items recur less and would fill the memory faster.
    static constexpr int MOST_UNITS = 24;
    // Past this many the memory starts again empty.
    static constexpr size_t MOST_SHAPES = 4096;

    struct Shape {
        SCRIPT_ANALYSIS analysis{}; // as shaping left it
        std::vector<WORD> clusters; // one a unit
        std::vector<WORD> glyphs;
        std::vector<SCRIPT_VISATTR> visattrs;
        std::vector<int> advances;
        std::vector<GOFFSET> offsets;
    };

    // asked: the analysis shaping was asked with. Null when not kept.
    const Shape* find(const SCRIPT_ANALYSIS& asked, const wchar_t* text, int count);
    void keep(const SCRIPT_ANALYSIS& asked, const wchar_t* text, int count, Shape shape);

private:
    const std::wstring& keyFor(const SCRIPT_ANALYSIS& asked, const wchar_t* text, int count);

    std::unordered_map<std::wstring, Shape> m_shapes;
    std::wstring m_key; // reused: a key is made at every item laid out
};

} // namespace corvel
