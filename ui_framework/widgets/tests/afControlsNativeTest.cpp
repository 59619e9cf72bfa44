/*
 * Creates real common controls inside a host window and compares what their wrapper classes report
 * with what Windows answers for the same handle. A test either calls a wrapper method and reads
 * the effect back through messages and window styles, or sends a message and watches the wrapper's
 * callback. Callbacks are static functions that get their object back as a void pointer, which is
 * how ComboEvents and EditFixture collect their counts. The edit tests share a fixture that shows
 * and sizes the control first, because one of them reads pixels.
 */
#include "WidgetHost.h"
#include "corvel/widgets/afControlComboBox.h"
#include "corvel/widgets/afControlEdit.h"
#include "corvel/widgets/afControlListView.h"
#include "corvel/widgets/afControlProgressBar.h"
#include "zem/base/Exception.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <utility>
#include <vector>

using namespace corvel;
using widgetstest::HostWindow;
using widgetstest::makeEvent;

namespace {

// Asks the live window rather than the wrapper, so the tests see the style Windows holds after
// creation and after later style changes.
DWORD styleOf(afViewPlatform* view) {
    return static_cast<DWORD>(GetWindowLongW(view->getHandle(), GWL_STYLE));
}

TEST(ListViewTest, RowsGoOnTopAndColumnsAtTheEnd) {
    HostWindow host;
    afControlListView* list = afControlListView::create(&host);
    ASSERT_TRUE(list);
    EXPECT_STREQ(L"ui.grid", list->getTypeName());
    // The mask drops bits 8 to 15, so differences there are ignored. The low byte must be exactly
    // LVS_REPORT; a further list view style in it would fail the comparison.
    EXPECT_EQ(DWORD(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT), styleOf(list) & 0xFFFF00FF);
    list->addColumn(L"Time", 80);
    list->addColumn(L"Message", 200);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list->getHandle(), LVM_GETHEADER, 0, 0));
    EXPECT_EQ(2, SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (const wchar_t* text : {L"first", L"second", L"third"}) {
        // Index 0 comes back for each insert because a new row pushes the older ones down. After
        // three inserts the order is third, second, first, which is why "first message" is read
        // from row 2 below.
        EXPECT_EQ(0, list->insertItem(text));
        // No row or column is passed: the text lands in column 1 of the row just inserted. The
        // call therefore has to follow its insertItem before another row is added.
        list->setItemText(std::wstring(text) + L" message");
    }
    EXPECT_EQ(3, list->getItemCount());
    EXPECT_EQ(L"third", list->getItemText(0, 0));
    EXPECT_EQ(L"third message", list->getItemText(0, 1));
    EXPECT_EQ(L"first message", list->getItemText(2, 1));
    list->setFullRowSelect();
    // List view extended styles are kept apart from the window's WS_EX bits, so they are read with
    // their own message and not with GetWindowLongW.
    EXPECT_TRUE(SendMessageW(list->getHandle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
    list->clearItems();
    EXPECT_EQ(0, list->getItemCount());
    EXPECT_EQ(nullptr, afControlListView::create(nullptr));
}

TEST(ListViewTest, ARefusedInsertThrows) {
    HostWindow host;
    // Constructed directly instead of through create, to get a control on which both calls must
    // fail with the same exception.
    afControlListView unmade(&host);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // The cast to void gives both branches of the conditional the same type. Attempt 0
            // tries insertItem and attempt 1 tries setItemText; ADD_FAILURE runs only if the call
            // returned normally.
            attempt == 0 ? (void)unmade.insertItem(L"row") : unmade.setItemText(L"text");
            ADD_FAILURE() << "no exception";
        } catch (const zem::RuntimeException& e) {
            EXPECT_EQ(L"Unable to add item to the list.", e.message());
        }
    }
}

// Receives the combo's callbacks. The address given to set comes back as self and is cast without
// a check, so it must be that of a ComboEvents that is still alive.
struct ComboEvents {
    int selections = 0;
    std::vector<std::pair<int, int>> removed;
    static void onSelection(void* self, afControlComboBox*) { ++static_cast<ComboEvents*>(self)->selections; }
    static void onRemoved(void* self, afControlComboBox*, int index, int key) {
        static_cast<ComboEvents*>(self)->removed.emplace_back(index, key);
    }
};

TEST(ComboBoxTest, ItemsCarryRecordsAndAreRemovedLastFirst) {
    HostWindow host;
    afControlComboBox* combo = afControlComboBox::create(&host);
    afViewPlatform::Seed seed;
    combo->buildSeed(seed);
    EXPECT_EQ(DWORD(0x50210002), seed.style);
    ASSERT_TRUE(combo->getEditView());
    // The edit view must wrap the edit window the control made itself, so the two handles have to
    // be identical.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(combo->getHandle(), CBEM_GETEDITCONTROL, 0, 0)),
              combo->getEditView()->getHandle());
    // An item without a record, as another writer of the control may add it.
    COMBOBOXEXITEMW bare{};
    // Only the text is marked as valid, so the item is stored without a record pointer. The
    // lookups below must cope with that.
    bare.mask = CBEIF_TEXT;
    bare.iItem = 0;
    bare.pszText = const_cast<wchar_t*>(L"bare");
    SendMessageW(combo->getHandle(), CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&bare));
    combo->addItem(L"Seven", -1, 7);
    combo->addItem(L"Zero", 2, 0);
    EXPECT_EQ(3, combo->getCount());
    // Index 2 also has key 0, so this shows that the first match wins. getItemKey treats the same
    // bare item differently: it returns the caller's fallback, here -4, instead of 0.
    EXPECT_EQ(0, combo->findItemByData(0)); // the bare item has key 0
    EXPECT_EQ(1, combo->findItemByData(7));
    EXPECT_EQ(-1, combo->findItemByData(9));
    EXPECT_EQ(nullptr, combo->getItemData(0));
    ASSERT_TRUE(combo->getItemData(2));
    EXPECT_EQ(2, combo->getItemData(2)->image);
    EXPECT_EQ(-4, combo->getItemKey(0, -4));
    EXPECT_EQ(nullptr, combo->getItemData(-1));
    std::wstring text;
    EXPECT_TRUE(combo->getItemText(1, text));
    EXPECT_EQ(L"Seven", text);
    EXPECT_FALSE(combo->getItemText(-1, text));
    EXPECT_TRUE(combo->selectText(L"Zero"));
    EXPECT_EQ(2, combo->getSelection());
    // A prefix is not enough; the whole text has to match.
    EXPECT_FALSE(combo->selectText(L"Zer"));

    ComboEvents events;
    combo->selectionCallback.set(&events, &ComboEvents::onSelection);
    combo->itemRemovedCallback.set(&events, &ComboEvents::onRemoved);
    // A control reports to its parent, so the notification is sent to the host, which has to pass
    // it on to the combo named in the last argument. The earlier selectText ran before the
    // callback was set and is not in the count.
    SendMessageW(host.getHandle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo->getHandle()));
    EXPECT_EQ(1, events.selections);
    combo->clear();
    // Removing from the end leaves the indexes of the remaining items unchanged, so each reported
    // index is the one the item had before clear. The bare item is reported with key 0.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 0}, {1, 7}, {0, 0}}), events.removed);
    EXPECT_EQ(0, combo->getCount());
}

TEST(ComboBoxTest, AListOnlyComboHasNoEdit) {
    HostWindow host;
    afControlComboBox* combo = afControlComboBox::create(&host, true);
    afViewPlatform::Seed seed;
    combo->buildSeed(seed);
    // Differs from the editable combo's style only in the last digit, 3 instead of 2.
    EXPECT_EQ(DWORD(0x50210003), seed.style);
    EXPECT_EQ(nullptr, combo->getEditView());
    combo->addItem(L"only", -1, 1);
    EXPECT_EQ(1, combo->getCount());
    EXPECT_EQ(nullptr, afControlComboBox::create(nullptr));
}

// The expected height is whole items plus 2 pixels. A room of 802 leaves 800, which holds 50 items
// of 16; a room of 801 leaves 799, which holds 49 and gives 786. The count never drops below one
// item, even if that exceeds the room.
TEST(ComboBoxTest, TheDropDownListHoldsItsItemsUpToTheRoomThereIs) {
    const struct {
        int items, itemHeight, room, expected;
    } cases[] = {
        {3, 16, 1000, 3 * 16 + 2},  // every item
        {100, 16, 802, 50 * 16 + 2}, // as many whole items as fit, the rest scrolls
        {100, 16, 801, 49 * 16 + 2},
        {0, 16, 1000, 16 + 2},       // empty: one item's room
        {5, 16, 10, 16 + 2},         // no room: still one item
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, afControlComboBox::listHeightFor(c.items, c.itemHeight, c.room))
            << c.items << " items of " << c.itemHeight << " in " << c.room;
}

// Caught: made at the default size, the control opened a list one pixel high.
TEST(ComboBoxTest, TheDroppedListIsTallEnoughForItsItems) {
    HostWindow host;
    ShowWindow(host.getHandle(), SW_SHOWNOACTIVATE);
    afControlComboBox* combo = afControlComboBox::create(&host, true);
    // Only the closed height of 24 pixels is passed, so the height of the dropped list has to come
    // from the control.
    SetWindowPos(combo->getHandle(), nullptr, 0, 0, 200, 24, SWP_NOZORDER | SWP_NOACTIVATE);
    for (int i = 0; i < 8; ++i)
        combo->addItem(L"item " + std::to_wstring(i), -1, i);
    // The extended combo wraps an ordinary combo box. Opening the list, GetComboBoxInfo and the
    // item height are addressed to that inner window.
    HWND inner = reinterpret_cast<HWND>(SendMessageW(combo->getHandle(), CBEM_GETCOMBOCONTROL, 0, 0));
    ASSERT_NE(nullptr, inner);
    SendMessageW(inner, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info{};
    // GetComboBoxInfo fails unless the size is filled in first.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(inner, &info));
    RECT list{};
    GetWindowRect(info.hwndList, &list);
    const int itemHeight = static_cast<int>(SendMessageW(inner, CB_GETITEMHEIGHT, 0, 0));
    // A lower bound is used because the window rectangle includes the list's border. With items 16
    // pixels high the list must measure at least 128.
    EXPECT_GE(list.bottom - list.top, 8 * itemHeight) << "item height " << itemHeight;
    SendMessageW(inner, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST(ProgressBarTest, StylesSwitchBetweenMarqueeAndDeterminate) {
    HostWindow host;
    afControlProgressBar* bar = afControlProgressBar::create(&host);
    EXPECT_EQ(DWORD(0x50000009), styleOf(bar));
    PBRANGE range{};
    // The FALSE only selects which limit is returned, and that is ignored here; both limits arrive
    // in the structure.
    SendMessageW(bar->getHandle(), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(0, range.iLow);
    EXPECT_EQ(100, range.iHigh);
    bar->setStyle(afControlProgressBar::STYLE_DETERMINATE);
    // Masking both bits checks that a switch clears the old style as well as setting the new one.
    // The same mask is used for the way back to marquee.
    EXPECT_EQ(DWORD(PBS_SMOOTH), styleOf(bar) & (PBS_SMOOTH | PBS_MARQUEE));
    bar->setRange(10, 20);
    bar->setPosition(15);
    EXPECT_EQ(15, SendMessageW(bar->getHandle(), PBM_GETPOS, 0, 0));
    bar->setStyle(afControlProgressBar::STYLE_MARQUEE);
    EXPECT_EQ(DWORD(PBS_MARQUEE), styleOf(bar) & (PBS_SMOOTH | PBS_MARQUEE));
    EXPECT_EQ(nullptr, afControlProgressBar::create(nullptr));
}

struct EditFixture : ::testing::Test {
    // The change listener is added last, so changes counts from an empty, sized edit. The height
    // of 40 leaves space above and below the single line, which the centring test needs.
    void SetUp() override {
        ShowWindow(host.getHandle(), SW_SHOWNOACTIVATE);
        edit = afControlEdit::create(&host);
        SetWindowPos(edit->getHandle(), nullptr, 0, 0, 200, 40, SWP_NOZORDER | SWP_NOACTIVATE);
        edit->changeListeners().add(&EditFixture::onChange, this);
    }
    static void onChange(void* self, afControlEdit*) { ++static_cast<EditFixture*>(self)->changes; }
    // Counts the key and returns false, which leaves the key to the edit's own handling.
    static bool refuseNothing(void* self, afControlEdit*, afEvent*) {
        ++static_cast<EditFixture*>(self)->keysSeen;
        return false;
    }
    // Returning true claims the key. It ignores self, so it can be registered with a null object.
    static bool claimAll(void*, afControlEdit*, afEvent*) { return true; }
    // Calls onKeyDown directly, so no key has to be held down. The final 1 is what sets this event
    // apart from the plain 'A' built in the first test.
    bool ctrlA() {
        afEvent event = makeEvent(edit->getHandle(), WM_KEYDOWN, 'A', 0, 0, 1);
        return edit->onKeyDown(&event);
    }

    HostWindow host;
    afControlEdit* edit = nullptr;
    int changes = 0;
    int keysSeen = 0;
};

TEST_F(EditFixture, CtrlASelectsAllUnlessTheKeyCallbackClaimsIt) {
    EXPECT_EQ(DWORD(0x50010084), styleOf(edit));
    EXPECT_TRUE(GetWindowLongW(edit->getHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // Tells a dialog which keys the edit wants for itself. The exact comparison means that
    // claiming further keys would fail here.
    EXPECT_EQ(0x89, SendMessageW(edit->getHandle(), WM_GETDLGCODE, 0, 0));
    SendMessageW(edit->getHandle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"hello"));
    EXPECT_EQ(1, changes);
    edit->setSelection(1, 1);
    int start = 0, end = 0;
    // Start and end are equal, so there is only a caret, and getSelection answers false.
    EXPECT_FALSE(edit->getSelection(start, end));
    edit->keyCallback.set(this, &EditFixture::refuseNothing);
    EXPECT_TRUE(ctrlA());
    EXPECT_EQ(1, keysSeen);
    EXPECT_TRUE(edit->getSelection(start, end));
    EXPECT_EQ(0, start);
    EXPECT_EQ(5, end);
    // Collapses the selection again, so that a selection found after the next key could only come
    // from that key.
    edit->setSelection(2, 2);
    edit->keyCallback.set(nullptr, &EditFixture::claimAll);
    // True is returned in both cases, whether the callback or the edit handled the key, so only
    // the unchanged selection below tells them apart.
    EXPECT_TRUE(ctrlA());
    EXPECT_FALSE(edit->getSelection(start, end)); // claimed: nothing selected
    afEvent plain = makeEvent(edit->getHandle(), WM_KEYDOWN, 'A');
    edit->keyCallback.set(this, &EditFixture::refuseNothing);
    EXPECT_FALSE(edit->onKeyDown(&plain));
}

TEST_F(EditFixture, TheTextLineIsCentredInsideThePadding) {
    RECT line{};
    SendMessageW(edit->getHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&line));
    RECT client;
    GetClientRect(edit->getHandle(), &client);
    int height = edit->getLineHeight();
    EXPECT_GE(line.left, 4); // the padding, and the control's own margin
    EXPECT_EQ(height, line.bottom - line.top);
    // Compares the space below the line with the space above it. One pixel of difference is
    // allowed because an odd remainder cannot be halved: 19 spare pixels become 9 and 10.
    EXPECT_NEAR((client.bottom - line.bottom) - line.top, 0, 1);
    edit->measure(0, 0);
    EXPECT_EQ(4 + 6, edit->getMeasuredWidth());
    EXPECT_EQ(height + 4 + 6, edit->getMeasuredHeight());
    edit->limitToThree();
    SendMessageW(edit->getHandle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"abcdef"));
    EXPECT_EQ(3, GetWindowTextLengthW(edit->getHandle()));
    EXPECT_EQ(nullptr, afControlEdit::create(nullptr));
}

// Whether any pixel of the edit's right third differs from the window colour.
bool rightSideInked(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    // Reads what is actually painted in the window, so the edit has to be visible; SetUp shows the
    // host for this.
    HDC dc = GetDC(hwnd);
    COLORREF background = GetSysColor(COLOR_WINDOW);
    bool inked = false;
    // Two pixels along the edges are left out so that a border is not taken for text. For a client
    // width of 196 the scan runs from x = 130 to 193 and stops at the first differing pixel.
    for (int x = client.right * 2 / 3; x < client.right - 2 && !inked; ++x) {
        for (int y = 2; y < client.bottom - 2 && !inked; ++y)
            inked = GetPixel(dc, x, y) != background;
    }
    ReleaseDC(hwnd, dc);
    return inked;
}

TEST_F(EditFixture, TheCueTextShowsAtTheRightWhileEmpty) {
    edit->setCueText(L"Search");
    EXPECT_TRUE(rightSideInked(edit->getHandle()));
    // A single letter at the left stays clear of the right third, so ink found there would be a
    // cue still drawn. UpdateWindow forces the pending paint before the pixels are read.
    SendMessageW(edit->getHandle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"x"));
    UpdateWindow(edit->getHandle());
    EXPECT_FALSE(rightSideInked(edit->getHandle()));
}

} // namespace
