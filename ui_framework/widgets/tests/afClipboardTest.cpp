/*
 * Tests the clipboard wrapper against the real system clipboard, and the ring of recent texts kept
 * in memory. Data objects are handed over with put and filled again by get, and some tests go
 * through plain Win32 calls on one side to show that other programs can exchange text with it.
 * Running the clipboard tests replaces whatever the user had copied. The ring tests check the
 * one-line summaries, the limit of ten entries and how refused texts are recorded.
 */
#include "corvel/widgets/afClipboard.h"

#include "corvel/widgets/afDataObjectComposite.h"
#include "corvel/widgets/afDataObjectScalar.h"
#include "corvel/widgets/afDataObjectText.h"

#include <gtest/gtest.h>

using namespace corvel;

namespace {

// What another program would read: the clipboard's text through plain Win32 calls.
std::wstring systemClipboardText() {
    std::wstring text;
    // The marker differs from the texts expected here, so a clipboard that cannot be opened shows
    // up as a failed comparison.
    if (!OpenClipboard(nullptr))
        return L"<cannot open>";
    // The handle stays the clipboard's property: it is not freed here, and the text is copied out
    // before the unlock and the close.
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data) {
        const wchar_t* units = static_cast<const wchar_t*>(GlobalLock(data));
        if (units)
            text = units;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST(ClipboardTest, TextGoesOnAndComesBack) {
    afClipboard clipboard;
    // A null object is refused and must not leave the in-progress counter raised.
    EXPECT_FALSE(clipboard.put(nullptr));
    EXPECT_EQ(0, clipboard.getPutInProgress());
    ASSERT_TRUE(clipboard.put(std::make_unique<afDataObjectText>(L"copied text")));
    EXPECT_TRUE(clipboard.isFormatAvailable(CF_UNICODETEXT));
    afDataObjectText pasted;
    ASSERT_TRUE(clipboard.get(&pasted));
    EXPECT_EQ(L"copied text", pasted.getText());
}

TEST(ClipboardTest, GetTakesTheFirstFormatTheObjectAcceptsThatIsThere) {
    afClipboard clipboard;
    auto composite = std::make_unique<afDataObjectComposite>();
    composite->addPart(std::make_unique<afDataObjectText>(L"rows"), true);
    composite->addPart(std::make_unique<afDataObjectScalar<unsigned>>(L"CorvelTestSelectionKind", 0x4C19FA99u), false);
    ASSERT_TRUE(clipboard.put(std::move(composite)));

    // The same format name finds the scalar part of the composite. The object starts at 0, so the
    // value checked can only have come from the clipboard.
    afDataObjectScalar<unsigned> kind(L"CorvelTestSelectionKind", 0);
    ASSERT_TRUE(clipboard.get(&kind));
    EXPECT_EQ(0x4C19FA99u, kind.getValue());

    afDataObjectScalar<unsigned> absent(L"CorvelTestNeverPut", 0);
    EXPECT_FALSE(clipboard.isFormatAvailable(absent.getFormat()));
    EXPECT_FALSE(clipboard.get(&absent));
    // A failed get leaves the object empty.
    EXPECT_TRUE(absent.isEmpty());
}

TEST(ClipboardTest, TheTextStaysWhenTheClipboardObjectGoes) {
    {
        // The clipboard object dies with this block, yet the text must remain readable both
        // through Win32 and through a new afClipboard.
        afClipboard clipboard;
        ASSERT_TRUE(clipboard.put(std::make_unique<afDataObjectText>(L"outlives us")));
    }
    EXPECT_EQ(L"outlives us", systemClipboardText());
    afClipboard later;
    afDataObjectText pasted;
    ASSERT_TRUE(later.get(&pasted));
    EXPECT_EQ(L"outlives us", pasted.getText());
}

TEST(ClipboardTest, AnotherProgramsTextIsRead) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Twelve bytes hold the five letters of "other" and the terminator at two bytes each.
    // SetClipboardData requires movable memory.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 12);
    wcscpy(static_cast<wchar_t*>(GlobalLock(block)), L"other");
    GlobalUnlock(block);
    // On success the system owns the block, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    afClipboard clipboard;
    afDataObjectText pasted;
    ASSERT_TRUE(clipboard.get(&pasted));
    EXPECT_EQ(L"other", pasted.getText());
}

::testing::AssertionResult summarizesAs(const std::wstring& text, const std::wstring& expected) {
    afClipboardRing ring;
    ring.putText(text.c_str(), text.size());
    const std::wstring& summary = ring.getEntry(0).summary;
    if (summary == expected)
        return ::testing::AssertionSuccess();
    // Wide characters are narrowed one by one for the message, which is enough for the ASCII texts
    // used here.
    return ::testing::AssertionFailure() << "summary \"" << std::string(summary.begin(), summary.end())
                                         << "\" instead of \"" << std::string(expected.begin(), expected.end()) << "\"";
}

TEST(ClipboardRingTest, SummariesAreOneShortLine) {
    // Leading blanks and line breaks are dropped, an inner CR LF or tab becomes one space, double
    // spaces stay, and the control character vanishes. The \x01 literal is split because d is a
    // hex digit and would join the escape.
    EXPECT_TRUE(summarizesAs(L"\n\n   \tfirst", L"first"));
    EXPECT_TRUE(summarizesAs(L"a\r\nb", L"a b"));
    EXPECT_TRUE(summarizesAs(L"a\tb  c\x01"
                             L"d",
                             L"a b  cd"));
    // Cut summaries keep 29 characters plus three dots, 32 in all. A text of 28 is the longest
    // shown without dots; one of 29 already gets them.
    EXPECT_TRUE(summarizesAs(std::wstring(40, L'w'), std::wstring(29, L'w') + L"..."));
    EXPECT_TRUE(summarizesAs(std::wstring(28, L'w'), std::wstring(28, L'w')));
    EXPECT_TRUE(summarizesAs(std::wstring(29, L'w'), std::wstring(29, L'w') + L"..."));
    EXPECT_TRUE(summarizesAs(L"   ", L""));
}

TEST(ClipboardRingTest, TheRingKeepsTenAndRecordsWhatItCannotKeep) {
    afClipboardRing ring;
    // Null or empty text is refused without a trace, unlike a text that is too long, which is
    // refused but recorded.
    EXPECT_FALSE(ring.putText(nullptr, 3));
    EXPECT_FALSE(ring.putText(L"x", 0));
    EXPECT_EQ(0u, ring.getCount());
    for (int i = 0; i < 11; ++i) {
        std::wstring text = L"text " + std::to_wstring(i);
        EXPECT_TRUE(ring.putText(text.c_str(), text.size()));
    }
    ASSERT_EQ(10u, ring.getCount());
    // Entry 0 is the oldest. The eleventh text pushed out "text 0", so "text 1" with its 6
    // characters is now first.
    EXPECT_EQ(std::wstring(L"text 1"), ring.getEntry(0).text.get());
    EXPECT_EQ(6u, ring.getEntry(0).length);

    std::wstring limit(afClipboardRing::MAX_TEXT_LENGTH, L'x');
    // The limit is exclusive: MAX_TEXT_LENGTH characters are refused, one fewer is stored.
    EXPECT_FALSE(ring.putText(limit.c_str(), limit.size()));
    EXPECT_TRUE(ring.putText(limit.c_str(), limit.size() - 1));
    ASSERT_EQ(10u, ring.getCount());
    // Both calls added an entry, each displacing the oldest, so the refused text sits at 8 and the
    // stored one at 9. The refused entry has a status and an error summary but no text.
    const afClipboardRingEntry& tooLong = ring.getEntry(8);
    EXPECT_EQ(afClipboardRingEntry::TOO_LONG, tooLong.status);
    EXPECT_EQ(L"ERROR: Text exceeds capacity of the ring.", tooLong.summary);
    EXPECT_EQ(nullptr, tooLong.text);
    EXPECT_EQ(afClipboardRingEntry::STORED, ring.getEntry(9).status);
    EXPECT_EQ(limit.size() - 1, ring.getEntry(9).length);
}

TEST(ClipboardRingTest, TheClipboardMakesItsRingOnce) {
    afClipboard clipboard;
    // Repeated calls must return the same ring, or the texts collected so far would be lost.
    EXPECT_EQ(clipboard.getRing(), clipboard.getRing());
    clipboard.setPutInProgress(1);
    EXPECT_EQ(1, clipboard.getPutInProgress());
}

} // namespace
