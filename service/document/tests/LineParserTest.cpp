#include "corvel/document/LineParser.h"
#include "support/TestGrammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using corvel::Document;
using documenttest::describeRuns;
using documenttest::TestGrammar;

// A grammar built by the test and a document parsed with it.
class GrammarFixture : public ::testing::Test {
protected:
    void loadAndParse(const std::wstring& text) {
        EXPECT_TRUE(documenttest::loadAndParse(grammar, document, text, cache)) << "a line did not parse";
    }

    ::testing::AssertionResult parsesAs(const std::wstring& text, const std::vector<std::string>& expected) {
        loadAndParse(text);
        for (int32_t line = 0; line < document.getLineCount(); ++line) {
            std::string got = describeRuns(document, line);
            std::string want = line < static_cast<int32_t>(expected.size()) ? expected[line] : "<unexpected line>";
            if (got != want)
                return ::testing::AssertionFailure() << "line " << line << ": " << got << ", expected " << want;
        }
        return ::testing::AssertionSuccess();
    }

    TestGrammar grammar{L"source.test"};
    Document document{nullptr};
    corvel::EndPatternCache cache;
};

class LineParserTest : public GrammarFixture {
protected:
    void SetUp() override {
        corvel::ParserRule* root = grammar.root();
        grammar.match(root, L"\\b(?:if|else)\\b", L"keyword");
        grammar.block(root, L"/\\*", L"\\*/", L"comment");
        corvel::ParserRule* string = grammar.block(root, L"\"", L"\"", L"string");
        grammar.match(string, L"\\\\.", L"escape");
        // Key 0 is the whole end match, also for a rule with children.
        grammar.capture(string, 0, L"punct.end", true);
        grammar.block(root, L"<<(\\w+)", L"^\\1$", L"heredoc");
        grammar.block(root, L"#", L"$", L"line");
        corvel::ParserRule* tag = grammar.block(root, L"<(?!<)", L">", L"tag");
        grammar.match(tag, L">|x", L"gt");
        grammar.match(root, L"ab", L"first");
        grammar.match(root, L"abc", L"second");
        corvel::ParserRule* nested = grammar.match(root, L"((q)(r))s", L"m");
        grammar.capture(nested, 1, L"outer");
        grammar.capture(nested, 2, L"inner.a");
        grammar.capture(nested, 3, L"inner.b");
        grammar.match(root, L"~\\w+", L"tilde");
    }

    corvel::LineParser parser;
};

struct ParseCase {
    const char* name;
    const wchar_t* text;
    std::vector<std::string> lines;
};

TEST_F(LineParserTest, LinesBecomeScopeChanges) {
    const ParseCase cases[] = {
        {"plain text has its one record at 0", L"plain text", {"0:source.test"}},
        {"a match rule returns to the enclosing scope", L"x if y", {"0:source.test 2:keyword 4:source.test"}},
        {"a block runs over lines", L"a /* b\nc */ d", {"0:source.test 2:comment", "0:comment 4:source.test"}},
        {"a child inside a block", L"\"a\\\"b\" c", {"0:string 2:escape 4:string 5:punct.end 6:source.test"}},
        {"the end pattern beats a child at one position", L"<x>", {"0:tag 1:gt 2:tag"}},
        {"the first child wins over a longer one", L"abc", {"0:first 2:source.test"}},
        {"nested captures", L"qrs", {"0:inner.a 1:inner.b 2:m 3:source.test"}},
        {"an end pattern filled from the begin match",
         L"<<EOF\nEOX\nEOF\ny",
         {"0:heredoc", "0:heredoc", "0:heredoc 3:source.test", "0:source.test"}},
        // Caught: the comment's scope stopped before the line break, so the caret at the end
        // of a comment with lines below it was in the code around it.
        {"a block closed with nothing taken at the line break covers the break",
         L"x # c\ny # d\r\n\"s\"\n# e",
         {"0:source.test 2:line", "0:source.test 2:line", "0:string 2:punct.end 3:source.test", "0:line"}},
    };
    for (const ParseCase& c : cases)
        EXPECT_TRUE(parsesAs(c.text, c.lines)) << c.name;
}

TEST_F(LineParserTest, BlockIsLaidOutByteForByte) {
    loadAndParse(L"if x\n\"s");
    const corvel::LineHeader* header = document.getLineHeader(0);
    ASSERT_NE(nullptr, header->parserBlock);
    std::vector<uint8_t> bytes(header->parserBlock, header->parserBlock + 32);
    const std::vector<uint8_t> expected = {32, 0, 0, 0, 20, 0, 0, 0, 28, 0, 0, 0, 4, 0, 0, 0, // header
                                           0,  0, 0, 0,                                       // start stack
                                           0,  0, 1, 0, 2,  0, 0, 0,                          // scope changes
                                           0,  0, 0, 0};                                      // end stack
    EXPECT_EQ(expected, bytes);
    EXPECT_FALSE(header->isDirty());
    // Line 1 ends inside the string: its start stack is line 0's end stack, its end stack
    // holds the string's pair over the bottom one.
    const corvel::ParserBlockHeader* second = document.getLineHeader(1)->blockHeader();
    EXPECT_EQ(20u, second->runsOffset);
    EXPECT_EQ(8u, second->endStateSize);
}

TEST_F(LineParserTest, EndPatternsAreCompiledOncePerRuleAndBeginText) {
    loadAndParse(L"<<A\nA\n<<A\nA\n<<B\nB\n");
    EXPECT_EQ(2u, cache.size());
    EXPECT_EQ("0:heredoc 1:source.test", describeRuns(document, 5));
}

TEST_F(LineParserTest, LineIsCurrentWhileItsStartStateHolds) {
    loadAndParse(L"a /* b\nc */ d\ne");
    parser.bind(&document, &cache);
    EXPECT_FALSE(parser.isLineCurrent(0)) << "line 0 is never current";
    EXPECT_TRUE(parser.isLineCurrent(1));
    EXPECT_TRUE(parser.isLineCurrent(2));

    document.removeText(2, 2, 0); // line 0 no longer opens the comment
    ASSERT_TRUE(parser.parseLine(0));
    EXPECT_FALSE(parser.isLineCurrent(1));
    ASSERT_TRUE(parser.parseLine(1));
    EXPECT_TRUE(parser.isLineCurrent(1));
    EXPECT_TRUE(parser.isLineCurrent(2)) << "line 1 ends where it ended before";

    document.insertText(document.getLineStart(2), 1, L"x", 0);
    EXPECT_FALSE(parser.isLineCurrent(2)) << "an edited line is dirty";
    parser.unbind();
}

TEST_F(LineParserTest, ALineNeedsTheBlockOfTheLineAbove) {
    loadAndParse(L"one\ntwo");
    document.lockEdit();
    document.setGrammar(grammar.root(), grammar.root()->getId(), L"source.test", true); // drops the blocks
    document.unlockEdit();
    parser.bind(&document, &cache);
    EXPECT_FALSE(parser.parseLine(1));
    EXPECT_EQ(nullptr, document.getLineHeader(1)->parserBlock);
    EXPECT_FALSE(parser.parseLine(2)) << "no such line";
    EXPECT_TRUE(parser.parseLine(0));
    EXPECT_TRUE(parser.parseLine(1));
    parser.unbind();
}

// Caught: a parser kept the scope indices it had looked up across steps, and named the
// scopes of a store cleared since by the indices of the old one.
TEST_F(LineParserTest, ScopesAreLookedUpAgainInAStoreClearedSinceTheLastStep) {
    auto parseWithOneParser = [&](const std::wstring& text) {
        document.lockEdit();
        document.setGrammar(grammar.root(), grammar.root()->getId(), L"source.test", true);
        document.removeText(document.getLength(), 0, 0);
        document.insertText(0, static_cast<int32_t>(text.size()), text.data(), 0);
        parser.bind(&document, &cache);
        EXPECT_TRUE(parser.parseLine(0));
        parser.unbind();
        document.unlockEdit();
        return describeRuns(document, 0);
    };
    EXPECT_EQ("0:keyword 2:source.test 3:comment", parseWithOneParser(L"if /* c */"));
    // The comment's scope is made first this time, under the index the keyword had.
    EXPECT_EQ("0:comment 7:source.test 8:keyword 10:source.test", parseWithOneParser(L"/* c */ if"));
}

TEST_F(LineParserTest, ALongLineIsParsedUpToTheLimitOnly) {
    // Well below the 0xFFFF a record can hold: a minified file's line is parsed this far.
    const int32_t limit = corvel::LineParser::MAX_LINE_UNITS;
    std::wstring text = L"if " + std::wstring(limit - 10, L'a') + L" if " + std::wstring(4000, L'b') + L" if";
    loadAndParse(text);
    // The keyword at limit - 6 lies before the limit; the one after it is plain.
    const std::string at = std::to_string(limit - 6);
    const std::string after = std::to_string(limit - 4);
    EXPECT_EQ("0:keyword 2:source.test " + at + ":keyword " + after + ":source.test", describeRuns(document, 0));
}

// The engine reads a high surrogate with the unit after it wherever its text ends: a line
// cut after one by the limit showed it the unit past the limit (which an edit there may
// change while the line keeps its parse), a document ending in one whatever the buffer held
// past its end. The unit is left out and is plain.
TEST_F(LineParserTest, AHighSurrogateEndingTheParsedTextIsLeftOut) {
    struct Case {
        const char* name;
        std::wstring text;
        int32_t removed; // units then removed from the document's end
        std::string runs;
    };
    const int32_t limit = corvel::LineParser::MAX_LINE_UNITS;
    const Case cases[] = {
        {"a pair cut by the limit", std::wstring(limit - 2, L'a') + L"~\U0001D400 x", 0, "0:source.test"},
        {"a pair whose second half was removed from the document's end", L"a~\U0001D400", 1, "0:source.test"},
        {"a whole pair at the document's end", L"a~\U0001D400", 0, "0:source.test 1:tilde 4:source.test"},
        {"a whole pair just before the limit", std::wstring(limit - 3, L'a') + L"~\U0001D400 ", 0,
         "0:source.test " + std::to_string(limit - 3) + ":tilde " + std::to_string(limit) + ":source.test"},
    };
    for (const Case& c : cases) {
        loadAndParse(c.text);
        document.lockEdit();
        document.removeText(c.removed, document.getLength() - c.removed, 0);
        corvel::LineParser parser;
        parser.bind(&document, &cache);
        EXPECT_TRUE(parser.parseLine(0)) << c.name;
        parser.unbind();
        document.unlockEdit();
        EXPECT_EQ(c.runs, describeRuns(document, 0)) << c.name;
    }
}

// A capture before the match (in a look-behind) lands before records already made: it is
// put in its place, so the records stay in position order.
TEST(LineParserOrderTest, ARecordBeforeTheLastIsInsertedInOrder) {
    TestGrammar grammar(L"source.order");
    corvel::ParserRule* rule = grammar.match(grammar.root(), L"(?<=(x))y", L"why");
    grammar.capture(rule, 1, L"ex");
    Document document(nullptr);
    corvel::EndPatternCache cache;
    ASSERT_TRUE(documenttest::loadAndParse(grammar, document, L"axyz", cache));
    EXPECT_EQ("0:source.order 1:ex 2:why 3:source.order", describeRuns(document, 0));
}

// A substituted end pattern that does not compile never matches, and every begin text
// still gets an entry of its own.
TEST(LineParserBrokenEndTest, AnEndPatternThatDoesNotCompileNeverMatches) {
    TestGrammar grammar(L"source.broken");
    grammar.block(grammar.root(), L"<<(\\S+)", L"\\1(", L"open");
    Document document(nullptr);
    corvel::EndPatternCache cache;
    ASSERT_TRUE(documenttest::loadAndParse(grammar, document, L"<<A\nA\n<<B(\nB(", cache));
    EXPECT_EQ(1u, cache.size()) << "the second begin lies inside the first, which never ends";
    EXPECT_EQ(nullptr, cache.get(0));
    EXPECT_EQ(nullptr, cache.get(1)) << "an index past the cache";
    EXPECT_EQ("0:open", describeRuns(document, 3));
}

// Rules that match empty text: the line still runs to its end, and the stack does not grow.
TEST(LineParserEmptyMatchTest, EmptyMatchesNeitherStallNorPileUp) {
    TestGrammar grammar(L"source.empty");
    grammar.block(grammar.root(), L"(?=a)", L"(?=a)|(?=b)", L"before");
    grammar.match(grammar.root(), L"b", L"bee");
    grammar.match(grammar.root(), L"x*", L"xs");
    Document document(nullptr);
    corvel::EndPatternCache cache;
    ASSERT_TRUE(documenttest::loadAndParse(grammar, document, L"aab" + std::wstring(70000, L'a') + L"xx", cache));
    EXPECT_EQ(1u, documenttest::stackDepth(document, 0));
    EXPECT_EQ("0:source.empty 2:bee 3:source.empty", describeRuns(document, 0));
}

// A grammar whose regions nest without end: the stack stops growing at the bound, and so
// does the store of scopes (each of which holds the path of every region around it). A
// line of thousands of them once took seconds and hundreds of megabytes to parse.
TEST(LineParserNestingTest, RegionsStopOpeningAtTheBound) {
    const size_t bound = corvel::LineParser::MAX_NESTING;
    struct Case {
        const char* name;
        const wchar_t* begin;
        const wchar_t* end;
        std::wstring text;
        size_t depths[2]; // pairs on the end stacks of the two lines, the bottom one included
    };
    const Case cases[] = {
        {"a region opened by every bracket", L"\\(", L"\\)", std::wstring(bound + 5, L'(') + L"\n)))",
         {bound + 1, bound - 2}},
        {"an empty region opened at every character", L"(?=.)", L"/", std::wstring(3 * bound, L'x') + L"\n/",
         {bound + 1, bound}},
    };
    for (const Case& c : cases) {
        TestGrammar grammar(L"source.deep");
        corvel::ParserRule* region = grammar.block(grammar.root(), c.begin, c.end, L"region");
        region->addChild(corvel::RegExLiteral(c.begin, L""), region);
        Document document(nullptr);
        corvel::EndPatternCache cache;
        ASSERT_TRUE(documenttest::loadAndParse(grammar, document, c.text, cache)) << c.name;
        EXPECT_EQ(c.depths[0], documenttest::stackDepth(document, 0)) << c.name;
        EXPECT_EQ(c.depths[1], documenttest::stackDepth(document, 1)) << c.name;
        // The root, a scope per region, and the one a begin match past the bound takes.
        EXPECT_GE(bound + 2, document.getScopeStore().size()) << c.name;
    }
}

// A region opened at every character moves \G to every character, where the patterns that
// hold it are matched with it, and searched for past it without \G. Searched for with it
// from every such place over the rest of the line, a pattern that costs the square of the
// rest of the line at each place made a line of a few hundred characters run for minutes
// (the line parser's fuzzer keeps such a grammar among its seeds, which its hang bound
// catches); here the two ways a \G pattern is tried must still find what they find.
TEST(LineParserAnchorCostTest, APatternWithTheAnchorIsTriedWhereItHolds) {
    const wchar_t* const costly = L".+?\\H*\\G"; // two runs that never reach \G
    struct Case {
        const char* name;
        const wchar_t* end;
        const wchar_t* child; // tried before the region's own begin; null: none
    };
    const Case cases[] = {
        {"the region's end", costly, nullptr},
        {"a child of the region", L"y", costly},
    };
    const size_t length = 400;
    for (const Case& c : cases) {
        TestGrammar grammar(L"source.anchored");
        corvel::ParserRule* region = grammar.block(grammar.root(), L".", c.end, L"region");
        if (c.child)
            grammar.match(region, c.child, L"costly");
        region->addChild(corvel::RegExLiteral(L".", L""), region);
        Document document(nullptr);
        corvel::EndPatternCache cache;
        ASSERT_TRUE(documenttest::loadAndParse(grammar, document, std::wstring(length, L'x'), cache)) << c.name;
        // Nothing ends a region: one more at every character.
        EXPECT_EQ(length + 1, documenttest::stackDepth(document, 0)) << c.name;
    }
}

} // namespace

// \G matches only where the enclosing rule's last match ended: at the end of its begin
// match on that line, again there after a child closes, and at the next line's start only
// when the begin match took the line break. It once matched wherever a search stood,
// which kept rules ended by (?!\G) open and let \G rules match at every line's start.
class LineParserAnchorTest : public GrammarFixture {
protected:
    void SetUp() override {
        corvel::ParserRule* root = grammar.root();
        corvel::ParserRule* function = grammar.block(root, L"\\b(\\w+)(?=\\()", L"(?!\\G)(?<=\\))", L"function");
        grammar.block(function, L"\\(", L"\\)", L"parens");
        corvel::ParserRule* braces = grammar.block(root, L"\\{", L"\\}", L"braces");
        grammar.block(braces, L"\\G\\s*(?=\\w)", L"(?<=\\w)(?!\\w)", L"first");
        corvel::ParserRule* tag = grammar.block(root, L"<\\s*", L">", L"tag");
        grammar.match(tag, L"\\G\\w+", L"tag.name");
        corvel::ParserRule* list = grammar.block(root, L"\\[", L"\\]", L"list");
        grammar.match(list, L"\\G\\w+", L"list.head");
        grammar.block(root, L"=\\s*", L"(?!\\G)", L"assign");
    }
};

TEST_F(LineParserAnchorTest, AnchorStandsWhereTheLastMatchEnded) {
    const ParseCase cases[] = {
        {"an end of (?!\\G) closes once a child moved past the begin",
         L"f(a) x",
         {"0:function 1:parens 4:source.test"}},
        {"... also on a later line", L"f(a,\nb) x", {"0:function 1:parens", "0:parens 2:source.test"}},
        {"a \\G begin opens after the enclosing begin, not after its own end",
         L"{ a b }",
         {"0:braces 1:first 3:braces"}},
        {"a \\G match only at the begin's end", L"[ab cd]", {"0:list 1:list.head 3:list"}},
        {"no \\G at the next line's start after a begin that kept the line break", L"[\nab cd]", {"0:list", "0:list"}},
        {"\\G at the next line's start after a begin that took the line break",
         L"<\nab cd>",
         {"0:tag", "0:tag.name 2:tag"}},
        {"an end of (?!\\G) after a begin that took the line break",
         L"a =\n  y",
         {"0:source.test 2:assign", "0:assign 1:source.test"}},
        {"an end of (?!\\G) on the begin's line", L"a = y;", {"0:source.test 2:assign 5:source.test"}},
    };
    for (const ParseCase& c : cases)
        EXPECT_TRUE(parsesAs(c.text, c.lines)) << c.name;
}

// Children the parser matches itself (words, literals) and children the engine is asked
// about are looked at in two rounds; the place the first round finds bounds the second.
// Whatever the order of looking, the earliest match wins and at one place the first child.
class LineParserChildOrderTest : public GrammarFixture {
protected:
    void SetUp() override {
        corvel::ParserRule* root = grammar.root();
        grammar.match(root, L"\\b(?=\\w+\\()\\w+", L"call");
        grammar.match(root, L"\\b(?:if|foo)\\b", L"keyword");
        grammar.match(root, L"\\bfoo\\w*", L"foolike");
        grammar.match(root, L"\\(", L"paren");
        grammar.match(root, L"x+", L"xs");
        grammar.match(root, L"xy", L"xy");
        grammar.match(root, L"[0-9]+(?=;)", L"number");
    }
};

TEST_F(LineParserChildOrderTest, TheFirstChildWinsAtOnePlace) {
    const ParseCase cases[] = {
        {"an engine child before a word child", L"foo(if)", {"0:call 3:paren 4:keyword 6:source.test"}},
        {"a word child before an engine child", L"foo bar", {"0:keyword 3:source.test"}},
        {"a word that goes on is no keyword", L"foox", {"0:foolike 4:source.test"}},
        {"an engine child before a literal", L"axy", {"0:source.test 1:xs 2:source.test"}},
        {"a literal before an engine child", L"(x", {"0:paren 1:xs 2:source.test"}},
        {"a later literal at an earlier place", L"(if", {"0:paren 1:keyword 3:source.test"}},
        {"literals past the line's first 64 units",
         L"                                                                      (if",
         {"0:source.test 70:paren 71:keyword 73:source.test"}},
        {"places that fail before the bound, then a search",
         L"1 2 3 4 5; (",
         {"0:source.test 8:number 9:source.test 11:paren 12:source.test"}},
        {"an answer kept from an earlier step",
         L"if x if foo(",
         {"0:keyword 2:source.test 3:xs 4:source.test 5:keyword 7:source.test 8:call 11:paren 12:source.test"}},
        // Beside a unit outside ASCII the engine says where a word ends.
        {"a word unit outside ASCII before", L"\u00e9if if", {"0:source.test 4:keyword 6:source.test"}},
        {"a word unit outside ASCII after", L"if\u00e9 foo", {"0:source.test 4:keyword 7:source.test"}},
        {"a unit outside ASCII that is no word unit", L"\u00a0if\u00a0", {"0:source.test 1:keyword 3:source.test"}},
    };
    for (const ParseCase& c : cases)
        EXPECT_TRUE(parsesAs(c.text, c.lines)) << c.name;
}

// Names of rules and captures that take the text of the match's groups.
class LineParserCaptureNameTest : public GrammarFixture {
protected:
    void SetUp() override {
        corvel::ParserRule* root = grammar.root();
        corvel::ParserRule* type = grammar.match(root, L"\\b(struct|union)\\s+(\\w+)", L"storage.type.$1.c");
        grammar.capture(type, 2, L"entity.name.$2");
        corvel::ParserRule* tag = grammar.block(root, L"<(\\w+)>", L"</(\\1)>", L"meta.tag.$1");
        tag->addChild(corvel::RegExLiteral(L"<(\\w+)>", L""), tag);
        grammar.capture(tag, 1, L"end.$1", true);
        grammar.match(root, L"(a)|(b)", L"x.$1.$2");
        grammar.match(root, L"\\$x\\d", L"cost.$x");
    }
};

TEST_F(LineParserCaptureNameTest, CaptureReferencesTakeTheGroupsText) {
    const ParseCase cases[] = {
        {"a match rule's name and a capture's name",
         L"struct point;",
         {"0:storage.type.struct.c 7:entity.name.point 12:source.test"}},
        {"another text, another scope", L"union u", {"0:storage.type.union.c 6:entity.name.u 7:source.test"}},
        {"a begin rule's name holds on the lines below, end captures take the end match's text",
         L"<div>\nx</div> y",
         {"0:meta.tag.div", "0:meta.tag.div 3:end.div 6:meta.tag.div 7:source.test"}},
        {"nested blocks of one rule with two texts",
         L"<a>\n<b>\n</b></a>",
         {"0:meta.tag.a", "0:meta.tag.b", "0:meta.tag.b 2:end.b 3:meta.tag.b 4:meta.tag.a 6:end.a 7:meta.tag.a"}},
        {"a group that did not match gives nothing", L"b", {"0:x..b 1:source.test"}},
        {"a dollar without a digit stays", L"$x1", {"0:cost.$x 3:source.test"}},
    };
    for (const ParseCase& c : cases)
        EXPECT_TRUE(parsesAs(c.text, c.lines)) << c.name;
}
