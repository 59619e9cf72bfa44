/*
 * The exact text the writer produces is pinned here, from single words and literals up to whole
 * trees. The lower tests call the append functions, which add to a string and, for words, report
 * whether the text went out bare. The upper ones pass trees to formatJson, formatJasmine or a
 * ValueWriter with its own formatter, and compare the complete output, so a change in quoting,
 * spacing or line breaks shows up as a failed comparison.
 */
#include "zem/base/Exception.h"
#include "zem/value/Values.h"
#include "zem/writer/JasmineFormatter2.h"
#include "zem/writer/Quoting.h"
#include "zem/writer/ValueWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>
#include <utility>

namespace {

using zem::DictionaryValue;
using zem::ListValue;
using zem::ScalarValue;
using zem::StringValue;
typedef std::unique_ptr<zem::Value> ValuePtr;

// The shape shared by the word writers, so that one table can mix them. The result is true when
// the text was written bare, false when it was quoted.
typedef bool (*Appender)(const std::wstring&, std::wstring&);

::testing::AssertionResult writes(Appender append, const std::wstring& text, const std::wstring& expected,
                                  bool expectedBare) {
    // The "<" stands for text already in the string. An appender that cleared its output instead
    // of adding to it would lose the mark and fail.
    std::wstring out = L"<";
    bool bare = append(text, out);
    if (out == L"<" + expected && bare == expectedBare)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "input: " << ::testing::PrintToString(text)
                                         << "\n expected: " << ::testing::PrintToString(expected) << " bare "
                                         << expectedBare << "\n actual:   " << ::testing::PrintToString(out) << " bare "
                                         << bare;
}

// Gives appendJsonQuoted the shape that writes() expects. The fixed false matches the expectation
// passed with it, so only the text is really checked.
bool appendQuotedAsBool(const std::wstring& text, std::wstring& out) {
    zem::appendJsonQuoted(text, out);
    return false;
}

TEST(WriterTest, DoubleQuotedEscapes) {
    // The text is a wstring and not a pointer because one row is a single null character, which a
    // plain literal would cut to nothing.
    struct Row {
        std::wstring text;
        std::wstring written;
    } rows[] = {
        {L"", L"\"\""},
        {L"a\nb<", L"\"a\\nb\\u003C\""},
        {L"\x01", L"\"\\u0001\""},
        {std::wstring(1, L'\0'), L"\"\\u0000\""},
        {L"\b\t\n\f\r\"\\", L"\"\\b\\t\\n\\f\\r\\\"\\\\\""},
        {L"\v\x1f>", L"\"\\u000B\\u001F\\u003E\""},
        {L"/ \u00e9 \x7f", L"\"/ \u00e9 \x7f\""},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(writes(appendQuotedAsBool, row.text, row.written, false));
}

TEST(WriterTest, EscapeOfTheSevenCharactersOnly) {
    const wchar_t escaped[] = {L'\b', L'\t', L'\n', L'\f', L'\r', L'"', L'\\'};
    // Runs parallel to the array above: index 3 pairs the form feed with f, and index 5 pairs the
    // quote with itself. The order of the two must stay the same.
    const wchar_t* letters = L"btnfr\"\\";
    for (int i = 0; i < 7; ++i) {
        std::wstring out;
        EXPECT_TRUE(zem::appendEscape(out, escaped[i]));
        EXPECT_EQ(std::wstring(L"\\") + letters[i], out);
    }
    std::wstring out;
    EXPECT_FALSE(zem::appendEscape(out, L'a'));
    EXPECT_FALSE(zem::appendEscape(out, L'\v'));
    EXPECT_EQ(L"", out);
}

TEST(WriterTest, BareWordsOnlyWhereTheyReadBack) {
    // The three writers differ in strictness. As a value, 123 is quoted because it would read as a
    // number, while as a key it may stay bare. The JSON writer also quotes words that merely begin
    // like a literal or a number: nullable and 12abc are bare in the first group and quoted in the
    // last.
    struct Row {
        Appender append;
        std::wstring text;
        std::wstring written;
        bool bare;
    } rows[] = {
        {zem::appendSymbol, L"my-key.name_2", L"my-key.name_2", true},
        {zem::appendSymbol, L"a b", L"\"a b\"", false},
        {zem::appendSymbol, L"\u00e9t\u00e9", L"\"\u00e9t\u00e9\"", false},
        {zem::appendSymbol, L"", L"\"\"", false},
        {zem::appendSymbol, L"true", L"\"true\"", false},
        {zem::appendSymbol, L"null", L"\"null\"", false},
        {zem::appendSymbol, L"nullable", L"nullable", true},
        {zem::appendSymbol, L"123", L"\"123\"", false},
        {zem::appendSymbol, L"-3.5e2", L"\"-3.5e2\"", false},
        {zem::appendSymbol, L"042", L"\"042\"", false},
        {zem::appendSymbol, L"12abc", L"12abc", true},
        {zem::appendSymbol, L"1e", L"1e", true},
        {zem::appendSymbol, L"1.2.3", L"1.2.3", true},
        {zem::appendSymbol, L"-", L"-", true},
        {zem::appendSymbolKey, L"123", L"123", true},
        {zem::appendSymbolKey, L"-1.5", L"-1.5", true},
        {zem::appendSymbolKey, L"true", L"\"true\"", false},
        {zem::appendSymbolKey, L"false", L"\"false\"", false},
        {zem::appendSymbolKey, L"", L"\"\"", false},
        {zem::appendSymbolKey, L"a:b", L"\"a:b\"", false},
        {zem::appendJsonSymbol, L"x", L"x", true},
        {zem::appendJsonSymbol, L".5x", L".5x", true},
        {zem::appendJsonSymbol, L"_1", L"_1", true},
        {zem::appendJsonSymbol, L"nullable", L"\"nullable\"", false},
        {zem::appendJsonSymbol, L"falsey", L"\"falsey\"", false},
        {zem::appendJsonSymbol, L"12abc", L"\"12abc\"", false},
        {zem::appendJsonSymbol, L"-abc", L"\"-abc\"", false},
        {zem::appendJsonSymbol, L"", L"\"\"", false},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(writes(row.append, row.text, row.written, row.bare));
}

TEST(WriterTest, SingleQuotedDoublesApostrophes) {
    std::wstring out;
    zem::appendSingleQuoted(L"it's", out);
    EXPECT_EQ(L"'it''s'", out);
    // A backslash is written as it is between single quotes, so it must not land right before a
    // quote. Doubling the apostrophe in a\'b would give 'a\''b', and a backslash at the end would
    // stand before the closing quote; both texts are refused, as is a null character.
    EXPECT_TRUE(zem::canWriteSingleQuoted(L"it's \\n"));
    EXPECT_FALSE(zem::canWriteSingleQuoted(L"a\\'b"));
    EXPECT_FALSE(zem::canWriteSingleQuoted(L"ends\\"));
    EXPECT_FALSE(zem::canWriteSingleQuoted(std::wstring(1, L'\0')));
}

TEST(WriterTest, RegExpLiterals) {
    struct Row {
        std::wstring pattern;
        std::wstring options;
        std::wstring written;
    } rows[] = {
        {L"a/b", L"i", L"/a\\/b/i"},
        // Already escaped: kept, not escaped twice.
        {L"a\\/b", L"", L"/a\\/b/"},
        // An escaped backslash, then a slash to escape.
        {L"a\\\\/b", L"", L"/a\\\\\\/b/"},
        {L"ends\\", L"", L"/ends\\\\/"},
        {L"", L"", L"/(?:)/"},
        {L"*a", L"x", L"/\\*a/x"},
        {L"[^/]+", L"", L"/[^\\/]+/"},
    };
    for (const Row& row : rows) {
        std::wstring out;
        zem::appendRegExp(row.pattern, row.options, out);
        EXPECT_EQ(row.written, out) << ::testing::PrintToString(row.pattern);
    }
}

TEST(WriterTest, RealLiterals) {
    // Whole numbers keep a ".0" so that they differ from integers. An exponent form has none: 1e6
    // becomes 1e+06. Size alone does not decide between the forms, as 123456789012.0 is larger and
    // still written in digits.
    struct Row {
        double value;
        const wchar_t* written;
    } rows[] = {
        {3, L"3.0"},
        {100, L"100.0"},
        {0.5, L"0.5"},
        {-0.25, L"-0.25"},
        {-0.5, L"-0.5"},
        {1e6, L"1e+06"},
        {1e-7, L"1e-07"},
        {1e21, L"1e+21"},
        {123456789012.0, L"123456789012.0"},
        {-0.0, L"-0.0"},
        {0.0, L"0.0"},
        {std::numeric_limits<double>::infinity(), L"Infinity"},
        {-std::numeric_limits<double>::infinity(), L"-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), L"NaN"},
    };
    for (const Row& row : rows) {
        std::wstring out;
        zem::appendRealLiteral(row.value, out);
        EXPECT_EQ(row.written, out) << row.value;
    }
}

// The smallest tree with both a plain entry and a nested container. The layout test and the line
// count both rest on its shape, so a change here changes their expected values too.
std::unique_ptr<DictionaryValue> sampleDictionary() {
    std::unique_ptr<DictionaryValue> dict = std::make_unique<DictionaryValue>();
    dict->set(L"a", std::make_unique<ScalarValue>(1));
    std::unique_ptr<ListValue> list = std::make_unique<ListValue>();
    list->append(std::make_unique<ScalarValue>(1));
    list->append(std::make_unique<ScalarValue>(2));
    dict->set(L"b", std::move(list));
    return dict;
}

TEST(WriterTest, JasmineLayout) {
    // Starts filled to show that formatJasmine replaces the old content, unlike the append
    // functions.
    std::wstring out = L"old text";
    ValuePtr dict(sampleDictionary());
    zem::formatJasmine(dict.get(), out);
    EXPECT_EQ(L"{\n\ta: 1\n\tb:\n\t[\n\t\t1\n\t\t2\n\t]\n}", out);

    DictionaryValue outer;
    outer.set(L"empty", std::make_unique<DictionaryValue>());
    outer.set(L"s", std::make_unique<StringValue>(L"it's", StringValue::STYLE_SINGLE_QUOTED));
    // The word true is quoted as a key, while the symbol next to it stays bare: each side of an
    // entry is judged by itself.
    outer.set(L"true", std::make_unique<StringValue>(L"word", StringValue::STYLE_SYMBOL));
    outer.set(L"r", zem::createRegExpValue(L"a/b", L"i"));
    outer.set(L"n", zem::createNullValue());
    zem::formatJasmine(&outer, out);
    EXPECT_EQ(L"{\n\tempty:\n\t{\n\t}\n\ts: 'it''s'\n\t\"true\": word\n\tr: /a\\/b/i\n\tn: null\n}", out);

    ListValue emptyList;
    zem::formatJasmine(&emptyList, out);
    EXPECT_EQ(L"[\n]", out);
    // A scalar as the root gets no brackets, indentation or line break.
    ScalarValue scalar(INT_MIN);
    zem::formatJasmine(&scalar, out);
    EXPECT_EQ(L"-2147483648", out);
}

TEST(WriterTest, JasmineFormatterCountsLines) {
    // Held by a shared pointer because the ValueWriter below is a temporary, gone by the time the
    // counters are read.
    auto formatter = std::make_shared<zem::JasmineFormatter2>();
    ValuePtr dict(sampleDictionary());
    std::wstring out;
    zem::ValueWriter(formatter).write(dict.get(), out);
    // Line breaks are counted, not lines: the sample takes eight lines with seven breaks between
    // them. The depth is back at 0 because each opened container was closed.
    EXPECT_EQ(7, formatter->lineCount());
    EXPECT_EQ(0, formatter->depth());
    formatter->reset();
    EXPECT_EQ(0, formatter->lineCount());
}

TEST(WriterTest, JsonIsCompactAndKeepsInsertionOrder) {
    DictionaryValue dict;
    dict.set(L"b", std::make_unique<StringValue>(L"x", StringValue::STYLE_SYMBOL));
    dict.set(L"a", std::make_unique<ListValue>());
    // A symbol made of digits is quoted, or it would read back as the number 1.
    dict.set(L"c", std::make_unique<StringValue>(L"1", StringValue::STYLE_SYMBOL));
    dict.set(L"d", std::make_unique<ScalarValue>(3.0));
    dict.set(L"e", zem::createBoolValue(false));
    std::wstring out;
    zem::formatJson(&dict, out);
    EXPECT_EQ(L"{\"b\":x,\"a\":[],\"c\":\"1\",\"d\":3.0,\"e\":false}", out);

    ValuePtr copy(dict.clone()); // the clone is in key order
    zem::formatJson(copy.get(), out);
    // The clone also loses the symbol style: x was bare in the first output and is quoted here.
    EXPECT_EQ(L"{\"a\":[],\"b\":\"x\",\"c\":\"1\",\"d\":3.0,\"e\":false}", out);
}

// Single-quoted strings that Jasmine cannot read back were once written single-quoted.
TEST(WriterTest, UnreadableSingleQuotedStringsAreDoubleQuoted) {
    ListValue list;
    list.append(std::make_unique<StringValue>(L"a\\'b", StringValue::STYLE_SINGLE_QUOTED));
    list.append(std::make_unique<StringValue>(L"ends\\", StringValue::STYLE_SINGLE_QUOTED));
    list.append(std::make_unique<StringValue>(L"a\\b", StringValue::STYLE_SINGLE_QUOTED));
    std::wstring out;
    zem::formatJson(&list, out);
    // The first two strings move to double quotes, where the backslash is doubled. The third has
    // its backslash before a letter, so it stays single-quoted with the backslash as it is.
    EXPECT_EQ(L"[\"a\\\\'b\",\"ends\\\\\",'a\\b']", out);
}

TEST(WriterTest, UnknownStringStyleThrowsAndKeepsOutput) {
    ListValue list;
    list.append(std::make_unique<ScalarValue>(1));
    // Style 3 lies outside the known 0 to 2. Building the value succeeds; only writing it throws.
    list.append(std::make_unique<StringValue>(L"x", 3));
    std::wstring out;
    try {
        zem::formatJson(&list, out);
        // Reached only when nothing was thrown.
        FAIL() << "written";
    } catch (zem::IllegalStateException& e) {
        EXPECT_EQ(L"Unexpected state", e.message());
    }
    // The output keeps what came before the bad element, including the comma, so text left behind
    // by an exception is not a complete document.
    EXPECT_EQ(L"[1,", out);
}

// The walk once recursed per level; a deep tree exhausted the stack.
TEST(WriterTest, DeepTreesAreWrittenWithoutRecursion) {
    // Builds from the outside in, with a loop, so that making the tree needs no deep stack either.
    // The result has depth + 1 lists, counting the root.
    auto nestedLists = [](int depth) {
        std::unique_ptr<ListValue> root = std::make_unique<ListValue>();
        ListValue* inner = root.get();
        for (int i = 0; i < depth; ++i) {
            std::unique_ptr<ListValue> next = std::make_unique<ListValue>();
            // The address is taken before the move, since next is empty afterwards. The parent
            // owns the list from then on, and the raw pointer only marks where the next one goes.
            ListValue* below = next.get();
            inner->append(std::move(next));
            inner = below;
        }
        return ValuePtr(std::move(root));
    };
    std::wstring out;
    ValuePtr deep(nestedLists(200000));
    zem::formatJson(deep.get(), out);
    // Each of the 200001 lists adds one opening and one closing bracket and nothing else, 400002
    // characters in all.
    EXPECT_EQ(2u * 200001, out.size());
    // The indented layout grows with the square of the depth, so less deep here.
    ValuePtr lessDeep(nestedLists(3000));
    // Each list has two bracket lines indented by its level, so 3000 levels already take 3000 *
    // 3001, about nine million, tabs.
    zem::formatJasmine(lessDeep.get(), out);
    EXPECT_EQ(L"[\n\t[\n\t\t[", out.substr(0, 8));
    EXPECT_EQ(3001, std::count(out.begin(), out.end(), L']'));
}

} // namespace
