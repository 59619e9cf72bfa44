/*
 * Checks the input helpers: modifier keys, the events built from window messages, mnemonics and
 * double-click detection. Keyboard state and cursor position belong to the system, so the tests
 * set them first, through HeldKeys and SetCursorPos(), and then compare what the code reads. An
 * event takes its modifiers at the moment it is built, which is why the keys must be held before
 * the constructor runs.
 */
#include "corvel/ui/afSystem.h"
#include "corvel/ui/afEvent.h"

#include <gtest/gtest.h>

using corvel::afEvent;
using corvel::afSystem;

namespace {

// Sets the keys the thread sees as held and restores the previous state afterwards.
class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<int> keys) {
        GetKeyboardState(m_saved);
        // SetKeyboardState() replaces all 256 keys, so starting from zero releases every key that
        // was not listed, including one really held down.
        BYTE state[256] = {};
        for (int key : keys)
            state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(m_saved); }

private:
    BYTE m_saved[256];
};

::testing::AssertionResult modifiersAre(std::initializer_list<int> keys, int expected) {
    // Must outlive the read below; its destructor restores the keyboard on both return paths.
    HeldKeys held(keys);
    int actual = afSystem::getModifierState();
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "state " << actual << ", expected " << expected;
}

TEST(afSystemTest, ModifierStateReadsAltAndWinPerSide) {
    EXPECT_TRUE(modifiersAre({}, 0));
    EXPECT_TRUE(modifiersAre({VK_CONTROL}, 1));
    EXPECT_TRUE(modifiersAre({VK_SHIFT}, 2));
    EXPECT_TRUE(modifiersAre({VK_LMENU}, 4));
    EXPECT_TRUE(modifiersAre({VK_RMENU}, 8));
    EXPECT_TRUE(modifiersAre({VK_LWIN}, 16));
    EXPECT_TRUE(modifiersAre({VK_RWIN}, 32));
    EXPECT_TRUE(modifiersAre({VK_MENU}, 0)); // side-neutral Alt alone says nothing of a side
    // All six bits together: 1 + 2 + 4 + 8 + 16 + 32 = 63.
    EXPECT_TRUE(modifiersAre({VK_CONTROL, VK_SHIFT, VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN}, 63));
}

TEST(afSystemTest, EventsCarryModifiersDetailAndTheCursorAtBuildTime) {
    SetCursorPos(123, 45);
    POINT cursor;
    // Read back instead of assumed, since the system may keep the cursor from the requested place.
    GetCursorPos(&cursor);
    HeldKeys held({VK_CONTROL, VK_RMENU});
    MSG msg{};
    msg.hwnd = reinterpret_cast<HWND>(0x1234);
    msg.message = WM_KEYDOWN;
    msg.wParam = 'X';
    msg.lParam = 77;
    msg.time = 99;
    // Deliberately away from the cursor, so an event that used the message's own point would fail
    // below.
    msg.pt = POINT{cursor.x + 300, cursor.y + 200}; // where the cursor was when posted
    afEvent key(msg, 'X');
    EXPECT_EQ(cursor.x, key.x);
    EXPECT_EQ(cursor.y, key.y);
    // Control is 1 and right Alt is 8, which makes 9 in the bits above the low byte; 'X' is 0x58,
    // so the code is 0x958.
    EXPECT_EQ(0x958u, key.code);
    EXPECT_EQ(0x958, key.getKeyCode());
    EXPECT_EQ(0, key.character);
    EXPECT_EQ(msg.hwnd, key.hwnd);
    EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), key.message);
    EXPECT_EQ(static_cast<WPARAM>('X'), key.wParam);
    EXPECT_EQ(77, key.lParam);
    EXPECT_EQ(99u, key.time);
    // The count is limited to 7, not wrapped: 9 & 7 would give 1. It sits above the modifiers, so
    // 7 << 16 joins 0x958 to make 0x70958.
    key.setClickCount(9);
    EXPECT_EQ(7u, key.getClickCount());
    EXPECT_EQ(0x70958u, key.code);

    msg.message = WM_CHAR;
    afEvent character = afEvent::forChar(msg, L'\x00e9');
    // The modifiers stay but the key byte is 0; the typed character travels in its own field.
    EXPECT_EQ(0x900u, character.code);
    EXPECT_EQ(L'\x00e9', character.character);
    EXPECT_EQ(msg.hwnd, character.hwnd);
    EXPECT_EQ(static_cast<UINT>(WM_CHAR), character.message);
    EXPECT_EQ(77, character.lParam);
    EXPECT_EQ(99u, character.time);
    // A character carries no cursor position: reading it cost a typed key a round trip.
    EXPECT_EQ(0, character.x);
    EXPECT_EQ(0, character.y);
}

// Caught in the program: a quick drag in a busy editor selected nothing, its press taken
// from the queue after the pointer had reached the release point and placed there.
TEST(afSystemTest, MouseEventsCarryTheirMessagesPointNotTheCursors) {
    // A popup without a border has its client origin at the window's corner, (200, 100), so client
    // point (10, 20) is (210, 120) on the screen.
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 200, 100, 50, 50, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    SetCursorPos(123, 45);
    POINT cursor;
    GetCursorPos(&cursor);
    struct Case {
        UINT message;
        int lx, ly; // the message's lParam
        int x, y;   // the event's point; -1: the cursor's
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, 10, 20, 210, 120},  {WM_LBUTTONUP, 30, 5, 230, 105},
        {WM_LBUTTONDBLCLK, 1, 2, 201, 102},  {WM_RBUTTONDOWN, 0, 0, 200, 100},
        {WM_MBUTTONUP, 49, 49, 249, 149},    {WM_MOUSEMOVE, -5, -7, 195, 93}, // dragged past the window's corner
        {WM_MOUSEWHEEL, 300, 400, 300, 400},                                  // a wheel's point is the screen's
        {WM_KEYDOWN, 10, 20, -1, -1},        {WM_MOUSELEAVE, 10, 20, -1, -1},
    };
    for (const Case& c : cases) {
        MSG msg{};
        msg.hwnd = window;
        msg.message = c.message;
        // Packs each coordinate into 16 bits, so -5 comes out right only if it is read as signed:
        // 200 - 5 = 195.
        msg.lParam = MAKELPARAM(c.lx, c.ly);
        afEvent event(msg, 1);
        // A negative expected value stands for the cursor, which works because the real points in
        // the table are all positive.
        EXPECT_EQ(c.x < 0 ? cursor.x : c.x, event.x) << "message " << c.message;
        EXPECT_EQ(c.y < 0 ? cursor.y : c.y, event.y) << "message " << c.message;
    }
    DestroyWindow(window);
}

TEST(afSystemTest, MnemonicChar) {
    EXPECT_EQ(L'F', afSystem::getMnemonicChar(L"&File"));
    EXPECT_EQ(L'A', afSystem::getMnemonicChar(L"Save &as"));
    EXPECT_EQ(0, afSystem::getMnemonicChar(L"Close"));
    // Nothing follows the ampersand, so there is no mnemonic.
    EXPECT_EQ(0, afSystem::getMnemonicChar(L"Close&"));
    // The character after the first ampersand is taken as it is, so the search ends there and does
    // not reach the C.
    EXPECT_EQ(L'&', afSystem::getMnemonicChar(L"Fish && &Chips"));
    EXPECT_EQ(0, afSystem::getMnemonicChar(L""));
    EXPECT_EQ(0, afSystem::getMnemonicChar(nullptr));
}

TEST(afSystemTest, DoubleClickRectangleExcludesRightAndBottom) {
    // The area reaches half the system size to each side. With a width of 4, x from 98 to 101
    // counts as near 100, and 102 does not.
    int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    int halfHeight = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    EXPECT_TRUE(afSystem::isInDoubleClickRect(100, 100, 100 - halfWidth, 100));
    EXPECT_FALSE(afSystem::isInDoubleClickRect(100, 100, 100 + halfWidth, 100));
    EXPECT_FALSE(afSystem::isInDoubleClickRect(100, 100, 100 - halfWidth - 1, 100));
    EXPECT_TRUE(afSystem::isInDoubleClickRect(100, 100, 100, 100 - halfHeight));
    EXPECT_FALSE(afSystem::isInDoubleClickRect(100, 100, 100, 100 + halfHeight));
}

TEST(afSystemTest, DoubleClickTimeReplacesTheLastTime) {
    // One second longer ago than the double-click time; on Windows clock() counts milliseconds, so
    // the two can be subtracted directly.
    clock_t last = clock() - static_cast<clock_t>(GetDoubleClickTime()) - 1000;
    EXPECT_FALSE(afSystem::isDoubleClickTime(last));
    EXPECT_TRUE(afSystem::isDoubleClickTime(last)); // last is now
    clock_t stale = clock() - static_cast<clock_t>(GetDoubleClickTime()) - 1000;
    // Fails on time alone, as the points are equal, but still sets stale to now.
    EXPECT_FALSE(afSystem::isDoubleClick(0, 0, 0, 0, stale));
    EXPECT_FALSE(afSystem::isDoubleClick(0, 0, 1000, 0, stale)); // in time, too far away
    // Succeeds because the failed calls before it had refreshed the time.
    EXPECT_TRUE(afSystem::isDoubleClick(0, 0, 0, 0, stale));
}

TEST(afSystemTest, VersionIsAtLeastXP) {
    EXPECT_TRUE(afSystem::isXPOrLater());
}

} // namespace
