#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/Snippet.h"
#include "corvel/bundles/SnippetInstantiation.h"
#include "corvel/bundles/SnippetManager.h"
#include "corvel/bundles/SnippetReader.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/value/Values.h"

#include "../../service/document/tests/support/ControllerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using corvel::DocumentController;
using corvel::Selection;

class SnippetInsertionTest : public documenttest::ControllerFixture {
protected:
    void insert(const std::wstring& content) {
        std::unique_ptr<corvel::SnippetModel> model = corvel::parseSnippet(content);
        controller->beginEdit(DocumentController::EDIT_WRITE);
        corvel::SnippetManager::insertSnippet(*controller, *model);
        controller->endEdit();
    }
    // The text, its two words selected.
    void selectBothWordsOf(const std::wstring& twoWords) {
        setText(twoWords);
        const int32_t blank = static_cast<int32_t>(twoWords.find(L' '));
        controller->beginEdit(DocumentController::EDIT_READ);
        selection()->selectOffsets(0, blank, Selection::ID_NORMAL);
        selection()->addSelection(controller->offsetToPosition(blank + 1),
                                  controller->offsetToPosition(static_cast<int32_t>(twoWords.size())),
                                  Selection::ID_NORMAL);
        controller->endEdit();
    }
    // A snippet inserted where the text and selections stand, and Q typed into its first field.
    struct Typed {
        const wchar_t* content;
        const wchar_t* inserted;
        const wchar_t* typed;
    };
    void insertAndType(const Typed& row) {
        insert(row.content);
        EXPECT_EQ(row.inserted, text()) << ::testing::PrintToString(row.content);
        type(L"Q");
        EXPECT_EQ(row.typed, text()) << ::testing::PrintToString(row.content);
    }
};

TEST_F(SnippetInsertionTest, InsertsAtEveryRangeWithThePrimaryRangesFieldsAsMasters) {
    const Typed rows[] = {
        {L"[$SELECTED_TEXT:${1:v}]", L"[one:v] [two:v]", L"[one:Q] [two:Q]"},
        // Found by fuzzing: with a loop of mirrors, typing into the first field removed text
        // around the fields (the fuzzer's snippet stopped on an edit outside the document).
        {L"${1:a$2}[${2:b$1}]", L"ab[b] ab[b]", L"Q[b] Q[b]"},
    };
    for (const Typed& row : rows) {
        selectBothWordsOf(L"one two");
        insertAndType(row);
    }
}

TEST_F(SnippetInsertionTest, WithoutTabStopsTheCaretEndsAfterTheText) {
    setText(L"x");
    selectOffsets(1, 1);
    insert(L"abc");
    EXPECT_EQ(L"xabc", text());
    EXPECT_EQ(4, caret());
}

TEST_F(SnippetInsertionTest, LinesTakeTheInsertionLinesIndentation) {
    setText(L"\tif");
    selectOffsets(3, 3);
    insert(L" {\n    $0\n}");
    // Hard tabs of width 4: the four spaces become a tab.
    EXPECT_EQ(L"\tif {\n\t\t\n\t}", text());
}

// Caught: the insertion opened a change batch it never closed, so no change reached the
// views again: the fields stayed painted after the snippet was left, every later edit too.
TEST_F(SnippetInsertionTest, ChangesReachTheViewsAfterAnInsertion) {
    int notified = 0;
    auto count = [](void* counter, DocumentController*, const DocumentController::ChangeRecord*) {
        ++*static_cast<int*>(counter);
    };
    controller->changed.add(count, &notified);
    setText(L"x");
    selectOffsets(1, 1);
    insert(L"(${1:a}, ${2:b})$0");
    EXPECT_LT(0, notified) << "the insertion itself";
    const int before = notified;
    type(L"k");
    EXPECT_EQ(L"x(k, b)", text());
    EXPECT_LT(before, notified) << "typing into a field after the insertion";
    controller->changed.remove(count, &notified);
}

// Found by fuzzing: a mirror inside its own field copied the field into itself, which
// changed the field, without end; so did a mirror inside a field that the mirrored field's
// text copies, through its own mirrors or through other fields': the text grew with copies of
// copies. The mirror that would close the loop stays empty; the other mirrors, and a mirror of
// one field inside another where no loop is, follow as before.
TEST_F(SnippetInsertionTest, AMirrorThatWouldCopyItsOwnFieldStaysEmpty) {
    const Typed rows[] = {
        {L"${1:a $1} $1", L"a  a ", L"Q Q"},
        {L"[${1:out ${2:in${1/(\\w+)/\\u$1/g} $2}}] ${1/(\\w+)/\\u$1/g}", L"[out in ] Out In ", L"[Q] Q"},
        {L"${1:a$2}(${2:b})", L"ab(b)", L"Q(b)"},
        {L"${1:name$0}(${2:args}):${0:pa$1ss}", L"namepass(args):pass", L"Q(args):pass"},
        {L"${1:a$3} ${3:b${4:c$1}}", L"abc bc", L"Q bc"},
        {L"${3:b${4:c$1}} ${1:a$4}", L"bca a", L"bcQ Q"},
    };
    for (const Typed& row : rows) {
        setText(L"");
        insertAndType(row);
    }
}

// Caught: a transformation mirror beside other mirrors of its field showed the field's text
// as it was, at the insertion and as the field was typed into.
TEST_F(SnippetInsertionTest, TransformationMirrorsShowTheFieldTransformed) {
    struct Row {
        const wchar_t* content;
        const wchar_t* inserted;
        const wchar_t* typed;
        const wchar_t* after;
    };
    const Row rows[] = {
        {L"${1:word} U=${1/(.+)/\\U$1/} u=${1/^(.)/\\u$1/} g=${1/a/b/g} c=${1/(x)?.*/(?1:hasx:nox)/}$0",
         L"word U=WORD u=Word g= c=nox", L"banana", L"banana U=BANANA u=Banana g=bbnbnb c=nox"},
        {L"for (${1:i} = 0; $1 < n; $1++) /* ${1/(.+)/\\U$1/} */", L"for (i = 0; i < n; i++) /* I */", L"idx",
         L"for (idx = 0; idx < n; idx++) /* IDX */"},
        // The only mirror; a text its pattern does not match shows nothing.
        {L"${1:ward} ${1/a/b/}", L"ward wbrd", L"word", L"word "},
        // Beside a plain mirror, likewise.
        {L"${1:ward} ${1/a/b/} $1", L"ward wbrd ward", L"word", L"word  word"},
    };
    for (const Row& row : rows) {
        setText(L"");
        insert(row.content);
        EXPECT_EQ(row.inserted, text()) << ::testing::PrintToString(row.content);
        type(row.typed);
        EXPECT_EQ(row.after, text()) << ::testing::PrintToString(row.content);
    }
}

TEST_F(SnippetInsertionTest, AVariableThatItsPatternDoesNotMatchInsertsNothing) {
    setText(L"one");
    selectOffsets(0, 3);
    insert(L"[${SELECTED_TEXT/z/y/}|${SELECTED_TEXT/o/0/}]");
    EXPECT_EQ(L"[|0ne]", text());
}

class ActiveHost : public corvel::BundleUiHost {
public:
    DocumentController* getActiveController() override { return controller; }
    DocumentController* controller = nullptr;
};

TEST_F(SnippetInsertionTest, RunningASnippetThatDoesNotParseChangesNothing) {
    setText(L"keep");
    selectOffsets(4, 4);
    ActiveHost host;
    host.controller = controller;
    corvel::BundleManager bundles(&host);
    corvel::SnippetManager snippets(bundles, host);
    corvel::Snippet* snippet =
        static_cast<corvel::Snippet*>(snippets.createEntry(corvel::SNIPPET_TYPE_ID, zem::Uuid()));
    std::unique_ptr<zem::Value> bad(zem::parseJasmine(L"{title: 'Bad', content: '${1:abc'}"));
    snippet->readProperties(static_cast<zem::DictionaryValue*>(bad.get()));
    snippets.installEntry(snippet);
    ASSERT_NE(nullptr, snippet->getAction());
    EXPECT_THROW(snippet->getAction()->run(), zem::ParserException);
    EXPECT_EQ(L"keep", text());
    EXPECT_EQ(0, controller->getEditDepth());
    std::unique_ptr<zem::Value> good(zem::parseJasmine(L"{title: 'Good', content: '!'}"));
    snippet->readProperties(static_cast<zem::DictionaryValue*>(good.get()));
    snippet->getAction()->run();
    EXPECT_EQ(L"keep!", text());
    snippets.uninstallEntry(snippet);
    snippet->release();
}

TEST(SnippetEnvironmentTest, ReindentsEachLine) {
    corvel::SnippetEnvironment environment;
    environment.tabWidth = 4;
    environment.lineIndentWidth = 4;
    EXPECT_EQ(L"a\n\t\tb\n\t  c", environment.reindent(L"a\n\tb\n  c"));
    environment.softTabs = true;
    EXPECT_EQ(L"  a\n        b", environment.reindent(L"  a\n    b"));
}

TEST(SnippetEnvironmentTest, ALineIndentedOffTheTabStopsAddsItsColumnsToTheSnippets) {
    corvel::SnippetEnvironment environment;
    environment.tabWidth = 4;
    environment.lineIndentWidth = 6; // a tab and two spaces
    EXPECT_EQ(L"while (x) {\n\t\t  \n\t  }", environment.reindent(L"while (x) {\n\t\n}"));
    environment.softTabs = true;
    EXPECT_EQ(L"{\n          a\n      }", environment.reindent(L"{\n\ta\n}"));
}

} // namespace
