// Editing, selection and clipboard commands on a real controller, with the system
// clipboard read back through plain Win32 calls.
#include "corvel/document/Document.h"
#include "corvel/editor/EditingCommands.h"
#include "corvel/widgets/afClipboard.h"
#include "corvel/widgets/afDataObjectScalar.h"
#include "support/ControllerFixture.h"
#include "support/SelectedText.h"

#include <memory>
#include <windows.h>

namespace {

using corvel::EditingCommands;

// What another program would read.
std::wstring systemClipboardText() {
    std::wstring text;
    // A failed open returns a marker no test expects, so it shows up as a mismatch and can't pass
    // for an empty clipboard.
    if (!OpenClipboard(nullptr))
        return L"<cannot open>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The handle belongs to the clipboard, so the units are copied, up to their terminator,
        // before the unlock and the close. Nothing here frees it.
        if (const wchar_t* units = static_cast<const wchar_t*>(GlobalLock(data)))
            text = units;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void putSystemText(const wchar_t* text) {
    // ASSERT_TRUE returns from the function it stands in, which has to return void; this is why
    // the helper reports nothing to its caller.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The terminator is counted, since readers of CF_UNICODETEXT stop at it: "before" takes (6 +
    // 1) * 2 = 14 bytes.
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    // Once this succeeds the system owns the memory, so there is no GlobalFree.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

class EditingCommandsTest : public documenttest::ControllerFixture {
protected:
    void SetUp() override {
        documenttest::ControllerFixture::SetUp();
        // The commands receive only the controller, yet the copy test finds its entry in this
        // object's ring. The object must therefore exist before a command runs.
        clipboard.reset(new corvel::afClipboard());
    }
    void TearDown() override {
        // The reverse of SetUp: the clipboard object goes while the base fixture still stands.
        clipboard.reset();
        documenttest::ControllerFixture::TearDown();
    }
    // Offsets count units from the start of the document, a line break being one: in "ab\ncd\nef"
    // offset 4 lies between c and d.
    void caretAt(int32_t offset) { controller->getSelection()->setCaretOffset(offset); }
    std::wstring selectedText() { return edtest::selectedText(*controller); }

    std::unique_ptr<corvel::afClipboard> clipboard;
};

// With text after the caret, only the blanks before the caret on its own line are repeated. In
// "\t\tx\n\t\tfoo" offset 5 lies between the two tabs of the second line: one tab is copied, the
// other moves down with foo, and foo stays at two tabs. In the last case the caret stands right
// before y with no blanks, so the 8 spaces above are not taken.
TEST_F(EditingCommandsTest, NewLineTakesTheIndentationOfTheCaretLineOrTheNearestAbove) {
    struct Case {
        const wchar_t* text;
        int32_t caret;
        const wchar_t* expected;
    } const cases[] = {
        {L"\tab", 3, L"\tab\n\t"},
        {L"\tab", 2, L"\ta\n\tb"},
        {L"        x\n\n", 11, L"        x\n\n\n\t\t"}, // blank line: 8 columns above, hard tabs of 4
        {L"x\n  ", 4, L"x\n  \n"},                      // blank up to the caret, nothing above indented
        {L"", 0, L"\n"},
        // Only blanks before the caret and text after it: the text keeps its column.
        {L"\tbar\n\tfoo", 5, L"\tbar\n\n\tfoo"},
        {L"\t\tx\n\t\tfoo", 5, L"\t\tx\n\t\n\t\tfoo"},
        {L"        x\ny", 10, L"        x\n\ny"},
    };
    for (const Case& c : cases) {
        setText(c.text);
        caretAt(c.caret);
        EditingCommands::newLine(*controller);
        EXPECT_EQ(c.expected, text()) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST_F(EditingCommandsTest, SelectAllLinesAndLinesText) {
    setText(L"  ab  \ncd\nef");
    EditingCommands::selectAll(*controller);
    EXPECT_EQ(L"  ab  \ncd\nef", selectedText());
    // Offsets 3 to 8 run from inside "ab" to inside "cd", so both commands have to widen a partial
    // selection. selectLines makes one range a line, outer blanks included; selectLinesText leaves
    // those blanks out.
    selectOffsets(3, 8);
    EditingCommands::selectLines(*controller);
    EXPECT_EQ(2u, selection()->getRanges().size());
    EXPECT_EQ(L"  ab  \ncd", selectedText());
    // The command above replaced the selection, so the partial one is made again.
    selectOffsets(3, 8);
    EditingCommands::selectLinesText(*controller);
    EXPECT_EQ(L"ab\ncd", selectedText());
}

TEST_F(EditingCommandsTest, CopyPutsCrLfTextAndTheSelectionType) {
    setText(L"ab\ncd");
    selectOffsets(0, 5);
    ASSERT_TRUE(EditingCommands::copy(*controller));
    EXPECT_EQ(L"ab\r\ncd", systemClipboardText());
    EXPECT_EQ(0, clipboard->getPutInProgress());
    // The start value 0 differs from what is expected below, so a match must have come from the
    // clipboard. The rectangle test expects another value, which is how the two kinds of selection
    // are told apart.
    corvel::afDataObjectScalar<unsigned int> type(EditingCommands::SELECTION_TYPE_FORMAT, 0);
    ASSERT_TRUE(clipboard->get(&type));
    EXPECT_EQ(0x218568E4u, type.getValue());
    const corvel::afClipboardRing* ring = clipboard->getRing();
    ASSERT_EQ(1u, ring->getCount());
    EXPECT_EQ(std::wstring(L"ab\r\ncd"), ring->getEntry(0).text.get());
}

TEST_F(EditingCommandsTest, CopyAndCutWithNothingSelectedLeaveTheClipboardAlone) {
    // Known text put there first shows that the refused commands neither emptied nor replaced the
    // clipboard.
    putSystemText(L"before");
    setText(L"ab");
    caretAt(1);
    EXPECT_FALSE(EditingCommands::copy(*controller));
    EXPECT_FALSE(EditingCommands::cut(*controller, false));
    EXPECT_EQ(L"ab", text());
    EXPECT_EQ(L"before", systemClipboardText());
}

// Another program holding the clipboard open: a thread of its own opens it and keeps it
// until released, so every put of this thread fails meanwhile.
class ClipboardHolder {
public:
    ClipboardHolder() {
        // Both events are manual-reset and start unsignalled: once set they stay set, so it
        // doesn't matter whether the other thread is already waiting. They exist before the thread
        // that uses them.
        m_opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, &ClipboardHolder::hold, this, 0, nullptr);
        // The order of the tests matters: m_openedOk is read only after the wait succeeds, as the
        // thread stores it before signalling. A timeout makes held() false instead of hanging the
        // test.
        m_held = m_thread && WaitForSingleObject(m_opened, 5000) == WAIT_OBJECT_0 && m_openedOk;
    }
    ~ClipboardHolder() {
        // Releasing and then waiting for the thread lets it close the clipboard before the
        // destructor returns, so the test can open it next. The events are closed last because the
        // thread still waits on one.
        SetEvent(m_release);
        if (m_thread) {
            WaitForSingleObject(m_thread, 5000);
            CloseHandle(m_thread);
        }
        CloseHandle(m_opened);
        CloseHandle(m_release);
    }
    bool held() const { return m_held; }

private:
    static DWORD WINAPI hold(void* data) {
        auto* self = static_cast<ClipboardHolder*>(data);
        self->m_openedOk = OpenClipboard(nullptr) != FALSE;
        SetEvent(self->m_opened);
        // The limit frees the clipboard even if no release comes; work done under a holder has to
        // finish within these 10 seconds.
        WaitForSingleObject(self->m_release, 10000);
        if (self->m_openedOk)
            CloseClipboard();
        return 0;
    }

    HANDLE m_opened;
    HANDLE m_release;
    HANDLE m_thread;
    // Member initializers run before the constructor's body starts the thread, so this can't
    // overwrite the thread's result.
    volatile bool m_openedOk = false;
    bool m_held = false;
};

TEST_F(EditingCommandsTest, ACutWhosePutFailsDeletesNothing) {
    putSystemText(L"before");
    const struct {
        const wchar_t* text;
        int32_t anchor; // -1: the caret alone, for the whole-line cut
        int32_t caret;
        bool wholeLine;
    } cases[] = {
        {L"ab\ncd\nef", 3, 5, false},
        {L"ab\ncd\nef", -1, 4, true},
    };
    for (const auto& c : cases) {
        setText(c.text);
        if (c.anchor < 0)
            caretAt(c.caret);
        else
            selectOffsets(c.anchor, c.caret);
        {
            // The inner block ends the hold before the checks below; systemClipboardText() would
            // otherwise get "<cannot open>".
            ClipboardHolder holder;
            ASSERT_TRUE(holder.held());
            EXPECT_FALSE(EditingCommands::cut(*controller, c.wholeLine)) << c.wholeLine;
        }
        EXPECT_EQ(c.text, text());
        EXPECT_EQ(0, clipboard->getPutInProgress());
        EXPECT_FALSE(controller->undo()) << "no undo step either";
        EXPECT_EQ(L"before", systemClipboardText());
    }
    // Once the clipboard is free again the same cut works.
    selectOffsets(3, 5);
    // The selection covers "cd" without its break, so an empty line stays behind, unlike the
    // whole-line cut.
    EXPECT_TRUE(EditingCommands::cut(*controller, false));
    EXPECT_EQ(L"ab\n\nef", text());
    EXPECT_EQ(L"cd", systemClipboardText());
}

TEST_F(EditingCommandsTest, CutLineTakesTheWholeLineWithItsBreak) {
    setText(L"ab\ncd\nef");
    caretAt(4);
    ASSERT_TRUE(EditingCommands::cut(*controller, true));
    EXPECT_EQ(L"ab\nef", text());
    // Offset 4 is inside "cd". The line's own break is copied too, as CR LF, though the document
    // holds a single \n.
    EXPECT_EQ(L"cd\r\n", systemClipboardText());
    ASSERT_TRUE(controller->undo()); // one step
    EXPECT_EQ(L"ab\ncd\nef", text());
}

TEST_F(EditingCommandsTest, PasteInsertsTheTextAndNothingWithoutText) {
    setText(L"ab");
    caretAt(1);
    putSystemText(L"x\r\ny");
    ASSERT_TRUE(EditingCommands::paste(*controller));
    // The pasted CR LF becomes one \n, so four units on the clipboard add three to the document.
    EXPECT_EQ(L"ax\nyb", text());

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // A bitmap alone gives a clipboard that is not empty but offers no text; the system takes
    // ownership of it when it is set.
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    SetClipboardData(CF_BITMAP, bitmap);
    CloseClipboard();
    EXPECT_FALSE(EditingCommands::paste(*controller));
    EXPECT_EQ(L"ax\nyb", text());
}

TEST_F(EditingCommandsTest, MarkedLinesAreFoundOnceAround) {
    setText(L"a\nb\nc\nd");
    EXPECT_EQ(-1, EditingCommands::gotoMarkedLine(*controller, true)); // no marked line
    caretAt(4);
    EditingCommands::toggleBookmark(*controller);
    caretAt(0);
    EXPECT_EQ(2, EditingCommands::gotoMarkedLine(*controller, true));
    EXPECT_EQ(4, caret());
    EXPECT_EQ(-1, EditingCommands::gotoMarkedLine(*controller, true)); // the caret's own line: stays
    caretAt(7);
    EXPECT_EQ(2, EditingCommands::gotoMarkedLine(*controller, false));
    EditingCommands::toggleBookmark(*controller); // the second toggle on the line takes it off
    EXPECT_EQ(nullptr, controller->getLineMarkers(2));
    EXPECT_EQ(-1, EditingCommands::gotoMarkedLine(*controller, true));
}

TEST_F(EditingCommandsTest, UndoThenRedo) {
    setText(L"a");
    type(L"b");
    ASSERT_TRUE(EditingCommands::undo(*controller));
    EXPECT_EQ(L"a", text());
    ASSERT_TRUE(EditingCommands::redo(*controller));
    // The typed b lands before the a, because the caret is at offset 0 after setText.
    EXPECT_EQ(L"ba", text());
    EXPECT_FALSE(EditingCommands::redo(*controller));
}

TEST_F(EditingCommandsTest, ARectangleCopiesItsRowsWithoutTheEmptyOnes) {
    documenttest::FakeEditor view; // columns of 10 units: the rectangle's geometry
    controller->setEditor(&view);
    setText(L"abc\nd\nefg");
    controller->beginEdit(corvel::DocumentController::EDIT_READ);
    // The rectangle spans columns 1 to 3 of three rows: "bc" from the first, nothing from "d",
    // which ends at column 1, and "fg" from the last. The empty row adds no blank line to the
    // copy.
    selection()->select(corvel::TextPosition(0, 1), corvel::TextPosition(2, 3), 2, corvel::Selection::ID_RECTANGLE);
    controller->endEdit();
    ASSERT_TRUE(EditingCommands::copy(*controller));
    EXPECT_EQ(L"bc\r\nfg", systemClipboardText());
    corvel::afDataObjectScalar<unsigned int> type(EditingCommands::SELECTION_TYPE_FORMAT, 0);
    ASSERT_TRUE(clipboard->get(&type));
    EXPECT_EQ(0x4C19FA99u, type.getValue());
    // The view is a local that is destroyed before the fixture's controller, so the controller
    // must let go of it here.
    controller->setEditor(nullptr);
}

} // namespace
