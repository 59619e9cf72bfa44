/*
 * Exercises the editor that shows a bundle entry as editable source text. One editor serves
 * several entries: each opened entry gets a state with its own document, attached to the editor
 * while it is shown. An edit to the document marks the state modified and notifies the fixture.
 * Saving parses the text back into the entry, or lists and marks the problems and leaves the entry
 * alone. A second fixture adds face presets to check theme and word wrap.
 */
#include "corvel/workspace/BundleEntrySourceEditor.h"

#include "BundleEditorFixture.h"
#include "corvel/bundles/markValidationErrors.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/FacePresetManager.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/Editor.h"
#include "corvel/editor/EditorContext.h"
#include "corvel/widgets/afControlListView.h"
#include "zem/base/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using corvel::BundleEntryEditorState;
using corvel::BundleEntrySourceEditor;
using corvel::BundleEntrySourceEditorState;
using corvel::DocumentController;

namespace {

class BundleEntrySourceEditorTest : public workspacetest::BundleEditorFixture {
protected:
    void SetUp() override {
        BundleEditorFixture::SetUp();
        snippet = loadSnippet();
        ASSERT_NE(nullptr, snippet);
        editor = BundleEntrySourceEditor::create(&host, managers);
        editor->modifiedCallback = {this, [](void* self, corvel::BundleEntryEditor*) {
                                        ++static_cast<BundleEntrySourceEditorTest*>(self)->editorModified;
                                    }};
    }
    void TearDown() override {
        // States are detached and destroyed before the base tear-down, while the editor they point
        // to is still there. One without an editor was already detached by its test and is
        // skipped.
        for (auto& state : states) {
            if (state->getEditor())
                state->detach();
        }
        states.clear();
        BundleEditorFixture::TearDown();
    }

    // The fixture owns the new state; the returned plain pointer stays valid when the vector
    // grows. The notification is set before attach(), so one raised merely by attaching would be
    // counted. A state that is still attached is not detached here, so a test that opens a second
    // entry does that first.
    BundleEntrySourceEditorState* open(corvel::BundleEntry* entry) {
        states.emplace_back(editor->createState(entry));
        auto* state = static_cast<BundleEntrySourceEditorState*>(states.back().get());
        state->setNotification(this, [](void* self, BundleEntryEditorState*) {
            ++static_cast<BundleEntrySourceEditorTest*>(self)->notifications;
        });
        state->attach(editor);
        return state;
    }
    static std::wstring text(DocumentController* controller) {
        controller->beginEdit(DocumentController::EDIT_READ);
        std::wstring all;
        controller->getAllText(all);
        controller->endEdit();
        return all;
    }
    // Replaces the first match only, by selecting it and inserting over the selection: "Table" at
    // offset n is selected from n to n + 5. The text is read before the write bracket opens,
    // because text() opens and closes a bracket of its own. If nothing matches, ASSERT_NE leaves
    // just this helper, and the calling test goes on with the failure recorded.
    static void replaceText(DocumentController* controller, const std::wstring& from, const std::wstring& to) {
        std::wstring all = text(controller);
        size_t at = all.find(from);
        ASSERT_NE(std::wstring::npos, at);
        controller->beginEdit(DocumentController::EDIT_WRITE);
        controller->getSelection()->selectOffsets(static_cast<int32_t>(at), static_cast<int32_t>(at + from.size()),
                                                  corvel::Selection::ID_NORMAL);
        controller->insertString(to);
        controller->endEdit();
    }

    corvel::Snippet* snippet = nullptr;
    BundleEntrySourceEditor* editor = nullptr; // owned by the host
    std::vector<std::unique_ptr<BundleEntryEditorState>> states;
    int notifications = 0;
    int editorModified = 0;
};

} // namespace

TEST_F(BundleEntrySourceEditorTest, ShowsTheEntrysSourceUnmodifiedInItsEditor) {
    BundleEntrySourceEditorState* state = open(snippet);
    EXPECT_EQ(snippet->getSource(), text(state->getController()));
    EXPECT_FALSE(state->getController()->isModified());
    EXPECT_FALSE(state->isModified());
    // The editor works on the state's own document and not on a copy, which is why edits made
    // there reach the state.
    EXPECT_EQ(state->getController(), editor->getEditor()->getDocumentController());
    EXPECT_EQ(0u, state->getErrors().size());
    EXPECT_EQ(L"Source", editor->getCaption());
}

// Caught: the state's document had no path, so nothing could choose its grammar by name.
TEST_F(BundleEntrySourceEditorTest, TheDocumentIsNamedLikeAJasmineFileAndStaysUntitled) {
    BundleEntrySourceEditorState* state = open(snippet);
    DocumentController* controller = state->getController();
    EXPECT_EQ(L"source.jasmine", controller->getFilePath());
    EXPECT_EQ(L"Untitled", controller->getTitle()) << "nothing may save or watch that name";
    EXPECT_FALSE(controller->isModified());
}

TEST_F(BundleEntrySourceEditorTest, EditingMarksTheStateModifiedOnce) {
    BundleEntrySourceEditorState* state = open(snippet);
    replaceText(state->getController(), L"Table", L"Tabl");
    // This edit meets a state that is already modified, so both counters must still be at one.
    replaceText(state->getController(), L"Tabl", L"Tab");
    EXPECT_TRUE(state->isModified());
    EXPECT_TRUE(state->isChanged());
    EXPECT_EQ(1, notifications);
    EXPECT_EQ(1, editorModified);
}

TEST_F(BundleEntrySourceEditorTest, SavingValidTextRetitlesTheInstalledEntry) {
    ASSERT_TRUE(snippet->isInstalled());
    BundleEntrySourceEditorState* state = open(snippet);
    replaceText(state->getController(), L"Table", L"Grid");
    ASSERT_TRUE(state->save());
    // Outside an update bracket the installed entry would have kept its title.
    EXPECT_EQ(L"Grid", snippet->getTitle());
    EXPECT_FALSE(state->isModified());
    EXPECT_FALSE(state->getController()->isModified());
}

TEST_F(BundleEntrySourceEditorTest, SavingTextThatDoesNotParseFailsAndMarksTheProblem) {
    BundleEntrySourceEditorState* state = open(snippet);
    // Dropping the closing quote leaves the string open, so the text cannot be parsed. The refused
    // save must keep the entry's old title and the modified mark.
    replaceText(state->getController(), L"'Table'", L"'Grid");
    EXPECT_FALSE(state->save());
    EXPECT_TRUE(state->isModified());
    EXPECT_EQ(L"Table", snippet->getTitle());
    ASSERT_GT(state->getErrors().size(), 0u);
    EXPECT_GT(editor->getValidationList()->getItemCount(), 0);
    bool marked = false;
    // Searches the lines instead of naming one, so the test does not depend on where the parser
    // reports the problem. A line may have no marker list at all, hence the pointer check.
    for (int32_t line = 0; line < state->getController()->getLineCount(); ++line) {
        if (const auto* markers = state->getController()->getLineMarkers(line))
            marked = marked || (!markers->empty() && markers->front().kind == corvel::VALIDATION_MARKER_KIND);
    }
    EXPECT_TRUE(marked);
}

// Once caught: the problems of a refused text stayed listed and marked after the mended
// text was saved.
TEST_F(BundleEntrySourceEditorTest, ASavedTextTakesTheEarlierProblemsAway) {
    BundleEntrySourceEditorState* state = open(snippet);
    replaceText(state->getController(), L"'Table'", L"'Grid");
    ASSERT_FALSE(state->save());
    ASSERT_GT(editor->getValidationList()->getItemCount(), 0);
    // Puts the missing quote back, turning 'Grid into 'Grid', so that the text parses again.
    replaceText(state->getController(), L"'Grid", L"'Grid'");
    ASSERT_TRUE(state->save());
    EXPECT_EQ(0u, state->getErrors().size());
    EXPECT_EQ(0, editor->getValidationList()->getItemCount());
    for (int32_t line = 0; line < state->getController()->getLineCount(); ++line) {
        const auto* markers = state->getController()->getLineMarkers(line);
        EXPECT_TRUE(!markers || markers->empty()) << "line " << line;
    }
}

TEST_F(BundleEntrySourceEditorTest, EditsSurviveSwitchingToAnotherEntryAndBack) {
    BundleEntrySourceEditorState* first = open(snippet);
    replaceText(first->getController(), L"Table", L"Grid");
    // Only the tie to the editor ends here; the state stays in the fixture's list with its
    // document, and so keeps the edit.
    first->detach();
    corvel::Bundle* bundle = m_manager->getBundle(uuid(1));
    BundleEntrySourceEditorState* second = open(bundle);
    EXPECT_EQ(second->getController(), editor->getEditor()->getDocumentController());
    second->detach();
    first->attach(editor);
    // Read through the editor, not the state, to show that attaching again brought the first
    // document back.
    EXPECT_NE(std::wstring::npos, text(editor->getEditor()->getDocumentController()).find(L"Grid"));
    EXPECT_TRUE(first->isModified());
}

namespace {

class OtherState : public BundleEntryEditorState {
public:
    using BundleEntryEditorState::BundleEntryEditorState;
};

} // namespace

TEST_F(BundleEntrySourceEditorTest, RefusesTheStatesOfOtherEditors) {
    OtherState other(snippet);
    try {
        // Written out with try instead of EXPECT_THROW because the message is checked too;
        // ADD_FAILURE reports the case where nothing is thrown.
        editor->attach(&other);
        ADD_FAILURE() << "attached";
    } catch (const zem::InvalidArgumentException& e) {
        EXPECT_EQ(L"State is not for source.", e.message());
    }
    EXPECT_THROW(editor->detach(&other), zem::InvalidArgumentException);
    EXPECT_THROW(editor->checkState(&other), zem::InvalidArgumentException);
}

namespace {

// The source editor made while the application's face presets are in service.
class BundleEntrySourceEditorPresetTest : public BundleEntrySourceEditorTest {
protected:
    void SetUp() override {
        // Set before the base set-up, which creates the editor, so that the presets are there when
        // it is made. The shared context holds a plain pointer to a member of this fixture, so
        // TearDown() has to reset it or it would dangle in later tests.
        corvel::EditorContext::get().facePresets = &presets;
        choose(L"9C6CFF9F-4559-40EB-9AEB-2672EA2C5286", true);
        BundleEntrySourceEditorTest::SetUp();
    }
    void TearDown() override {
        BundleEntrySourceEditorTest::TearDown();
        corvel::EditorContext::get().facePresets = nullptr;
    }
    // The default preset, the one for every language, with this theme and wrap.
    void choose(const wchar_t* theme, bool wrap) {
        corvel::FacePresetEntry entry;
        entry.preset.title = L"Default";
        entry.preset.themeId = theme;
        entry.preset.wordWrap = wrap;
        presets.setPresets({&entry});
    }
    corvel::FacePresetManager presets{nullptr, nullptr};
};

} // namespace

// Caught in the real window: with a dark theme chosen for every document, an entry opened in
// the bundle editor showed in the light one (the preset of a new document), and the
// preferences changed nothing there.
TEST_F(BundleEntrySourceEditorPresetTest, TheSourceLooksAsDocumentsDoAndFollowsThePreferences) {
    BundleEntrySourceEditorState* state = open(snippet);
    EXPECT_EQ(L"9C6CFF9F-4559-40EB-9AEB-2672EA2C5286", state->getController()->getFacePreset().themeId);
    EXPECT_TRUE(editor->getEditor()->getShownPreset().wordWrap);

    choose(L"71D40D9D-AE48-11D9-920A-000D93589AF6", false);
    // The test raises the change signal itself. The new preset differs in both theme and wrap, so
    // a value left over from the first one would be noticed.
    presets.presetsChanged.invoke(&presets);
    EXPECT_EQ(L"71D40D9D-AE48-11D9-920A-000D93589AF6", state->getController()->getFacePreset().themeId);
    EXPECT_FALSE(editor->getEditor()->getShownPreset().wordWrap);
}
