/*
 * Pins down the text helpers: decoding file bytes to UTF-16 with line breaks folded to LF, blank
 * and indent measuring, number and escape output, hex dumps, formatting and file suffixes.
 * Decoding is checked twice, by a table of small files and by comparing thousands of generated
 * ones with a reference that goes through a scratch buffer. Many helpers take a pointer and a
 * length, so the cases also try null, zero lengths and embedded zero units. Some helpers append to
 * their output and others replace it, which is why several strings start out with content.
 */
#include "corvel/text/StringUtils.h"

#include "DecodeReference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvel;

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::wstring expected;
};

::testing::AssertionResult decodesAs(const DecodeCase& c) {
    // The leading mark proves that decodeText() appends to the string rather than replacing it.
    std::wstring out = L">";
    if (!decodeText(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), out))
        return ::testing::AssertionFailure() << c.name << ": conversion failed";
    if (out == L">" + c.expected)
        return ::testing::AssertionSuccess();
    // Units are printed as numbers because breaks, surrogates and other unprintable units would
    // not show in a message.
    std::string units;
    for (wchar_t u : out)
        units += std::to_string(static_cast<unsigned>(u)) + " ";
    return ::testing::AssertionFailure() << c.name << ": got units " << units;
}

} // namespace

TEST(StringUtilsTest, DecodeTextPicksTheEncodingAndFoldsBreaks) {
    // The UTF-32 LE mark starts with the same FF FE as the UTF-16 LE mark, so the longer one has
    // to be recognised first. Cases with zero bytes give their length, as the string would
    // otherwise end at the first zero.
    const DecodeCase cases[] = {
        {"UTF-16 LE mark", std::string("\xff\xfe" "a\0\r\0\n\0b\0", 10), L"a\nb"},
        {"UTF-16 BE mark", std::string("\xfe\xff\0a\0\r\0c", 8), L"a\nc"},
        {"UTF-8 mark", "\xef\xbb\xbfx\ry", L"x\ny"},
        {"UTF-8 without mark", "caf\xc3\xa9\r\n", L"caf\x00e9\n"},
        {"Hindi without mark", "\xe0\xa4\xb9", L"\x0939"},
        {"emoji without mark", "\xf0\x9f\x98\x80", L"\xd83d\xde00"},
        {"UTF-32 LE mark", std::string("\xff\xfe\0\0" "A\0\0\0", 8), L"A"},
        {"plain ASCII", "a\n\nb", L"a\n\nb"},
        {"mark only", "\xff\xfe", L""},
        {"empty", "", L""},
    };
    for (const DecodeCase& c : cases)
        EXPECT_TRUE(decodesAs(c));
    // Not UTF-8: read in the ANSI code page, whatever that is, one unit per byte here.
    std::wstring ansi;
    ASSERT_TRUE(decodeText(reinterpret_cast<const uint8_t*>("caf\xe9"), 4, ansi));
    EXPECT_EQ(4u, ansi.size());
    // The fourth unit depends on the machine's code page, so just the ASCII part is compared.
    EXPECT_EQ(L"caf", ansi.substr(0, 3));
}

// Decoded in place, the text is the one decoded whole and then copied out with its breaks
// folded, what was in front of it kept; a file that cannot be decoded leaves it as it was.
TEST(StringUtilsTest, DecodeTextInPlaceAgreesWithDecodingThroughAScratchBuffer) {
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        const std::string file = decodetest::madeUpFile(seed);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.data());
        // The text in front ends in a lone CR: folding must start behind it and must not join it
        // with an LF that opens the file.
        std::wstring expected = L"kept\r";
        std::wstring actual = expected;
        const bool plain = decodetest::decodeThroughScratch(bytes, file.size(), expected);
        ASSERT_EQ(plain, decodeText(bytes, file.size(), actual)) << "seed " << seed;
        ASSERT_EQ(expected, actual) << "seed " << seed;
    }
    std::vector<wchar_t> units{L'a', L'\r', L'\r', L'\n', L'\n', L'\r'};
    // The fold works in place and returns the new length: six units become five because only CR LF
    // shrinks.
    EXPECT_EQ(5u, foldLineBreaks(units.data(), units.size())); // lone CR, CR LF, LF, a last lone CR
    EXPECT_EQ(std::wstring(L"a\n\n\n\n"), std::wstring(units.data(), 5));
    EXPECT_EQ(0u, foldLineBreaks(nullptr, 0));
}

TEST(StringUtilsTest, BlanksAndTrim) {
    EXPECT_TRUE(hasNonBlank(L"  x", 3));
    EXPECT_FALSE(hasNonBlank(L"  x", 2));
    EXPECT_FALSE(hasNonBlank(L" \0x", 3)); // stops at the zero unit
    EXPECT_FALSE(hasNonBlank(nullptr, 3));
    EXPECT_FALSE(hasNonBlank(L"x", 0));
    EXPECT_EQ(2, countLeadingBlanks(L" \tx", 3));
    // A CR ends the run of leading blanks, though it does count as a blank at the end of a text,
    // as the next cases show.
    EXPECT_EQ(1, countLeadingBlanks(L" \r x", 4));
    EXPECT_EQ(0, countLeadingBlanks(nullptr, 4));
    EXPECT_EQ(1, lengthWithoutTrailingBlanks(4, L"x \r\n"));
    std::wstring text = L" \t x \r\n";
    trim(text);
    EXPECT_EQ(L"x", text);
    std::wstring blank = L"   ";
    trim(blank);
    EXPECT_EQ(L"", blank);
}

TEST(StringUtilsTest, Indentation) {
    // The length comes first. A line of nothing but blanks gives -1 unless the last argument asks
    // for its width.
    EXPECT_EQ(-1, measureIndent(3, L"   ", 4, false));
    EXPECT_EQ(3, measureIndent(3, L"   ", 4, true));
    // Two blanks reach column 2, the tab jumps to the next multiple of 4, and two more blanks give
    // 6.
    EXPECT_EQ(6, measureIndent(6, L"  \t  x", 4, false));
    EXPECT_EQ(8, measureIndent(3, L"\t\tx", 4, false));
    // With a tab width of zero each tab counts as one column.
    EXPECT_EQ(2, measureIndent(3, L"\t\tx", 0, false)); // no division by a zero tab width
    std::wstring indent;
    // Ten columns at width 4 are two tabs and two blanks; at width 0 the indent below is made of
    // blanks alone.
    makeIndent(10, 4, indent);
    EXPECT_EQ(L"\t\t  ", indent);
    indent.clear();
    makeIndent(3, 0, indent);
    EXPECT_EQ(L"   ", indent);
}

TEST(StringUtilsTest, NumbersAndCase) {
    std::wstring out;
    appendInteger(-42, out, 10);
    out += L",";
    appendInteger(255, out, 16);
    out += L",";
    // In base 16 the value is written as its unsigned 32-bit pattern, in base 10 with a sign.
    // INT32_MIN is tried because its magnitude does not fit in an int32_t.
    appendInteger(-1, out, 16);
    out += L",";
    appendInteger(INT32_MIN, out, 10);
    EXPECT_EQ(L"-42,ff,ffffffff,-2147483648", out);
    EXPECT_TRUE(isInteger(L"-12"));
    EXPECT_FALSE(isInteger(L"12a"));
    EXPECT_FALSE(isInteger(L""));
    EXPECT_FALSE(isInteger(nullptr));
    EXPECT_FALSE(isInteger(L"-"));
    EXPECT_EQ(L'A', toUpperUnit(L'a'));
    EXPECT_EQ(L'1', toUpperUnit(L'1'));
}

TEST(StringUtilsTest, LineBreaksAndEscapes) {
    std::wstring out = L">";
    normalizeLineBreaks(L"a\r\nb\rc\n\n", out);
    EXPECT_EQ(L">a\nb\nc\n\n", out);
    // Only the LF is looked at, so a CR already in front of it stays and doubles: b CR LF becomes
    // b CR CR LF. Unlike normalizeLineBreaks(), this replaces the output.
    toCrLf(out, L"a\nb\r\n");
    EXPECT_EQ(L"a\r\nb\r\r\n", out);
    // The last row ends at its embedded zero, because the text is passed without a length.
    const std::pair<const wchar_t*, const wchar_t*> crlf[] = {
        {L"", L""}, {L"plain", L"plain"}, {L"\n", L"\r\n"}, {L"\n\nx\n", L"\r\n\r\nx\r\n"}, {L"a\nb\0c\nd", L"a\r\nb"}};
    for (const auto& row : crlf) {
        toCrLf(out, row.first);
        EXPECT_EQ(row.second, out);
    }
    std::wstring escaped;
    escapeControls(L"a\tb\r\n\x1b\x01z", escaped);
    // Hex escapes carry no leading zero, so unit 1 comes out as \x1.
    EXPECT_EQ(L"a\\tb\\r\\n\\x1b\\x1z", escaped);
}

TEST(StringUtilsTest, HexDump) {
    uint8_t bytes[20];
    // The first 16 bytes are the letters A to P and fill one row; the rest are 00, 8B, 8C and 8D,
    // which the text column shows as dots.
    for (int i = 0; i < 20; ++i)
        bytes[i] = static_cast<uint8_t>(i < 16 ? 0x41 + i : (i == 16 ? 0x00 : 0x7a + i));
    std::wstring out;
    hexDump(bytes, 20, out, L"> ");
    // A short row is padded to full width so that the text column stays aligned.
    EXPECT_EQ(L"> 0000: 41 42 43 44| 45 46 47 48| 49 4A 4B 4C| 4D 4E 4F 50|  ABCDEFGHIJKLMNOP\n"
              L"> 0010: 00 8B 8C 8D|            |            |            |  ....\n",
              out);
    std::wstring partial;
    hexDump(bytes, 3, partial, nullptr);
    EXPECT_EQ(L"0000: 41 42 43   |            |            |            |  ABC\n", partial);
}

TEST(StringUtilsTest, FormatCutsAt4095Units) {
    std::wstring out = L"old";
    format(out, L"%s=%d", L"x", 5);
    EXPECT_EQ(L"x=5", out);
    // Longer than the limit, so the result must be the first 4095 units and not an error or an
    // empty string.
    std::wstring big(5000, L'y');
    format(out, L"%s", big.c_str());
    EXPECT_EQ(4095u, out.size());
    EXPECT_EQ(big.substr(0, 4095), out);
}

TEST(StringUtilsTest, FileSuffix) {
    // The suffix must be the whole name or follow a dot, slash or backslash; "atxt" has none of
    // these before txt. Case matters, and a name shorter than the suffix is refused.
    EXPECT_TRUE(matchesFileSuffix(L"Makefile", L"Makefile"));
    EXPECT_TRUE(matchesFileSuffix(L"a.txt", L"txt"));
    EXPECT_TRUE(matchesFileSuffix(L"dir/Makefile", L"Makefile"));
    EXPECT_TRUE(matchesFileSuffix(L"dir\\Makefile", L"Makefile"));
    EXPECT_FALSE(matchesFileSuffix(L"atxt", L"txt"));
    EXPECT_FALSE(matchesFileSuffix(L"a.TXT", L"txt"));
    EXPECT_FALSE(matchesFileSuffix(L"t", L"txt"));
}
