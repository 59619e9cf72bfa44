/*
 * Opens a snippet in its form editor and checks the path of an edit: from the fields and the
 * content document into the editor state, from there into the snippet by the state's save, and
 * into the user file by the snippet's save. The open helper builds the editor, lays it out and
 * attaches a state, which fills the form. The tests then edit as a user would and look at the
 * modified flag, the error list and the line markers. Values that do not pass the check must fail
 * the save and leave the edits in place.
 */
#include "corvel/workspace/SnippetEditor.h"

#include "BundleEditorFixture.h"
#include "corvel/bundles/BundleEntryError.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/Editor.h"
#include "corvel/ui/afApp.h"
#include "corvel/ui/afKey.h"
#include "corvel/widgets/afControlEdit.h"
#include "corvel/widgets/afControlListView.h"
#include "corvel/widgets/afControlShortcut.h"
#include "corvel/widgets/afStandardWidgetKit.h"
#include "corvel/workspace/BundleEntrySourceEditor.h"
#include "zem/base/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using corvel::BundleEntryEditorState;
using corvel::DocumentController;
using corvel::SnippetEditor;
using corvel::SnippetEditorState;

namespace {

class SnippetEditorTest : public workspacetest::BundleEditorFixture {
protected:
    // The kit is set before the base fixture sets up and taken away after the base has torn down,
    // so it is there for as long as the fixture's widgets may need it.
    void SetUp() override {
        corvel::afApp::setWidgetKit(&kit);
        BundleEditorFixture::SetUp();
    }
    void TearDown() override {
        // States still attached to an editor are detached before they are destroyed, and all of
        // this happens before the base fixture tears down.
        for (auto& state : states) {
            if (state->getEditor())
                state->detach();
        }
        states.clear();
        BundleEditorFixture::TearDown();
        corvel::afApp::setWidgetKit(nullptr);
    }

    // The snippet of the text loaded from its file, its state shown in a new editor.
    SnippetEditorState* open(const std::wstring& text) {
        // Returns null when the text gives no snippet; the tests assert on that before they touch
        // the editor.
        snippet = loadSnippet(text);
        if (!snippet)
            return nullptr;
        editor = SnippetEditor::create(&host, managers);
        // Laid out as in its tab: fields without room take no typing.
        editor->setFrame(corvel::afRect(0, 0, 640, 480));
        editor->markLayoutNeeded();
        editor->measure(corvel::afMeasureSpec::make(corvel::afMeasureSpec::EXACTLY, 640),
                        corvel::afMeasureSpec::make(corvel::afMeasureSpec::EXACTLY, 480));
        editor->layout();
        // Set before the state is attached, so a change wrongly reported while the form is being
        // filled would be counted too.
        editor->modifiedCallback = {this, [](void* self, corvel::BundleEntryEditor*) {
                                        ++static_cast<SnippetEditorTest*>(self)->editorModified;
                                    }};
        // The fixture keeps ownership; the returned pointer is valid until TearDown clears the
        // list.
        states.emplace_back(editor->createState(snippet));
        auto* state = static_cast<SnippetEditorState*>(states.back().get());
        state->attach(editor);
        return state;
    }
    // Replaces a field's text as typing does (a plain WM_SETTEXT reports no change).
    static void retype(corvel::afControlEdit* edit, const std::wstring& text) {
        // The range 0 to -1 selects the whole text, so the replacement leaves nothing of the old
        // value.
        SendMessageW(edit->getHandle(), EM_SETSEL, 0, -1);
        SendMessageW(edit->getHandle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Inserts at the caret, which is at the start in a freshly opened state: typing x into a$1b
    // gives xa$1b.
    static void type(DocumentController* controller, const std::wstring& text) {
        controller->beginEdit(DocumentController::EDIT_WRITE);
        controller->insertString(text);
        controller->endEdit();
    }
    // A line may have no marker list or an empty one; both count as unmarked.
    static bool hasMarker(DocumentController* controller) {
        for (int32_t line = 0; line < controller->getLineCount(); ++line) {
            const auto* markers = controller->getLineMarkers(line);
            if (markers && !markers->empty())
                return true;
        }
        return false;
    }
    // The fixture's bundle has id 1, so n picks the snippet within it.
    std::wstring userFileOf(int n) {
        return savedText(L"user:bundles/web." + uuidText(1) + L".cvBundle/snippets/table." + uuidText(n) +
                         L".cvSnippet");
    }

    // Lives in the fixture because the application keeps using it until TearDown resets the
    // pointer.
    corvel::afStandardWidgetKit kit;
    corvel::Snippet* snippet = nullptr;
    SnippetEditor* editor = nullptr; // owned by the host
    std::vector<std::unique_ptr<BundleEntryEditorState>> states;
    int editorModified = 0;
};

// The form has no field for color, so its value tells whether a save keeps keys the editor does
// not show.
const wchar_t* const TABLE = L"{title: 'Table', scope: 'text.html', tab_trigger: 'tab', content: 'a$1b', "
                             L"color: 'kept'}";

} // namespace

TEST_F(SnippetEditorTest, FillsTheFormFromTheSnippet) {
    SnippetEditorState* state = open(TABLE);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(L"Table", editor->getTitleEdit()->getText());
    EXPECT_EQ(L"text.html", editor->getScopeEdit()->getText());
    EXPECT_EQ(L"tab", editor->getTabTriggerEdit()->getText());
    EXPECT_EQ(0, editor->getShortcut()->getKey());
    EXPECT_EQ(L"a$1b", state->getContent());
    // The view edits the state's own document, so text typed there needs no copying back.
    EXPECT_EQ(state->getController(), editor->getContentView()->getDocumentController());
    EXPECT_EQ(L"Snippet", editor->getCaption());
    // Showing the values is no change.
    EXPECT_FALSE(state->isModified());
    EXPECT_EQ(0, editorModified);
}

TEST_F(SnippetEditorTest, AppliesTheFormThroughItsFileKeepingKeysItDoesNotShow) {
    SnippetEditorState* state = open(TABLE);
    ASSERT_NE(nullptr, state);
    retype(editor->getTitleEdit(), L"Grid");
    editor->getShortcut()->setKey(0x0341); // Ctrl+Shift+A
    type(state->getController(), L"x");
    EXPECT_TRUE(state->isModified());
    // Three edits but one report: the callback runs when the state turns modified, not for each
    // change.
    EXPECT_EQ(1, editorModified);
    ASSERT_TRUE(state->save());
    EXPECT_EQ(L"Grid", snippet->getTitle());
    EXPECT_EQ(corvel::afKey::toString(0x0341), snippet->getShortcut());
    EXPECT_EQ(L"xa$1b", snippet->getContent());
    // The state's save has updated the snippet object; the snippet's own save must come before its
    // user file is read.
    ASSERT_TRUE(snippet->save());
    std::wstring file = userFileOf(2);
    EXPECT_NE(std::wstring::npos, file.find(L"Grid")) << file;
    EXPECT_NE(std::wstring::npos, file.find(L"kept")) << file;
}

// The expected message has three forms: null for a valid case, an empty text for an error whose
// wording is not compared, and any other text for an exact match with the first error.
struct CheckCase {
    const char* name;
    const wchar_t* title;
    const wchar_t* scope;
    const wchar_t* content;
    const wchar_t* firstError; // null: valid
};

TEST_F(SnippetEditorTest, ChecksTitleScopeAndContent) {
    SnippetEditorState* state = open(TABLE);
    ASSERT_NE(nullptr, state);
    const CheckCase cases[] = {
        {"valid", L"Table", L"text.html", L"a$1b", nullptr},
        {"empty title", L"", L"text.html", L"a$1b", L"Value is empty."},
        {"bad scope", L"Table", L"text.html (", L"a$1b", L""},
        {"bad content", L"Table", L"text.html", L"a${1:b", L""},
    };
    for (const CheckCase& c : cases) {
        // Each case sets all three values, so nothing carries over from the case before it. They
        // go straight into the state rather than through the form's fields.
        state->title = c.title;
        state->scope = c.scope;
        state->getController()->setText(c.content);
        bool valid = state->check();
        EXPECT_EQ(c.firstError == nullptr, valid) << c.name;
        if (!c.firstError)
            continue;
        // Stops the test here, since the first error is read next.
        ASSERT_GT(state->getErrors().size(), 0u) << c.name;
        if (*c.firstError) {
            EXPECT_EQ(c.firstError, state->getErrors().at(0)->getMessage()) << c.name;
        }
    }
}

TEST_F(SnippetEditorTest, ContentThatDoesNotParseIsListedAndMarked) {
    SnippetEditorState* state = open(L"{title: 'Table', content: \"one\\ntwo ${1:x\"}");
    ASSERT_NE(nullptr, state);
    // The errors are there right after opening, without a save or an explicit check.
    ASSERT_GT(state->getErrors().size(), 0u);
    // The form shows what the file holds, though the snippet did not take it.
    EXPECT_EQ(L"Table", editor->getTitleEdit()->getText());
    EXPECT_EQ(L"one\ntwo ${1:x", state->getContent());
    bool marked = false;
    // Looks at all lines, as the test does not depend on which one carries the marker.
    for (int32_t line = 0; line < state->getController()->getLineCount(); ++line) {
        if (const auto* markers = state->getController()->getLineMarkers(line))
            marked = marked || !markers->empty();
    }
    EXPECT_TRUE(marked);
}

TEST_F(SnippetEditorTest, AnInvalidScopeFailsTheApplyAndKeepsTheEdits) {
    SnippetEditorState* state = open(TABLE);
    ASSERT_NE(nullptr, state);
    retype(editor->getScopeEdit(), L"text.html (");
    EXPECT_FALSE(state->save());
    // A failed save must not clear the flag, or the refused edit could be taken for saved.
    EXPECT_TRUE(state->isModified());
    EXPECT_EQ(L"text.html (", editor->getScopeEdit()->getText());
}

// Once caught: a refused content showed neither its problem nor its marker until the tab
// was left and shown again.
TEST_F(SnippetEditorTest, ASaveShowsTheProblemsOfWhatItSavedOrRefused) {
    SnippetEditorState* state = open(TABLE);
    ASSERT_NE(nullptr, state);
    corvel::afControlListView* list = editor->getValidationList();
    // The list starts empty, so rows found after the refused save come from that save.
    ASSERT_EQ(0, list->getItemCount());
    DocumentController* content = state->getController();
    content->beginEdit(DocumentController::EDIT_WRITE);
    // Offset 4 is the end of a$1b, so the unclosed placeholder is appended after the valid text.
    content->getSelection()->selectOffsets(4, 4, corvel::Selection::ID_NORMAL);
    content->insertString(L" ${2:x");
    content->endEdit();
    EXPECT_FALSE(state->save());
    EXPECT_TRUE(state->isModified());
    EXPECT_GT(list->getItemCount(), 0);
    EXPECT_TRUE(hasMarker(content));
    content->beginEdit(DocumentController::EDIT_WRITE);
    // The text is now a$1b ${2:x, ten characters long. Removing four from offset 6 takes away {2:x
    // and leaves a$1b $, which parses.
    content->removeAt(6, 4);
    content->endEdit();
    ASSERT_TRUE(state->save());
    // The successful save has to clear both the list and the markers, not just stop adding to
    // them.
    EXPECT_EQ(0, list->getItemCount()) << "nothing of the refused text";
    EXPECT_FALSE(hasMarker(content));
}

TEST_F(SnippetEditorTest, AnEditAfterASaveMarksTheStateModifiedAgain) {
    SnippetEditorState* state = open(TABLE);
    ASSERT_NE(nullptr, state);
    retype(editor->getTitleEdit(), L"Grid");
    ASSERT_TRUE(state->save());
    // The flag must be down here, or the check after the second edit would pass without that edit
    // having counted.
    EXPECT_FALSE(state->isModified());
    // Once caught: the changed flag, still set, kept a second edit from counting.
    retype(editor->getTitleEdit(), L"Grid 2");
    EXPECT_TRUE(state->isModified());
}

TEST_F(SnippetEditorTest, RefusesOtherEntriesAndStates) {
    SnippetEditorState* state = open(TABLE);
    ASSERT_NE(nullptr, state);
    try {
        // Id 1 belongs to the bundle itself, an entry that exists but is not a snippet.
        editor->createState(m_manager->getBundle(uuid(1)));
        ADD_FAILURE() << "made";
    } catch (const zem::InvalidArgumentException& e) {
        EXPECT_EQ(L"Entry is not a snippet.", e.message());
    }
    // Built on the same snippet, so it can only be refused for the kind of state it is, not for
    // its entry.
    corvel::BundleEntrySourceEditorState other(snippet, nullptr, nullptr);
    try {
        editor->attach(&other);
        ADD_FAILURE() << "attached";
    } catch (const zem::InvalidArgumentException& e) {
        EXPECT_EQ(L"State is not for snippet.", e.message());
    }
    // The same rule asked as a question: it answers false where attach throws.
    EXPECT_FALSE(SnippetEditor::acceptsState(&other));
    EXPECT_TRUE(SnippetEditor::acceptsState(state));
}
