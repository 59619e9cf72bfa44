/*
 * Checks that a pattern is read into the right tree, and that a pattern whose syntax is not
 * followed is reported as unknown. Rows of pattern and expected text go through readsAs, which
 * reads the pattern, has the engine compile whatever was read, and compares the tree as describe
 * writes it out. Character classes take a second path: classAsEngine tries one unit after another
 * on both the engine and the class's unit set, so the engine is the reference there and no
 * expected set is written down. An unknown tree is not walked: known() is asked before root().
 */
#include "corvel/document/PatternTree.h"
#include "support/ShownText.h"
#include "zem/text/RegEx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using corvel::PatternTree;

// The tree as text: one letter a node, children in brackets; repeats with their counts
// and greed.
std::string describe(const PatternTree& tree, const PatternTree::Node& node) {
    // The text is built by recursion: the node's own letter first, then its children in order.
    // "a{2}?b" gives S[R0,1[R2,2[a]] b], a sequence of an optional repeat, which holds the exact
    // repeat of a, and then b.
    std::string out;
    switch (node.kind) {
    case PatternTree::CHAR:
        // Units outside 0x20 to 0x7F are shown as a decimal number, not in hexadecimal: \e is U+27
        // and the character U+1F600 is U+128512.
        out = node.codePoint >= 0x20 && node.codePoint < 0x80 ? std::string(1, static_cast<char>(node.codePoint))
                                                              : "U+" + std::to_string(node.codePoint);
        break;
    case PatternTree::CLASS:
        // A count of zero is left out, so a plain C stands for a class without a member count,
        // such as \w or the range [a-\U0001F600], while [\U0001F600a] is C2.
        out = node.memberCount ? "C" + std::to_string(node.memberCount) : "C";
        break;
    case PatternTree::ANY:
        out = ".";
        break;
    case PatternTree::ASSERTION:
        out = std::string("@") + static_cast<char>(node.assertion);
        break;
    case PatternTree::OPAQUE_TEXT:
        out = "?";
        break;
    case PatternTree::SEQUENCE:
        out = "S";
        break;
    case PatternTree::ALTERNATION:
        out = "A";
        break;
    case PatternTree::GROUP:
        out = node.group == PatternTree::CAPTURING ? "G"
              : node.group == PatternTree::ATOMIC  ? "G>"
              : node.group == PatternTree::NAMED   ? "G<>"
                                                   : "G:";
        break;
    case PatternTree::LOOK_AROUND:
        out = std::string("L") + (node.behind ? "<" : "") + (node.negative ? "!" : "=");
        break;
    case PatternTree::REPEAT:
        // An open upper end leaves nothing after the comma: a{2,} is R2, and a{,2} is R0,2. The
        // last mark is ? for lazy and + for possessive; a greedy repeat has none.
        out = "R" + std::to_string(node.least) + "," +
              (node.most == PatternTree::MANY ? "" : std::to_string(node.most)) +
              (node.greed == PatternTree::LAZY         ? "?"
               : node.greed == PatternTree::POSSESSIVE ? "+"
                                                       : "");
        break;
    }
    // A node without children gets no brackets, which is how the empty alternative of "a|" comes
    // out as a bare S.
    const PatternTree::Node* child = tree.child(node);
    if (!child)
        return out;
    out += "[";
    for (; child; child = tree.next(*child))
        out += describe(tree, *child) + (tree.next(*child) ? " " : "");
    return out + "]";
}

struct TreeCase {
    const wchar_t* pattern;
    const char* tree; // null: not read
};

::testing::AssertionResult readsAs(const TreeCase& c) {
    PatternTree tree = PatternTree::read(c.pattern, zem::REGEX_CAPTURE_GROUP);
    // Whatever is read must be a pattern the engine takes.
    if (tree.known() && !zem::RegEx::create(c.pattern)->isCompiled())
        return ::testing::AssertionFailure() << documenttest::shown(c.pattern) << " is read but does not compile";
    // Both sides become text, with "unknown" for a pattern that is not read, so one comparison
    // also catches a pattern that was read although the row expects null, and the reverse.
    const std::string got = tree.known() ? describe(tree, tree.root()) : "unknown";
    const std::string want = c.tree ? c.tree : "unknown";
    if (got == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << documenttest::shown(c.pattern) << ": expected " << want << ", got " << got;
}

// The Ruby syntax's repeats as the engine itself reads them (each row was tried against
// it): a ? after {n} makes it optional, a + after any counted repeat repeats it again, a
// brace that is not a count is text, and repeats may follow one another.
TEST(PatternTreeTest, RepeatsFollowTheRubySyntax) {
    const TreeCase cases[] = {
        {L"a{2}?b", "S[R0,1[R2,2[a]] b]"},
        {L"a{1,2}?b", "S[R1,2?[a] b]"},
        {L"a{,2}b", "S[R0,2[a] b]"},
        {L"a{2,}b", "S[R2,[a] b]"},
        {L"a{2}+b", "S[R1,[R2,2[a]] b]"},
        {L"a{1,2}+b", "S[R1,[R1,2[a]] b]"},
        {L"a{2}??b", "S[R0,1?[R2,2[a]] b]"},
        {L"a{1,2,3}b", "S[a { 1 , 2 , 3 } b]"},
        {L"a{,}b", "S[a { , } b]"},
        {L"a{ 2}b", "S[a {   2 } b]"},
        {L"a{x}", "S[a { x }]"},
        {L"a|{x}", "A[S[a] S[{ x }]]"},
        {L"\\d{3}?x", "S[R0,1[R3,3[C]] x]"},
        {L"(?:ab){2}?c", "S[R0,1[R2,2[G:[S[a b]]]] c]"},
        {L"a++b", "S[R1,+[a] b]"},
        {L"a*?b", "S[R0,?[a] b]"},
        {L"a?+a", "S[R0,1+[a] a]"},
        {L"a**b", "S[R0,[R0,[a]] b]"},
        {L"a{2}{3}", "S[R3,3[R2,2[a]]]"},
        {L"a{01}", "S[R1,1[a]]"},
        // The engine refuses these: a repeat of nothing, of an assertion, or reversed.
        {L"{2}a", nullptr},
        {L"a|*b", nullptr},
        {L"^*a", nullptr},
        {L"(?=a)*a", nullptr},
        {L"a{99999999}", nullptr},
        {L"a{2,1}b", nullptr},
    };
    for (const TreeCase& c : cases)
        EXPECT_TRUE(readsAs(c));
}

// A character above U+FFFF is one item: a repeat or a class takes all of it.
TEST(PatternTreeTest, CodePointsAboveTheFirstPlaneAreOneItem) {
    // The count in C2 shows that the wide character is one member, even where wchar_t has 16 bits
    // and the pattern spells it with two units. Half a pair, leading or trailing, makes the whole
    // pattern unknown.
    const TreeCase cases[] = {
        {L"\U0001F600?x", "S[R0,1[U+128512] x]"},
        {L"[\U0001F600a]", "S[C2]"},
        {L"[a-\U0001F600]", "S[C]"},
        {L"\xD83Dx", nullptr}, // half a pair
        {L"x\xDE00", nullptr},
    };
    for (const TreeCase& c : cases)
        EXPECT_TRUE(readsAs(c));
}

// Groups, look-arounds, assertions and references; what the reading does not know is not
// read at all.
TEST(PatternTreeTest, GroupsAndEscapes) {
    // Two outcomes differ here. Text such as \1 or (?i:a|(b)) becomes one opaque node and the
    // reading goes on, so the c after it is still seen; a null row gives up the whole pattern.
    // Opaque text must still be well formed, as (?i:[) shows. A (?#...) comment leaves no node,
    // and the * inside it repeats nothing.
    const TreeCase cases[] = {
        {L"(a)(?:b)(?>c)(?<n>d)", "S[G[S[a]] G:[S[b]] G>[S[c]] G<>[S[d]]]"},
        {L"(?=a)(?!b)(?<=c)(?<!d)", "S[L=[S[a]] L![S[b]] L<=[S[c]] L<![S[d]]]"},
        {L"^\\A\\b\\B\\G\\z\\Z$", "S[@^ @A @b @B @G @z @Z @$]"},
        {L"(a)\\1", "S[G[S[a]] ?]"},
        {L"(?<n>a)\\k<n>", "S[G<>[S[a]] ?]"},
        {L"a(?#x*)b", "S[a b]"},
        {L"\\t\\e\\.\\/", "S[U+9 U+27 . /]"},
        {L"a|", "A[S[a] S]"},
        {L"\\w\\h.", "S[C C .]"},
        {L"(?i)a", nullptr},
        {L"(?i:a|(b))c", "S[? c]"},
        {L"(?m:.)", "S[?]"},
        {L"(?i:[)", nullptr},
        {L"(?x:a)", nullptr},
        {L"(?-i:a)", nullptr},
        {L"(?x)a", nullptr},
        {L"a\\Kb", nullptr},
        {L"\\x41", nullptr},
        {L"\\u0041", nullptr},
        {L"\\p{Alpha}", nullptr},
        {L"\\R", nullptr},
        {L"\\12", nullptr},
        {L"(?~a)", nullptr},
        {L"(?'n'a)", nullptr},
        {L"(a", nullptr},
        {L"a)", nullptr},
        {L"a\\", nullptr},
    };
    for (const TreeCase& c : cases)
        EXPECT_TRUE(readsAs(c));
    // Options that change what plain letters or blanks mean make even "ab" unknown, since the tree
    // has no place to record them.
    EXPECT_FALSE(PatternTree::read(L"ab", zem::REGEX_IGNORE_CASE).known());
    EXPECT_FALSE(PatternTree::read(L"ab", zem::REGEX_EXTENDED).known());
    EXPECT_EQ(2, PatternTree::read(L"(a)(?:(b))", 0).captures());
    // Two groups are written but one capture is expected: with no options given, a plain group and
    // a named one do not add up to two.
    EXPECT_EQ(1, PatternTree::read(L"(a)(?<n>b)", 0).captures());
    // A look-around counts as a level: the outer group, the look-ahead and the (b) in it make 3,
    // while the branch through (a) reaches 2.
    EXPECT_EQ(3, PatternTree::read(L"((a)|(?=(b)))", 0).groupDepth());
}

// The ASCII units of each class read as the engine matches them, unit by unit; from 128
// on the class says it may hold some whenever the engine matches one.
::testing::AssertionResult classAsEngine(const wchar_t* pattern) {
    PatternTree tree = PatternTree::read(pattern, zem::REGEX_CAPTURE_GROUP);
    // The root is a sequence even for a single item, so the class under test is its first child.
    // For an unknown tree the null stands in and the next check reports it.
    const PatternTree::Node* item = tree.known() ? tree.child(tree.root()) : nullptr;
    if (!item || item->kind != PatternTree::CLASS)
        return ::testing::AssertionFailure() << documenttest::shown(pattern) << " is not read as a class";
    zem::RegExPtr regex = zem::RegEx::create(pattern);
    if (!regex->isCompiled())
        return ::testing::AssertionFailure() << documenttest::shown(pattern) << " does not compile";
    std::unique_ptr<zem::MatchResultsRegEx> results = zem::createMatchResultsRegEx();
    const wchar_t others[] = {0xE9, 0x4E00, 0x663, 0xA0, 0x2003, 0x85, 0x2028, 0xD83D};
    // One loop covers both ranges: 0 to 127 are the units themselves, and 128 to 135 index the
    // eight entries of others.
    for (int unit = 0; unit < 0x80 + int(sizeof others / sizeof others[0]); ++unit) {
        // The second unit is present in every round but counts as text only after 0xD83D, where
        // the length is 2 and the engine sees a whole pair. The end is passed as a pointer, so
        // unit 0 is tried as text and does not end it.
        const wchar_t text[3] = {unit < 0x80 ? static_cast<wchar_t>(unit) : others[unit - 0x80], 0xDE00, 0};
        const size_t length = text[0] == 0xD83D ? 2 : 1;
        zem::RegEx::match(results.get(), regex.get(), text, text + length, text);
        const bool engine = results->isMatched();
        const bool read = item->units.has(text[0]);
        // Below 128 the two must agree exactly. From 128 on the class may claim too much but not
        // too little: read 1 with engine 0 passes, read 0 with engine 1 fails, because a unit
        // wrongly left out would hide a match.
        if (engine != read && (engine || text[0] < 0x80))
            return ::testing::AssertionFailure()
                   << documenttest::shown(pattern) << " on unit " << int(text[0]) << ": engine " << engine << ", read " << read;
    }
    return ::testing::AssertionSuccess();
}

TEST(PatternTreeTest, ClassesHoldWhatTheEngineMatches) {
    // A new row needs no expected result, but its first item must be read as a class. Several rows
    // turn on position: ] is a member when it comes first, - when it comes first or last, and
    // [:alpha:] without the outer brackets is a set of single characters. In [^a-z&&b] the ^
    // negates the whole intersection.
    const wchar_t* patterns[] = {
        L"\\w",
        L"\\W",
        L"\\d",
        L"\\D",
        L"\\s",
        L"\\S",
        L"\\h",
        L"\\H",
        L"[[:alnum:]]",
        L"[[:alpha:]]",
        L"[[:blank:]]",
        L"[[:cntrl:]]",
        L"[[:digit:]]",
        L"[[:graph:]]",
        L"[[:lower:]]",
        L"[[:print:]]",
        L"[[:punct:]]",
        L"[[:space:]]",
        L"[[:upper:]]",
        L"[[:xdigit:]]",
        L"[[:word:]]",
        L"[[:ascii:]]",
        L"[[:^alpha:]]",
        L"[[:^ascii:]]",
        L"[]a]",
        L"[^]a]",
        L"[a-]",
        L"[-a]",
        L"[a\\-z]",
        L"[\\]]",
        L"[\\b]",
        L"[a[bc]]",
        L"[a-z&&[^aeiou]]",
        L"[a-z&&b-y&&c]",
        L"[^a-z&&b]",
        L"[[a]&&[b]]",
        L"[\\w-]",
        L"[^\\w\\s]",
        L"[.]",
        L"[:alpha:]",
        L"[\\h]",
        L"[^\U0001F600]",
        L"[\U0001F600]",
        L"[\u00e9-\u00ff]",
        L"[ -~]",
        L"[\\e\\a]",
        L"[&]",
    };
    for (const wchar_t* pattern : patterns)
        EXPECT_TRUE(classAsEngine(pattern));
}

// Classes the engine refuses, or reads in ways not followed here, are not read.
TEST(PatternTreeTest, ClassesNotReadAreUnknown) {
    // One unread class makes the whole pattern unknown, not just that item. Small differences
    // decide: [\w-] is read in the test above but [\w-z] is not, and && needs something on both
    // sides.
    const TreeCase cases[] = {
        {L"[\\w-z]", nullptr},      {L"[a-\\d]", nullptr}, {L"[z-a]", nullptr},   {L"[[:foo:]]", nullptr},
        {L"[a&&]", nullptr},        {L"[&&a]", nullptr},   {L"[a-c-e]", nullptr}, {L"[\\x41]", nullptr},
        {L"[\\p{Alpha}]", nullptr}, {L"[a", nullptr},      {L"[!--]", nullptr},   {L"[\\t-\\r]", nullptr},
    };
    for (const TreeCase& c : cases)
        EXPECT_TRUE(readsAs(c));
}

} // namespace
