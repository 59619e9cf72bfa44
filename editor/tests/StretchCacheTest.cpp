#include "../src/cache/Stretches.h"

#include "corvel/editor/LongLineIndex.h"
#include "corvel/ui/afUnicode.h"
#include "support/EditorText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using corvel::Stretch;
using corvel::StretchCache;

// A stretch's text read with its styles, as the cache is given it, and widths that tell one
// stretch from another.
class StretchCacheTest : public edtest::CacheFixture {
protected:
    corvel::afUnicode& read(const std::wstring& text, uint16_t style = 0) {
        m_read.reset();
        m_read.text() = text;
        corvel::afUnicodeStyleCell cell;
        cell.styleId = style;
        m_read.cells().assign(text.size(), cell);
        return m_read;
    }
    static std::wstring textOf(int n) { return L"a" + std::to_wstring(n) + L"\x0645\x0631b"; }
    static Stretch made(int n) {
        Stretch stretch;
        stretch.widths.assign(textOf(n).size(), n);
        stretch.attributes.assign(textOf(n).size(), 0);
        stretch.width = n * static_cast<int>(textOf(n).size());
        return stretch;
    }
    // Kept as a layout does: after a miss, which makes the key.
    void keep(StretchCache& cache, int n) {
        Stretch stretch;
        ASSERT_FALSE(cache.find(read(textOf(n)), *context, stretch)) << n;
        cache.keep(m_read, made(n));
    }

    corvel::afUnicode m_read;
};

// Far more stretches than it holds go through it: each one found has its own widths, a
// stretch found since the last went in stays while the others are pushed out in turn, and
// the last ones are there.
TEST_F(StretchCacheTest, KeepsWhatIsFoundAndGivesEachItsOwnWidths) {
    StretchCache cache;
    keep(cache, 0);
    for (int n = 1; n <= 6000; ++n) {
        keep(cache, n);
        if (n % 100 == 0) {
            Stretch stretch;
            ASSERT_TRUE(cache.find(read(textOf(0)), *context, stretch)) << "after " << n;
            EXPECT_EQ(made(0).widths, stretch.widths);
        }
    }
    int found = 0;
    for (int n = 1; n <= 6000; ++n) {
        Stretch stretch;
        if (!cache.find(read(textOf(n)), *context, stretch))
            continue;
        ++found;
        ASSERT_EQ(made(n).widths, stretch.widths) << n;
        ASSERT_EQ(made(n).width, stretch.width) << n;
    }
    EXPECT_LT(found, 6000) << "nothing was pushed out";
    for (int n = 5900; n <= 6000; ++n) {
        Stretch stretch;
        EXPECT_TRUE(cache.find(read(textOf(n)), *context, stretch)) << n;
    }
}

// The same text in another face is another stretch; one longer than a few rows is not kept.
TEST_F(StretchCacheTest, FindsOnlyTheSameTextInTheSameFacesAndKeepsNoLongStretch) {
    styles.styles[1] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 1}; // bold
    StretchCache cache;
    keep(cache, 7);
    Stretch stretch;
    EXPECT_TRUE(cache.find(read(textOf(7)), *context, stretch));
    EXPECT_FALSE(cache.find(read(textOf(7), 1), *context, stretch));
    const std::wstring longText(1000, L'\x0645');
    Stretch longStretch;
    longStretch.widths.assign(longText.size(), 3);
    longStretch.attributes.assign(longText.size(), 0);
    ASSERT_FALSE(cache.find(read(longText), *context, stretch));
    cache.keep(m_read, longStretch);
    EXPECT_FALSE(cache.find(read(longText), *context, stretch));
}

// A number beside a word that repeats: the stretch laid out for one number is found for
// another of as many digits, with the widths and breaks the other's own layout gives; not
// where a mark or a selector joins the digit, nor for another count of digits.
TEST_F(StretchCacheTest, FindsAStretchAgainWithOtherDigitsWhereEveryDigitIsAsWide) {
    const std::wstring word = L"\x0645\x0631\x062D\x0628\x0627";
    const struct {
        const char* what;
        std::wstring kept;
        std::wstring looked;
        bool found;
    } cases[] = {
        {"an id", L"t 123 " + word + L"\"},{\"i", L"t 987 " + word + L"\"},{\"i", true},
        {"a number in the word's place", L"e\":45.5,\"" + word + L"\" v", L"e\":70.1,\"" + word + L"\" v", true},
        {"a keycap", L"t 1\x20E3 " + word, L"t 2\x20E3 " + word, false},
        {"a digit shown as an emoji", L"t 1\xFE0F " + word, L"t 2\xFE0F " + word, false},
        {"another count of digits", L"t 123 " + word + L" v", L"t 12 " + word + L" v", false},
    };
    for (const auto& c : cases) {
        corvel::CharWidths widths;
        StretchCache cache(&widths);
        corvel::afUnicode layout;
        auto layOut = [&](const std::wstring& line, StretchCache* through) {
            bind({line});
            Stretch stretch;
            stretch.end = static_cast<int32_t>(line.size());
            corvel::stretches::layOut(text, 0, *context, layout, stretch, through);
            return stretch;
        };
        layOut(c.kept, &cache);
        Stretch found;
        ASSERT_EQ(c.found, cache.find(read(c.looked), *context, found)) << c.what;
        if (!c.found)
            continue;
        const Stretch own = layOut(c.looked, nullptr);
        EXPECT_EQ(own.widths, found.widths) << c.what;
        EXPECT_EQ(own.attributes, found.attributes) << c.what;
        EXPECT_EQ(own.width, found.width) << c.what;
    }
}

} // namespace
