/*
 * Checks regular-expression substitution, first by calling transform on plain strings and then
 * inside a snippet whose mirrors follow a field. The string checks compare both the returned flag
 * and the output, so a failed match must also leave the output alone. The mirror checks build a
 * snippet by hand, read the document once after insertion and once after typing over the field,
 * and compare both texts with one row of expectations. Failures in both parts name the pattern,
 * format and options that caused them.
 */
#include "corvel/document/SpanTransformation.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/SpanContext.h"
#include "support/ControllerFixture.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>

namespace {

// Cuts each wide unit down to one char, which keeps ASCII as it is. It serves only the failure
// messages; the comparisons themselves use the wide strings.
std::string narrow(const std::wstring& w) {
    return std::string(w.begin(), w.end());
}

// expected null: nothing matched (out stays as given).
::testing::AssertionResult transformsAs(const wchar_t* pattern, const wchar_t* format, const wchar_t* options,
                                        const std::wstring& text, const wchar_t* expected) {
    // The constructor takes the format before the pattern, the other way round from this helper's
    // own parameters.
    corvel::SpanTransformation transformation(format, pattern, options);
    std::wstring out = L"untouched";
    bool matched = transformation.transform(text, out);
    // Flag and text have to agree: with expected null, transform must return false and leave
    // "untouched" in out, as for z over banana.
    if ((expected == nullptr) == !matched && out == (expected ? expected : L"untouched"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << narrow(pattern) << "/" << narrow(format) << "/" << narrow(options)
                                         << " over \"" << narrow(text) << "\" gave " << matched << " \"" << narrow(out)
                                         << "\"";
}

TEST(SpanTransformationTest, SubstitutesFirstOrEveryMatch) {
    EXPECT_TRUE(transformsAs(L"a", L"b", L"g", L"banana", L"bbnbnb"));
    EXPECT_TRUE(transformsAs(L"a", L"b", L"", L"banana", L"bbnana"));
    // x* matches the empty text before a and again before b, which gives -a-b; the empty match
    // after b adds nothing.
    EXPECT_TRUE(transformsAs(L"x*", L"-", L"g", L"ab", L"-a-b"));
    EXPECT_TRUE(transformsAs(L"(\\w+) (\\w+)", L"$2 $1", L"", L"hello world", L"world hello"));
    EXPECT_TRUE(transformsAs(L"^(.)", L"\\u$1", L"", L"word", L"Word"));
    EXPECT_TRUE(transformsAs(L"A", L"b", L"i", L"aA", L"bA"));
    EXPECT_TRUE(transformsAs(L"z", L"b", L"g", L"banana", nullptr));
    EXPECT_TRUE(transformsAs(L"a", L"b", L"g", L"", nullptr));
    EXPECT_TRUE(transformsAs(L"(", L"b", L"g", L"a(b", nullptr));
}

TEST(SpanTransformationTest, APatternThatDoesNotCompileLeavesNoRegEx) {
    corvel::SpanTransformation transformation(L"b", L"(", L"");
    EXPECT_FALSE(transformation.transformElement());
}

TEST(SpanTransformationTest, TheJournalCanMakeOneByItsTag) {
    corvel::SpanTransformation first(L"b", L"a", L"");
    std::unique_ptr<corvel::Span> span(corvel::Span::create(corvel::SpanTransformation::CLASS_TAG));
    ASSERT_NE(nullptr, span);
    EXPECT_STREQ(L"SpanTransformation", span->getClassName());
}

// "<" field " " transformation [" " plain mirror] ">": field 1 holds "word" and the
// mirrors are filled as an insertion fills them.
class TransformationMirrorTest : public documenttest::ControllerFixture {
protected:
    // One substitution and what its mirror shows at each stage: shownForWord while the field holds
    // "word", shownForBanana once "banana" is typed over it.
    struct Row {
        const wchar_t* pattern;
        const wchar_t* format;
        const wchar_t* options;
        const wchar_t* shownForWord;
        const wchar_t* shownForBanana;
    };

    void build(const Row& row, bool withPlainMirror) {
        using corvel::DocumentController;
        using corvel::Span;
        setText(L"<>");
        controller->beginEdit(DocumentController::EDIT_WRITE);
        corvel::SpanBinding* binding = controller->getSpanBinding();
        // The rows of a test share one controller, so the spans of the row before must go before a
        // new snippet is attached at offset 1, between "<" and ">".
        binding->getRoot()->removeAllChildren();
        corvel::SpanContext* snippet =
            Span::attachWithText(controller, std::make_unique<corvel::SpanContext>(L"snippet.test", binding, 0),
                                 binding->getRoot(), 1, nullptr);
        Span* field = addText(snippet, L"word");
        snippet->setMaster(1, field);
        addText(snippet, L" ");
        // Both mirrors are attached without text; refreshMirrors below fills them from field 1
        // once all of them are registered.
        snippet->addMirror(
            1, Span::attachWithText(nullptr,
                                    std::make_unique<corvel::SpanTransformation>(row.format, row.pattern, row.options),
                                    snippet, -1, nullptr));
        if (withPlainMirror) {
            addText(snippet, L" ");
            snippet->addMirror(1, Span::attachWithText(nullptr, std::make_unique<Span>(), snippet, -1, nullptr));
        }
        snippet->refreshMirrors(controller);
        binding->setSpan(field);
        controller->endChangeBatch();
        controller->endEdit();
    }
    corvel::Span* addText(corvel::Span* parent, const wchar_t* text) {
        // The span's length is counted from the text, so the two cannot disagree. Position -1 puts
        // the span after its siblings, which gives the order field, blank, mirror.
        return corvel::Span::attachWithText(
            controller, std::make_unique<corvel::Span>(L"", static_cast<int32_t>(std::wcslen(text))), parent, -1, text);
    }
    ::testing::AssertionResult mirrorsAs(const Row& row, bool withPlainMirror) {
        build(row, withPlainMirror);
        const std::wstring plainForWord = withPlainMirror ? L" word" : L"";
        const std::wstring plainForBanana = withPlainMirror ? L" banana" : L"";
        const std::wstring inserted = text();
        // Offsets 1 to 5 cover the four units of "word", so typing replaces the field's content
        // and the mirrors have to follow. With \U$1 and a plain mirror the text goes from "<word
        // WORD word>" to "<banana BANANA banana>".
        selectOffsets(1, 5);
        type(L"banana");
        const std::wstring typed = text();
        if (inserted == L"<word " + std::wstring(row.shownForWord) + plainForWord + L">" &&
            typed == L"<banana " + std::wstring(row.shownForBanana) + plainForBanana + L">")
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << narrow(row.pattern) << "/" << narrow(row.format) << "/"
                                             << narrow(row.options) << (withPlainMirror ? " beside a plain mirror" : "")
                                             << " gave \"" << narrow(inserted) << "\" then \"" << narrow(typed) << "\"";
    }
};

// Caught: mirrors that are siblings were all given the field's text at once, a
// transformation's too, so `${1/(.+)/\U$1/}` beside another mirror of 1 showed the field as
// typed rather than in capitals.
TEST_F(TransformationMirrorTest, AMirrorShowsTheFieldTransformed) {
    // In the (x)?.* row neither text starts with x, so group 1 takes no part in the match and the
    // format's second branch, nox, is shown.
    const Row rows[] = {
        {L"(.+)", L"\\U$1", L"", L"WORD", L"BANANA"},
        {L"^(.)", L"\\u$1", L"", L"Word", L"Banana"},
        // A text the pattern does not match shows nothing.
        {L"a", L"b", L"g", L"", L"bbnbnb"},
        {L"a", L"b", L"", L"", L"bbnana"},
        {L"(x)?.*", L"(?1:hasx:nox)", L"", L"nox", L"nox"},
        // A pattern that does not compile shows nothing.
        {L"(", L"b", L"", L"", L""},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(mirrorsAs(row, true));
        EXPECT_TRUE(mirrorsAs(row, false));
    }
}

} // namespace
