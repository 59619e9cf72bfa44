/*
 * Value trees are written as JSON or Jasmine text, read back with the matching parser, and must
 * come out equal to what went in. The tests share one check, readsBackEqual, and differ in where
 * their trees come from: a fixed list of difficult texts, hand-picked patterns and numbers, and a
 * generator with a fixed seed per format. The generator keeps its trees inside what both readers
 * accept, so a failure points to the writer or the reader rather than to the input.
 */
#include "support/JsonTestSupport.h"
#include "zem/base/Exception.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/json/JsonReader.h"
#include "zem/value/Values.h"
#include "zem/writer/ValueWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

namespace {

using zem::DictionaryValue;
using zem::ListValue;
using zem::ScalarValue;
using zem::StringValue;
using zem::Value;
typedef std::unique_ptr<Value> ValuePtr;

enum class Format { Json, Jasmine };

// Keeps failure messages readable: text over 600 characters is cut there and gets three dots, so
// 601 characters come out as 603.
std::wstring shortened(const std::wstring& text) {
    return text.size() <= 600 ? text : text.substr(0, 600) + L"...";
}

// Writes value, reads the text back and compares the trees.
::testing::AssertionResult readsBackEqual(const Value* value, Format format) {
    // Declared outside the try so that the failure message can show as much of the text as was
    // written before an exception.
    std::wstring text;
    ValuePtr back;
    try {
        if (format == Format::Json) {
            zem::formatJson(value, text);
            back = zem::parseJson(zemtest::jsonSettings(true), text);
        } else {
            zem::formatJasmine(value, text);
            back = zem::parseJasmine(text);
        }
    } catch (zem::Exception& e) {
        return ::testing::AssertionFailure() << "text: " << ::testing::PrintToString(shortened(text))
                                             << "\n threw: " << ::testing::PrintToString(e.message());
    }
    if (value->equals(back.get()))
        return ::testing::AssertionSuccess();
    // The tree read back is shown as JSON for either format, so in a Jasmine failure the two texts
    // differ in layout even where their content agrees.
    std::wstring again;
    zem::formatJson(back.get(), again);
    return ::testing::AssertionFailure() << "text: " << ::testing::PrintToString(shortened(text))
                                         << "\n read back as: " << ::testing::PrintToString(shortened(again));
}

// Texts that each once failed to survive a write and a read somewhere.
const wchar_t* const AWKWARD[] = {
    L"true",   L"false",   L"null",   L"nullable", L"true1",  L"123",        L"-1",       L"042",
    L"1.5e3",  L"-3.5E-2", L"1e",     L"12abc",    L"-",      L".",          L"-abc",     L".5",
    L"0x10",   L"a b",     L"it's",   L"''",       L"a\\'b",  L"ends\\",     L"\\",       L"\\\\'",
    L"\"",     L"/",       L"//",     L"/*",       L"*/",     L"<>",         L"\x01\x1f", L"\t\n\r\v\f\b",
    L"\u00e9", L"\u2028",  L"\xd800", L"\xdc00x",  L"\xffff", L"key: value", L"{",        L"[",
    L",",      L"a,b",     L"#",      L"Infinity", L"NaN",
};

// Draws random trees that the chosen format can carry. The format matters in two places: how deep
// a chain may go, and whether a dictionary key may be empty.
class TreeGenerator {
public:
    TreeGenerator(uint32_t seed, Format format) : m_random(seed), m_format(format) {}

    // One tree in four is a chain down to the format's depth limit; the others are bushy but
    // shallow.
    ValuePtr tree() { return container(below(4) == 0 ? maxChain() : 0); }

    // Jasmine also takes a scalar alone.
    ValuePtr scalarRoot() { return scalar(); }

private:
    // The distribution includes both ends, hence n - 1. n must be at least 1: with 0 the
    // subtraction wraps and any 32-bit number may come back, which would overrun the tables
    // indexed with it.
    uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(m_random); }

    // Wrappers around a flat container that reach the deepest level each reader takes:
    // JSON counts every value up to 100 levels (98 wrappers, the container, a scalar),
    // Jasmine counts containers up to 512.
    int maxChain() { return m_format == Format::Json ? 98 : 500; }

    // A third of the texts come from AWKWARD, the rest are 0 to 11 characters from the pool.
    // Callers pass allowEmpty as false for JSON keys, and an empty draw then becomes "k".
    std::wstring text(bool allowEmpty) {
        std::wstring out;
        if (below(3) == 0) {
            out = AWKWARD[below(sizeof(AWKWARD) / sizeof(AWKWARD[0]))];
        } else {
            static const wchar_t POOL[] = L"abcXYZ019-._ '\"\\/:,{}[]<>#*\t\n\r\x01\x7f\u00e9\u4e2d\xd83d\xde00";
            // The literal's own terminator is left out of the count, so a null character comes
            // only from the explicit append below. The two surrogates at the end are drawn
            // separately, so unpaired halves occur too.
            const size_t poolSize = sizeof(POOL) / sizeof(POOL[0]) - 1;
            size_t length = below(12);
            for (size_t i = 0; i < length; ++i)
                out += POOL[below(poolSize)];
            if (below(20) == 0)
                out += L'\0';
        }
        if (out.empty() && !allowEmpty)
            out = L"k";
        return out;
    }

    // Patterns as a literal can carry them: every slash escaped and no lone backslash at
    // the end (the reader keeps escapes as written).
    std::wstring pattern() {
        static const wchar_t* const PIECES[] = {L"a",  L"[^x]", L"\\/", L"\\\\", L"\\d+", L"(?:b|c)", L".*",
                                                L"x?", L"\\'",  L"'",   L"\"",   L"\\n",  L"\u00e9",  L" "};
        std::wstring out;
        // At least one piece, because the writer turns an empty pattern into (?:), which would not
        // read back as empty.
        size_t count = 1 + below(5);
        for (size_t i = 0; i < count; ++i)
            out += PIECES[below(sizeof(PIECES) / sizeof(PIECES[0]))];
        return out;
    }

    // Half the draws are edge values, such as negative zero, the smallest subnormal and the
    // largest finite double; the other half are random bit patterns, which spread over all
    // exponents instead of clustering in one range.
    double real() {
        static const double SPECIAL[] = {0.0,
                                         -0.0,
                                         0.1,
                                         -0.25,
                                         1e21,
                                         1e-7,
                                         123456789012.0,
                                         2147483648.0,
                                         5e-324,
                                         2.2250738585072014e-308,
                                         1.7976931348623157e308,
                                         3.0};
        if (below(2) == 0)
            return SPECIAL[below(sizeof(SPECIAL) / sizeof(SPECIAL[0]))];
        for (;;) {
            uint64_t bits = (static_cast<uint64_t>(m_random()) << 32) | m_random();
            double d;
            std::memcpy(&d, &bits, sizeof(d));
            // Infinity and NaN have all exponent bits set, about one pattern in 2048, and are
            // drawn again because the writer puts them down as words, not digits.
            if (std::isfinite(d))
                return d;
        }
    }

    // Three draws in eight (5, 6 and 7) fall to the default, so strings are the most frequent
    // kind. Their style is 0, 1 or 2; the writer throws on 3.
    ValuePtr scalar() {
        switch (below(8)) {
        case 0:
            return zem::createNullValue();
        case 1:
            return zem::createBoolValue(below(2) == 1);
        case 2: {
            static const int SPECIAL[] = {0, -1, INT_MIN, INT_MAX, 42};
            return std::make_unique<ScalarValue>(below(2) ? SPECIAL[below(5)] : static_cast<int>(m_random()));
        }
        case 3:
            return std::make_unique<ScalarValue>(real());
        case 4:
            return zem::createRegExpValue(pattern(), below(2) ? L"" : (below(2) ? L"i" : L"mx"));
        default:
            return std::make_unique<StringValue>(text(true), static_cast<int32_t>(below(3)));
        }
    }

    ValuePtr container(int wrappers) {
        if (wrappers == 0)
            return shallowContainer(3);
        // The innermost container holds scalars only. A further level here would push a full JSON
        // chain past the reader's limit of 100.
        ValuePtr inner = shallowContainer(0);
        for (int i = 0; i < wrappers; ++i)
            inner = wrap(std::move(inner));
        return inner;
    }

    // Takes over inner and returns a new list or dictionary with it as the only child, which adds
    // exactly one level.
    ValuePtr wrap(ValuePtr inner) {
        if (below(2)) {
            std::unique_ptr<ListValue> list = std::make_unique<ListValue>();
            list->append(std::move(inner));
            return list;
        }
        std::unique_ptr<DictionaryValue> dict = std::make_unique<DictionaryValue>();
        dict->set(text(m_format == Format::Jasmine), std::move(inner));
        return dict;
    }

    // Holds 0 to 5 children, so empty containers occur as well. Each nested container gets one
    // level less, and at 0 only scalars are left: a start at 3 gives at most four containers
    // inside each other.
    ValuePtr shallowContainer(int levels) {
        size_t count = below(6);
        auto child = [&]() -> ValuePtr {
            if (levels > 0 && below(3) == 0)
                return shallowContainer(levels - 1);
            return scalar();
        };
        if (below(2)) {
            std::unique_ptr<ListValue> list = std::make_unique<ListValue>();
            for (size_t i = 0; i < count; ++i)
                list->append(child());
            return list;
        }
        std::unique_ptr<DictionaryValue> dict = std::make_unique<DictionaryValue>();
        for (size_t i = 0; i < count; ++i) {
            std::wstring key = text(m_format == Format::Jasmine); // drawn before the child, in a fixed order
            dict->set(key, child());
        }
        return dict;
    }

    // The single source of all draws. One draw more or less anywhere changes every tree that
    // follows it.
    std::mt19937 m_random;
    Format m_format;
};

// Each text is tried as a key, as the value after that key and as a list element, since a bare
// word may be ended by different characters in each place.
TEST(WriterRoundTripTest, AwkwardTextsAsKeysAndValuesInEveryStyle) {
    for (Format format : {Format::Json, Format::Jasmine}) {
        for (const wchar_t* text : AWKWARD) {
            for (int32_t style = 0; style < 3; ++style) {
                DictionaryValue dict;
                dict.set(text, std::make_unique<StringValue>(text, style));
                std::unique_ptr<ListValue> list = std::make_unique<ListValue>();
                list->append(std::make_unique<StringValue>(text, style));
                dict.set(L"in list", std::move(list));
                EXPECT_TRUE(readsBackEqual(&dict, format)) << "style " << style;
            }
        }
        // AWKWARD has no empty text, so empty strings get their own tree.
        DictionaryValue empty;
        empty.set(L"s", std::make_unique<StringValue>(L"", StringValue::STYLE_SYMBOL));
        empty.set(L"q", std::make_unique<StringValue>(L"", StringValue::STYLE_SINGLE_QUOTED));
        if (format == Format::Jasmine)
            empty.set(L"", std::make_unique<ScalarValue>(1)); // the JSON reader refuses an empty key
        EXPECT_TRUE(readsBackEqual(&empty, format));
    }
}

TEST(WriterRoundTripTest, RegExpsAndRealsReadBackUnchanged) {
    ListValue list;
    for (const wchar_t* pattern : {L"a\\/b", L"\\\\", L"a\\\\\\/b", L"[^\\/]+\\/", L"it's", L"\\d+\\.\\d*"})
        list.append(zem::createRegExpValue(pattern, L"i"));
    // 3.0 must come back as a real, not as the integer 3, and 2147483648.0 lies one above INT_MAX.
    for (double d : {0.0, -0.0, 3.0, 0.5, -0.5, 1e6, 1e-7, 1e21, 2147483648.0, 5e-324, 1.7976931348623157e308})
        list.append(std::make_unique<ScalarValue>(d));
    // The digits of INT_MIN without the sign do not fit an int, so a reader has to take the sign
    // into account.
    list.append(std::make_unique<ScalarValue>(INT_MIN));
    EXPECT_TRUE(readsBackEqual(&list, Format::Json));
    EXPECT_TRUE(readsBackEqual(&list, Format::Jasmine));
}

TEST(WriterRoundTripTest, GeneratedTreesReadBackEqual) {
    for (Format format : {Format::Json, Format::Jasmine}) {
        TreeGenerator generator(format == Format::Json ? 20240611u : 777u, format);
        // One generator serves all 300 trees, so repeating tree 57 alone means drawing the 57
        // before it first.
        for (int i = 0; i < 300; ++i) {
            ValuePtr tree = generator.tree();
            EXPECT_TRUE(readsBackEqual(tree.get(), format)) << "tree " << i;
        }
        if (format == Format::Jasmine) {
            for (int i = 0; i < 50; ++i) {
                ValuePtr scalar = generator.scalarRoot();
                EXPECT_TRUE(readsBackEqual(scalar.get(), format)) << "scalar " << i;
            }
        }
    }
}

} // namespace
