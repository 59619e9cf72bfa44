/*
 * Checks how a ParserRule turns its end pattern and its children's patterns into compiled
 * expressions, and how a repository numbers, finds and frees rules. End patterns with
 * back-references go through two steps: makeEndTemplate replaces each reference with a marker,
 * then buildEndPattern fills the markers from captured text and compiles the result. Child
 * patterns are joined into one expression, whose first matched group leads back to the child
 * through childForGroup. There is no shared fixture, but the live-rule count and the held scan
 * patterns reach beyond a single test, so the tests that use them compare against a baseline they
 * take themselves.
 */
#include "corvel/document/ParserRule.h"
#include "corvel/document/ParserRuleRepository.h"
#include "support/LogCapture.h"
#include "zem/text/MatchResults.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>

namespace {

using corvel::ParserRule;
using corvel::RegExLiteral;

// Makes template text printable in failure messages: the zero that marks a back-reference becomes
// <ref>, and a group number below 32 shows in decimal, so x\12y reads as x<ref><12>y.
std::string visible(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c == 0)
            out += "<ref>";
        else if (c < 32)
            out += "<" + std::to_string(int(c)) + ">";
        else
            out += static_cast<char>(c);
    }
    return out;
}

struct TemplateCase {
    const wchar_t* pattern;
    const wchar_t* options;
    const wchar_t* expected; // null: no template; back-references written as \0 and the number
    // Counted by hand because the expected text contains zeros, which would end an ordinary wide
    // string early. For \s*\1 the five characters are the backslash, s, *, the zero marker and the
    // group number 1.
    size_t expectedLength;
    // The options expected on the template. In the cases below the value is 256 with no letters,
    // 257 with i and 262 with x and m together.
    uint32_t bits;
};

::testing::AssertionResult templateIs(const TemplateCase& c) {
    std::unique_ptr<corvel::EndPatternTemplate> made = ParserRule::makeEndTemplate(RegExLiteral(c.pattern, c.options));
    // A null template is the right answer when the pattern has no back-reference, as with abc, so
    // this must be settled before made is dereferenced.
    if (!c.expected) {
        if (made)
            return ::testing::AssertionFailure() << "a template " << visible(made->text) << " where none was due";
        return ::testing::AssertionSuccess();
    }
    if (!made)
        return ::testing::AssertionFailure() << "no template";
    std::wstring expected(c.expected, c.expectedLength);
    if (made->text != expected)
        return ::testing::AssertionFailure() << visible(made->text) << ", expected " << visible(expected);
    if (made->options != c.bits)
        return ::testing::AssertionFailure() << "options " << made->options << ", expected " << c.bits;
    return ::testing::AssertionSuccess();
}

TEST(ParserRuleTest, EndTemplatesKeepEscapesAndMarkBackReferences) {
    // A group number takes one character after the marker, so 65535 is the largest that fits and
    // \70000 vanishes, leaving only z. Group 0 gives two zeros in a row, the marker and then the
    // number.
    const TemplateCase cases[] = {
        {L"\\s*\\1", L"", L"\\s*\0\1", 5, 256}, {L"abc", L"", nullptr, 0, 0},
        {L"\\\\1", L"", nullptr, 0, 0},                                           // an escaped backslash, then a digit
        {L"x\\12y", L"i", L"x\0\x0Cy", 4, 257}, {L"\\70000z", L"", L"z", 1, 256}, // past 65535: dropped
        {L"\\65535", L"", L"\0\xFFFF", 2, 256}, {L"^\\0$", L"xm", L"^\0\0$", 4, 262},
    };
    for (const TemplateCase& c : cases)
        EXPECT_TRUE(templateIs(c)) << visible(c.pattern);
}

struct SubstituteCase {
    const wchar_t* endPattern;
    const wchar_t* options;
    const wchar_t* captured; // the text of group 1
    const wchar_t* expected; // the pattern compiled, null when it must not compile
    const wchar_t* matches;  // a text the pattern must match whole
};

::testing::AssertionResult substitutes(const SubstituteCase& c) {
    // The result is dereferenced below without a check, so each case's end pattern must contain a
    // back-reference; without one makeEndTemplate returns null.
    std::unique_ptr<corvel::EndPatternTemplate> made =
        ParserRule::makeEndTemplate(RegExLiteral(c.endPattern, c.options));
    // The two leading characters put group 1 at offset 2, so a build that ignored the group's
    // start would pull << into the pattern.
    std::wstring text = std::wstring(L"<<") + c.captured;
    zem::MatchResultsSimple results;
    results.set(0, 0, static_cast<int>(text.size()));
    results.set(1, 2, static_cast<int>(text.size()));
    corvel::RegExPtr built = ParserRule::buildEndPattern(*made, results, text.c_str(), 0);
    if (!c.expected)
        return built ? ::testing::AssertionFailure() << "compiled " << visible(built->pattern())
                     : ::testing::AssertionSuccess();
    if (!built)
        return ::testing::AssertionFailure() << "did not compile";
    if (built->pattern() != c.expected)
        return ::testing::AssertionFailure() << visible(built->pattern()) << ", expected " << visible(c.expected);
    std::wstring subject(c.matches);
    std::unique_ptr<zem::MatchResultsRegEx> m(
        corvel::RegEx::match(nullptr, built.get(), subject.c_str(), subject.c_str() + subject.size(), subject.c_str()));
    // Comparing the text alone would not show that the escapes work; the compiled pattern must
    // also reach the end of the subject.
    if (m->getEnd(0) != static_cast<int>(subject.size()))
        return ::testing::AssertionFailure() << "does not match " << visible(subject);
    return ::testing::AssertionSuccess();
}

TEST(ParserRuleTest, SubstitutedTextMatchesOnlyItself) {
    // Captured text must lose its special meaning when inserted, so a.b|c(d) becomes a\.b\|c\(d\).
    // With x, blanks are skipped and # opens a comment, hence the escapes for both. The last case
    // stays uncompilable because its open parenthesis belongs to the end pattern, not to the
    // captured text.
    const SubstituteCase cases[] = {
        {L"\\1", L"", L"a.b|c(d)", L"a\\.b\\|c\\(d\\)", L"a.b|c(d)"},
        {L"^\\1$", L"", L"E-O+F", L"^E\\-O\\+F$", L"E-O+F"},
        {L"\\1", L"x", L"a b#c", L"a\\ b\\#c", L"a b#c"},
        {L"\\1", L"", L"[x]{2}", L"\\[x\\]\\{2\\}", L"[x]{2}"},
        {L"\\1\\9", L"", L"abc", L"abc", L"abc"}, // a group past the results inserts nothing
        {L"(\\1", L"", L"abc", nullptr, L""},
    };
    for (const SubstituteCase& c : cases)
        EXPECT_TRUE(substitutes(c)) << visible(c.captured);
}

TEST(ParserRuleTest, ChildrenAreAddedOnceAndBrokenPatternsLeftOut) {
    corvel::ParserRuleRepository repository;
    ParserRule* parent = repository.appendRule(std::make_unique<ParserRule>());
    ParserRule* child = repository.appendRule(std::make_unique<ParserRule>());
    ParserRule* broken = repository.appendRule(std::make_unique<ParserRule>());
    // The return value tells whether the child was already present, not whether the pattern is
    // good: it is false for a new child, true for a repeat, and false again for the broken one.
    EXPECT_FALSE(parent->addChild(RegExLiteral(L"(a)(b)", L""), child));
    EXPECT_TRUE(parent->addChild(RegExLiteral(L"c", L""), child)) << "the same child twice";
    // Must exist before getChildren is called, since that call is what logs the compile error.
    zemtest::LogCapture log;
    EXPECT_FALSE(parent->addChild(RegExLiteral(L"(", L""), broken));
    // Made ready for searching when first read: the broken child is logged and left out then.
    EXPECT_EQ(1u, parent->getChildren().size());
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(std::wstring::npos, log.lines()[0].text.find(L"RegExComposite::push: Error compiling partial RE"));
    int groupEnd = 0;
    EXPECT_EQ(child, parent->childForGroup(1, &groupEnd));
    // The end is exclusive: group 1 wraps the child's whole alternative and (a) and (b) take 2 and
    // 3, so the next free group is 4.
    EXPECT_EQ(4, groupEnd);
    // Only the wrapping group identifies a child; group 2 is a capture inside it. The output
    // pointer may be null.
    EXPECT_EQ(nullptr, parent->childForGroup(2, nullptr));
    ASSERT_NE(nullptr, parent->getChildPattern());
    EXPECT_TRUE(parent->getChildPattern()->isCompiled());
}

// The combined pattern is made from the children when first asked for; each child's
// alternative still starts at the group the child was given when it was added.
TEST(ParserRuleTest, TheCombinedPatternNamesEachChildByItsGroup) {
    corvel::ParserRuleRepository repository;
    ParserRule* parent = repository.appendRule(std::make_unique<ParserRule>());
    ParserRule* pair = repository.appendRule(std::make_unique<ParserRule>());
    ParserRule* letter = repository.appendRule(std::make_unique<ParserRule>());
    ParserRule* twice = repository.appendRule(std::make_unique<ParserRule>());
    parent->addChild(RegExLiteral(L"(a)(b)", L""), pair);
    parent->addChild(RegExLiteral(L"x", L"i"), letter);
    // With pair on groups 1 to 3 and letter on 4, this child is wrapped by group 5 and its (q)
    // becomes group 6. Its \1 therefore has to refer to group 6 in the combined pattern.
    parent->addChild(RegExLiteral(L"(q)\\1", L""), twice);
    const corvel::RegEx* combined = parent->getChildPattern();
    ASSERT_NE(nullptr, combined);
    struct Case {
        const wchar_t* text;
        ParserRule* child;
        int groupEnd;
    } cases[] = {{L"ab", pair, 4}, {L"X", letter, 5}, {L"qq", twice, 7}};
    for (const Case& c : cases) {
        const int length = static_cast<int>(wcslen(c.text));
        std::unique_ptr<corvel::MatchResultsRegEx> results(
            corvel::RegEx::match(nullptr, combined, c.text, c.text + length, c.text));
        ASSERT_TRUE(results && results->isMatched()) << visible(c.text);
        int groupEnd = 0;
        EXPECT_EQ(c.child, parent->childForGroup(results->getFirstMatchedGroup(), &groupEnd)) << visible(c.text);
        EXPECT_EQ(c.groupEnd, groupEnd) << visible(c.text);
    }
    // The q alternative needs a second q. The x at the next position would suit letter, so this
    // also relies on match trying the start position only.
    const wchar_t* once = L"qx";
    std::unique_ptr<corvel::MatchResultsRegEx> results(corvel::RegEx::match(nullptr, combined, once, once + 2, once));
    EXPECT_FALSE(results && results->isMatched()) << "the back-reference stays the child's own";
}

// Patterns are compiled once whatever rule and grammar hold them, and kept while held.
TEST(ParserRuleTest, ScanPatternsAreSharedByTextAndOptions) {
    // A text no other rule is likely to use: another holder of the same pattern would keep it
    // alive and upset the count at the end.
    const std::wstring text = L"shared-by-text-and-options\\s+";
    std::shared_ptr<const corvel::ScanPattern> first = corvel::ScanPattern::compile(text, 0, 0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, corvel::ScanPattern::compile(text, 0, 0));
    std::shared_ptr<const corvel::ScanPattern> caseless = corvel::ScanPattern::compile(text, zem::REGEX_IGNORE_CASE, 0);
    EXPECT_NE(first, caseless);
    EXPECT_EQ(nullptr, corvel::ScanPattern::compile(L"(", 0, 0));
    // Pruning first clears patterns nobody holds any more, so the baseline includes first and
    // caseless but no leftovers, and releasing the two lowers it by exactly 2.
    size_t held = corvel::ScanPattern::prune();
    first.reset();
    caseless.reset();
    EXPECT_EQ(held - 2, corvel::ScanPattern::prune());
}

TEST(ParserRuleTest, EndPatternsAreStaticOrTemplates) {
    ParserRule fixed, templated, broken, matchOnly;
    fixed.setEndPattern(RegExLiteral(L"\\*/", L""));
    templated.setEndPattern(RegExLiteral(L"^\\1$", L""));
    broken.setEndPattern(RegExLiteral(L"(", L""));
    EXPECT_TRUE(fixed.getStaticEnd() && fixed.getStaticEnd()->isCompiled());
    EXPECT_EQ(nullptr, fixed.getEndTemplate());
    EXPECT_TRUE(templated.getEndTemplate() && !templated.getStaticEnd());
    EXPECT_TRUE(broken.isBeginRule()) << "a broken end pattern still opens a scope";
    // A broken pattern without back-references still yields a static end object, just an
    // uncompiled one, so a non-null getStaticEnd does not mean it can be used for matching.
    EXPECT_FALSE(broken.getStaticEnd()->isCompiled());
    EXPECT_FALSE(matchOnly.isBeginRule());
}

TEST(ParserRuleTest, RepositoryNumbersFromOneAndTheFirstNameWins) {
    // The count covers every live rule in the process, so only the difference from this value is
    // meaningful.
    int before = ParserRule::liveCount();
    {
        corvel::ParserRuleRepository repository;
        auto firstMade = std::make_unique<ParserRule>();
        auto secondMade = std::make_unique<ParserRule>();
        // Raw pointers are taken before the moves below empty the unique_ptrs; they stay valid for
        // as long as the repository lives.
        ParserRule* first = firstMade.get();
        ParserRule* second = secondMade.get();
        first->setScopeName(L"string.quoted");
        second->setScopeName(L"string.quoted");
        EXPECT_EQ(first, repository.appendRule(std::move(firstMade)));
        EXPECT_EQ(second, repository.appendRule(std::move(secondMade)));
        EXPECT_EQ(1, first->getId());
        EXPECT_EQ(2, second->getId());
        EXPECT_EQ(&repository, first->getRepository());
        EXPECT_TRUE(repository.addRule(first));
        // Appending gives ownership and a number, while addRule registers the scope name. The
        // refused second rule therefore stays reachable as number 2, though its name leads to the
        // first.
        EXPECT_FALSE(repository.addRule(second));
        EXPECT_EQ(first, repository.findRule(L"string.quoted"));
        // Names are matched whole, so a leading part such as string finds nothing.
        EXPECT_EQ(nullptr, repository.findRule(L"string"));
        EXPECT_EQ(second, repository.getRule(2));
        EXPECT_EQ(nullptr, repository.getRule(3));
        EXPECT_EQ(before + 2, ParserRule::liveCount());
    }
    EXPECT_EQ(before, ParserRule::liveCount()) << "the repository deletes its rules";
}

} // namespace
