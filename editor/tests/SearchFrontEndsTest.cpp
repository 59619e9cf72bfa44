#include "../../ui_framework/widgets/tests/ModalSteps.h"
#include "../../ui_framework/widgets/tests/OpenMessageBox.h"
#include "../../ui_framework/widgets/tests/WidgetHost.h"
#include "corvel/editor/SearchDialog.h"
#include "corvel/editor/SearchManager.h"
#include "corvel/editor/SearchRequest.h"
#include "corvel/editor/SearchStrip.h"
#include "corvel/editor/SearchSubscriber.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afActionInvokerKey.h"
#include "corvel/widgets/afActionRegistry.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/afControlCheckBox.h"
#include "corvel/widgets/afControlEdit.h"
#include "corvel/widgets/afControlTabs.h"
#include "corvel/widgets/afLabel.h"
#include "corvel/widgets/afMessageBox.h"
#include "support/EditorFixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace corvel;

namespace {

constexpr uint32_t DOCUMENT = SearchRequest::SCOPE_CURRENT_DOCUMENT;
constexpr uint32_t SELECTION = SearchRequest::SCOPE_CURRENT_SELECTION;

struct Seen {
    uint32_t action;
    bool backward;
    SearchRequest request;
};

class Subscriber : public SearchSubscriber {
public:
    bool ssOnAction(SearchRequest* request, uint32_t action, bool backward) override {
        seen.push_back({action, backward, *request});
        request->failure = failure;
        return found;
    }
    void fillSearchText(std::wstring& findText, std::wstring&, uint32_t) override { findText = L"picked"; }
    void focusFromSearch() override { ++focused; }
    std::vector<Seen> seen;
    bool found = true;
    int focused = 0;
    std::wstring failure; // why the subscriber could not search; empty: it searched
};

void collectLabels(const afView* view, std::wstring& texts) {
    for (const afView* child : view->getChildren()) {
        if (auto* label = dynamic_cast<const afLabel*>(child)) {
            if (!label->getText().empty())
                texts += label->getText() + L"|";
        }
        collectLabels(child, texts);
    }
}

void click(afControlButton* button) {
    SendMessageW(button->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(button->getHandle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

// A key pressed in the control that has the focus, offered as the message loop offers it:
// first to the key invoker with the view of the message's window, then to the window.
bool pressKey(afActionInvokerKey& keys, WPARAM key, bool shift) {
    BYTE state[256] = {};
    state[VK_SHIFT] = state[VK_LSHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    MSG message{GetFocus(), WM_KEYDOWN, key, 1, 0, {0, 0}};
    bool consumed = keys.preTranslateMessage(afViewPlatform::viewFromHandle(message.hwnd), message);
    if (!consumed) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    BYTE released[256] = {};
    SetKeyboardState(released);
    return consumed;
}

// The search manager over the fixture's host as main window, with both scopes served by
// one recording subscriber.
class SearchFrontEndsTest : public edtest::EditorFixture {
protected:
    void SetUp() override {
        edtest::EditorFixture::SetUp();
        registry.addInvoker(&keys, afActionEventType::KEY);
        inner = new afLayoutLinear(host, afLayoutLinear::VERTICAL);
        host->setContentView(inner);
        manager.reset(new SearchManager(&registry));
        manager->setControllerManager(controllers.get());
        manager->setMainWindow(host, inner);
        manager->registerScope({DOCUMENT, L"Current document", nullptr});
        manager->registerScope({SELECTION, L"Current selection", nullptr});
        manager->setScopeSubscriber(DOCUMENT, &subscriber, true);
        manager->setScopeSubscriber(SELECTION, &subscriber, true);
        manager->registerActions();
        dialog = dynamic_cast<SearchDialog*>(manager->getDialog());
        ASSERT_NE(nullptr, dialog);
    }
    void TearDown() override {
        if (dialog && dialog->getHandle())
            DestroyWindow(dialog->getHandle());
        manager.reset();
        registry.removeInvoker(&keys);
        edtest::EditorFixture::TearDown();
    }

    afActionRegistry registry;
    afActionInvokerKey keys{&registry};
    std::unique_ptr<SearchManager> manager;
    Subscriber subscriber;
    afLayoutLinear* inner = nullptr;
    SearchDialog* dialog = nullptr;
};

TEST_F(SearchFrontEndsTest, TheDialogSwitchesBetweenFindAndReplace) {
    EXPECT_FALSE(dialog->isShown());
    EXPECT_EQ(L"ui.window.search", dialog->getContextName());
    // Caught: the dialog that Find Next opens before any search was titled "Find".
    EXPECT_FALSE(manager->findAgain(false));
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(L"Search", dialog->getTitle());
    EXPECT_FALSE(dialog->getReplaceField()->isVisible());
    EXPECT_TRUE(dialog->getNextButton()->isDefault());

    manager->openDialog(0x12);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(L"Find & Replace", dialog->getTitle());
    EXPECT_EQ(L"&Find", dialog->getFindLabel()->getText());
    EXPECT_TRUE(dialog->getReplaceLabel()->isVisible());
    EXPECT_TRUE(dialog->getReplaceField()->isVisible());
    EXPECT_TRUE(dialog->getReplaceButton()->isDefault());
    EXPECT_EQ(0, dialog->getTabs()->getCurrentTab());

    manager->openDialog(0x21);
    EXPECT_EQ(L"Find", dialog->getTitle());
    EXPECT_EQ(L"&Find:", dialog->getFindLabel()->getText());
    EXPECT_FALSE(dialog->getReplaceLabel()->isVisible());
    EXPECT_FALSE(dialog->getReplaceField()->isVisible());
    EXPECT_TRUE(dialog->getNextButton()->isDefault());
    EXPECT_EQ(1, dialog->getTabs()->getCurrentTab());
}

TEST_F(SearchFrontEndsTest, TheDialogsButtonsSendItsFieldsAndOptions) {
    manager->openDialog(0x12);
    SearchRequest shown;
    shown.findText = L"fo+";
    shown.replaceText = L"bar";
    shown.regularExpression = true;
    shown.wholeWords = true;
    shown.wrapAround = false;
    dialog->setRequest(&shown);
    dialog->getUseEscapes()->setChecked(true);
    struct Case {
        afControlButton* button;
        uint32_t action;
        bool backward;
    };
    const Case cases[] = {{dialog->getNextButton(), SearchActionFind, false},
                          {dialog->getPreviousButton(), SearchActionFind, true},
                          {dialog->getReplaceButton(), SearchActionReplace, false},
                          {dialog->getReplaceAllButton(), SearchActionReplaceAll, false}};
    for (const Case& c : cases) {
        click(c.button);
        ASSERT_FALSE(subscriber.seen.empty());
        const Seen& seen = subscriber.seen.back();
        EXPECT_EQ(c.action, seen.action);
        EXPECT_EQ(c.backward, seen.backward);
        EXPECT_EQ(L"fo+", seen.request.findText);
        EXPECT_EQ(L"bar", seen.request.replaceText);
        EXPECT_EQ(DOCUMENT, seen.request.scopeId);
        EXPECT_TRUE(seen.request.regularExpression && seen.request.wholeWords && seen.request.useEscapes);
        EXPECT_FALSE(seen.request.wrapAround || seen.request.matchCase);
        EXPECT_EQ(static_cast<SearchUI*>(dialog), seen.request.frontEnd);
    }
    EXPECT_EQ(4u, subscriber.seen.size());
    // Regular expressions colour both fields by their grammars.
    EXPECT_EQ(L"source.regexp", dialog->getFindField()->getDocumentController()->getLanguageName());
    EXPECT_EQ(L"source.formatstring", dialog->getReplaceField()->getDocumentController()->getLanguageName());
    dialog->getRegEx()->toggle();
    EXPECT_EQ(L"", dialog->getFindField()->getDocumentController()->getLanguageName());
}

TEST_F(SearchFrontEndsTest, OpeningTakesTheEditorsTextOnlyWhileHidden) {
    manager->openDialog(0x11);
    SearchRequest request;
    dialog->getRequest(&request);
    EXPECT_EQ(L"picked", request.findText);
    dialog->putTexts(L"kept", L"");
    manager->openDialog(0x11);
    dialog->getRequest(&request);
    EXPECT_EQ(L"kept", request.findText);
}

// Caught: Escape in a field whose text was selected (as opening the dialog leaves it) only
// collapsed the selection, and the dialog stayed until a second Escape.
TEST_F(SearchFrontEndsTest, EscapeInEitherFieldClosesTheDialogWithItsTextSelected) {
    struct Case {
        const char* field;
        Editor* (SearchDialog::*get)() const;
    };
    const Case cases[] = {{"find", &SearchDialog::getFindField}, {"replace", &SearchDialog::getReplaceField}};
    for (const Case& c : cases) {
        manager->openDialog(0x12);
        dialog->putTexts(L"needle", L"pin");
        Editor* field = (dialog->*c.get)();
        ASSERT_TRUE(dialog->isShown()) << c.field;
        ASSERT_FALSE(field->getDocumentController()->getSelection()->isEmpty()) << c.field;
        const int focusedBefore = subscriber.focused;
        afEvent escape = widgetstest::makeEvent(field->getHandle(), WM_KEYDOWN, VK_ESCAPE);
        EXPECT_TRUE(field->dispatchKeyDown(&escape)) << c.field;
        EXPECT_TRUE(widgetstest::pumpUntil([&] { return !dialog->isShown(); })) << c.field;
        EXPECT_FALSE(IsWindowVisible(dialog->getHandle())) << c.field;
        EXPECT_EQ(focusedBefore + 1, subscriber.focused) << c.field;
        SearchRequest request;
        dialog->getRequest(&request);
        EXPECT_EQ(L"needle", request.findText) << c.field;
        EXPECT_EQ(L"pin", request.replaceText) << c.field;
    }
}

TEST_F(SearchFrontEndsTest, TheDialogAsksBeforeWrappingOnlyWhenWrappingIsOff) {
    SearchRequest request;
    request.wrapAround = true;
    EXPECT_TRUE(dialog->confirmWrapAround(&request));
    request.wrapAround = false;
    struct Case {
        const char* how;
        bool expected;
        int key; // 0: the box's close button
    };
    const Case cases[] = {{"Y", true, 'Y'}, {"N", false, 'N'}, {"closed", false, 0}};
    for (const Case& c : cases) {
        std::wstring texts;
        bool answer = widgetstest::runWithSteps([&] { return dialog->confirmWrapAround(&request) ? 1u : 0u; }, {[&] {
                                                    afMessageBox* message = widgetstest::findOpenMessageBox();
                                                    if (!message) {
                                                        texts = L"no box";
                                                        return;
                                                    }
                                                    texts = message->getTitle() + L": ";
                                                    for (afControlButton* button : message->getButtons())
                                                        texts += button->getText() + L"|";
                                                    if (c.key)
                                                        message->close(c.key == 'Y' ? afWindow::RESULT_OK
                                                                                    : afWindow::RESULT_CANCEL);
                                                    else
                                                        message->cancel();
                                                }}) == 1u;
        EXPECT_EQ(c.expected, answer) << c.how;
        // The box once showed the framework's window class name as its caption.
        EXPECT_EQ(L"Corvel: &Continue|&Stop|", texts) << c.how;
    }
}

// Caught: the question over the shown dialog disabled the dialog alone; closing the main window
// while it waited freed the document the search was editing, and the answer crashed.
TEST_F(SearchFrontEndsTest, TheWrapQuestionOverTheDialogKeepsTheMainWindowWaiting) {
    manager->openDialog(0x11);
    ASSERT_TRUE(dialog->isShown());
    ASSERT_TRUE(IsWindowEnabled(host->getHandle()));
    SearchRequest request;
    request.wrapAround = false;
    std::wstring title = L"no box";
    bool mainEnabled = true;
    bool dialogEnabled = true;
    bool answer = widgetstest::runWithSteps([&] { return dialog->confirmWrapAround(&request) ? 1u : 0u; }, {[&] {
                                                afMessageBox* message = widgetstest::findOpenMessageBox();
                                                if (!message)
                                                    return;
                                                title = message->getTitle();
                                                mainEnabled = IsWindowEnabled(host->getHandle()) != FALSE;
                                                dialogEnabled = IsWindowEnabled(dialog->getHandle()) != FALSE;
                                                message->close(afWindow::RESULT_OK);
                                            }}) == 1u;
    EXPECT_EQ(L"Corvel", title);
    EXPECT_TRUE(answer);
    EXPECT_FALSE(mainEnabled);
    EXPECT_FALSE(dialogEnabled);
    EXPECT_TRUE(IsWindowEnabled(host->getHandle()));
    EXPECT_TRUE(IsWindowEnabled(dialog->getHandle()));
}

// Caught in the window: a pattern the engine refused, or a search that gave up, did nothing
// the user could see, the reason only logged. The dialog says why in a box over it, over the
// main window when Find Next asks again with the dialog closed; a search that ran asks nothing.
TEST_F(SearchFrontEndsTest, TheDialogSaysWhyASearchCouldNotRun) {
    manager->openDialog(0x11);
    ASSERT_TRUE(dialog->isShown());
    struct Seen {
        std::wstring texts = L"no box";
        HWND owner = nullptr;
    };
    auto record = [](Seen& seen) {
        afMessageBox* message = widgetstest::findOpenMessageBox();
        if (!message)
            return;
        seen.texts = message->getTitle() + L": ";
        collectLabels(message, seen.texts);
        for (afControlButton* button : message->getButtons())
            seen.texts += button->getText() + L"|";
        seen.owner = GetWindow(message->getHandle(), GW_OWNER);
        message->close(afWindow::RESULT_OK);
    };
    const std::wstring failure = L"Cannot compile regular expression: `mismatched parenthesis`";
    const struct {
        const char* how;
        bool dialogShown;
        std::function<void()> search;
        HWND owner;
    } rows[] = {
        {"Find next", true, [&] { click(dialog->getNextButton()); }, dialog->getHandle()},
        {"Replace all", true, [&] { click(dialog->getReplaceAllButton()); }, dialog->getHandle()},
        {"F3, the dialog closed", false, [&] { manager->findAgain(false); }, host->getHandle()},
    };
    for (const auto& row : rows) {
        // What the search shows, the box's answer taken as it shows.
        const auto searched = [&] {
            Seen seen;
            widgetstest::runWithSteps(
                [&] {
                    row.search();
                    return 0u;
                },
                {[&] { record(seen); }});
            return seen;
        };
        dialog->setShown(row.dialogShown);
        subscriber.failure = failure;
        const Seen seen = searched();
        EXPECT_EQ(L"Corvel: " + failure + L"|&OK|", seen.texts) << row.how;
        EXPECT_EQ(row.owner, seen.owner) << row.how;
        // A search that ran, found or not, is told by the document alone.
        subscriber.failure.clear();
        EXPECT_EQ(L"no box", searched().texts) << row.how;
    }
}

TEST_F(SearchFrontEndsTest, TheStripSearchesAsTheUserTypesAndSaysWhenNothingIsFound) {
    manager->showStrip();
    auto* strip = dynamic_cast<SearchStrip*>(manager->getStrip());
    ASSERT_NE(nullptr, strip);
    EXPECT_EQ(L"ui.container.search_strip", strip->getContextName());
    EXPECT_TRUE(strip->isShown());
    EXPECT_FALSE(dialog->isShown());
    EXPECT_EQ(static_cast<SearchUI*>(strip), manager->getActiveFrontEnd());

    HWND edit = strip->getEdit()->getHandle();
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"abc"));
    ASSERT_FALSE(subscriber.seen.empty());
    EXPECT_EQ(SearchActionFindAsYouType, subscriber.seen.back().action);
    EXPECT_EQ(L"abc", subscriber.seen.back().request.findText);
    EXPECT_TRUE(subscriber.seen.back().request.wrapAround);
    EXPECT_FALSE(subscriber.seen.back().request.regularExpression);
    EXPECT_FALSE(strip->getMessage()->isVisible());

    subscriber.found = false;
    click(strip->getPreviousButton());
    EXPECT_EQ(SearchActionFind, subscriber.seen.back().action);
    EXPECT_TRUE(subscriber.seen.back().backward);
    EXPECT_TRUE(strip->getMessage()->isVisible());
    EXPECT_EQ(L"No matches found.", strip->getMessage()->getText());
    EXPECT_TRUE(strip->confirmWrapAround(&subscriber.seen.back().request));

    // Find Next repeats the visible strip's search.
    size_t before = subscriber.seen.size();
    manager->findAgain(false);
    EXPECT_EQ(before + 1, subscriber.seen.size());
    EXPECT_EQ(L"abc", subscriber.seen.back().request.findText);

    // Escape hides the strip with the field's text selected too.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    afEvent escape = widgetstest::makeEvent(edit, WM_KEYDOWN, VK_ESCAPE);
    strip->getEdit()->onKeyDown(&escape);
    EXPECT_FALSE(strip->isShown());
    EXPECT_EQ(1, subscriber.focused);

    manager->showStrip();
    manager->openDialog(0x11);
    EXPECT_FALSE(strip->isShown());
}

// The strip over a real editor, as the user meets it: every search says at once whether it
// found something, and Enter past the last match goes on from the first without a question
// (a question box would hold the test in its modal loop).
TEST_F(SearchFrontEndsTest, TheStripTellsEachSearchItsOwnResultAndWrapsSilently) {
    setText(L"foo bar foo");
    setCaret(0, 0);
    manager->setScopeSubscriber(DOCUMENT, editor, true);
    manager->setScopeSubscriber(SELECTION, editor, true);
    manager->showStrip();
    auto* strip = dynamic_cast<SearchStrip*>(manager->getStrip());
    ASSERT_NE(nullptr, strip);
    HWND edit = strip->getEdit()->getHandle();
    struct Step {
        const wchar_t* typed; // null: Enter
        int32_t start, end;
        bool noMatch;
    };
    const Step steps[] = {
        {L"f", 0, 1, false},   {L"fo", 0, 2, false}, {L"fox", 0, 2, true}, {L"fo", 0, 2, false},
        {nullptr, 8, 10, false}, {nullptr, 0, 2, false}, {L"zz", 0, 2, true}, {L"foo", 0, 3, false},
    };
    for (const Step& step : steps) {
        std::string how = step.typed ? std::string(step.typed, step.typed + wcslen(step.typed)) : "Enter";
        if (step.typed) {
            SendMessageW(edit, EM_SETSEL, 0, -1);
            SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(step.typed));
        } else {
            afEvent enter = widgetstest::makeEvent(edit, WM_KEYDOWN, VK_RETURN);
            strip->getEdit()->onKeyDown(&enter);
        }
        const std::vector<SelectionRange>& ranges = selection()->getRanges();
        ASSERT_FALSE(ranges.empty()) << how;
        EXPECT_EQ(step.start, ranges.front().start()) << how;
        EXPECT_EQ(step.end, ranges.back().end()) << how;
        EXPECT_EQ(step.noMatch, strip->getMessage()->isVisible()) << how;
    }
    EXPECT_EQ(L"No matches found.", strip->getMessage()->getText());
}

// Caught: the strip's close button hid the strip and left the focus in its hidden field, so
// what the user typed next went nowhere to be seen. It gives the document the keys, as
// Escape does.
TEST_F(SearchFrontEndsTest, TheStripsCloseButtonGivesTheDocumentTheFocus) {
    manager->showStrip();
    auto* strip = dynamic_cast<SearchStrip*>(manager->getStrip());
    ASSERT_NE(nullptr, strip);
    HWND edit = strip->getEdit()->getHandle();
    SetFocus(edit);
    ASSERT_EQ(edit, GetFocus());
    afEvent down = widgetstest::makeEvent(strip->getHandle(), WM_LBUTTONDOWN, 1);
    afEvent up = widgetstest::makeEvent(strip->getHandle(), WM_LBUTTONUP, 1);
    strip->getCloseButton()->onMouseDown(&down);
    strip->getCloseButton()->onMouseUp(&up);
    EXPECT_FALSE(strip->isShown());
    EXPECT_EQ(1, subscriber.focused) << "the document was not given the focus";
    // Find Next no longer goes to the hidden strip.
    EXPECT_NE(static_cast<SearchUI*>(strip), manager->getActiveFrontEnd());
}

// Caught: F3 and Shift+F3 in the dialog did nothing. The dialog's own actions outscore the
// editor's Find Next there, but the dialog never became their live handler (its search
// front end's activation hid the handler's), so the key was taken and nothing ran.
TEST_F(SearchFrontEndsTest, F3AndShiftF3SearchFromWhicheverControlOfTheDialogHasTheFocus) {
    setText(L"hello item world\nsecond item line\n");
    setCaret(0, 0);
    manager->setScopeSubscriber(DOCUMENT, editor, true);
    manager->setScopeSubscriber(SELECTION, editor, true);
    manager->openDialog(0x11);
    ASSERT_TRUE(dialog->isShown());
    dialog->putTexts(L"item", L"");
    // Past the last match the search goes on from the first without a question, which
    // would hold the test in its modal loop.
    dialog->getWrapAround()->setChecked(true);
    struct Step {
        const char* focused;
        HWND control;
        bool shift;
        int32_t start; // of the match selected after the key
    };
    const Step steps[] = {
        {"find field", dialog->getFindField()->getHandle(), false, 6},
        {"find field", dialog->getFindField()->getHandle(), false, 24},
        {"find field", dialog->getFindField()->getHandle(), true, 6},
        {"Find next button", dialog->getNextButton()->getHandle(), false, 24},
        {"Match case box", dialog->getMatchCase()->getHandle(), true, 6},
        {"tabs", dialog->getTabs()->getHandle(), false, 24},
        {"replace field", dialog->getReplaceField()->getHandle(), false, 6},
        {"main editor, the dialog hidden", editor->getHandle(), false, 24},
        {"main editor, the dialog hidden", editor->getHandle(), true, 6},
    };
    for (const Step& step : steps) {
        std::string how = std::string(step.focused) + (step.shift ? ", Shift+F3" : ", F3");
        if (step.control == dialog->getReplaceField()->getHandle())
            manager->openDialog(0x12);
        if (step.control == editor->getHandle())
            dialog->setShown(false);
        SetFocus(step.control);
        ASSERT_EQ(step.control, GetFocus()) << how;
        EXPECT_TRUE(pressKey(keys, VK_F3, step.shift)) << how;
        const std::vector<SelectionRange>& ranges = selection()->getRanges();
        ASSERT_EQ(1u, ranges.size()) << how;
        EXPECT_EQ(step.start, ranges.front().start()) << how;
        EXPECT_EQ(step.start + 4, ranges.front().end()) << how;
    }
}

} // namespace
