/*
 * Loads and saves documents through real files and checks the text, the detected encoding, the
 * line-ending vote and the exact bytes that result. The fixture attaches a temporary folder as a
 * file device, and its tests put files there by native path, send a request through the device
 * name and wait for its end before they look at the document or the disk. Code page and line
 * ending are part of a document's state, so tests set them between lockState and unlockState
 * before a save. Reader and writer are also called directly on in-memory files that move fewer
 * bytes than asked or claim a huge size. The last test drives the request queue alone, with no
 * document.
 */
#include "corvel/document/DocumentIO.h"

#include "../src/io/DocumentReader.h"
#include "../src/io/DocumentWriter.h"
#include "../src/io/RequestQueue.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/document/UndoContext.h"
#include "corvel/document/UndoRegistry.h"
#include "support/StandardDevices.h"
#include "support/TempFolder.h"
#include "zem/files/FileDeviceWin32.h"
#include "zem/files/FileIO.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Only the first 64 bytes are shown, so two strings that differ later give equal output; callers
// that compare through this helper keep their expected bytes shorter than that. Each byte takes
// two digits, a space and the terminator, which fills the four-byte buffer exactly.
std::string hexBytes(const std::string& bytes) {
    std::string out;
    char buffer[4];
    for (size_t i = 0; i < bytes.size() && i < 64; ++i) {
        // The cast stops sign extension: where char is signed, E9 would otherwise print as
        // FFFFFFE9 and be cut to fit the buffer.
        snprintf(buffer, sizeof buffer, "%02X ", static_cast<unsigned char>(bytes[i]));
        out += buffer;
    }
    return out;
}

// Comparing units as hex makes a failed expectation readable: an accented letter shows as 00E9
// whatever the console can print. As in hexBytes, only the first 64 units count.
std::string narrowUnits(const std::wstring& units) {
    std::string out;
    char buffer[8];
    for (size_t i = 0; i < units.size() && i < 64; ++i) {
        snprintf(buffer, sizeof buffer, "%04X ", static_cast<unsigned>(units[i]));
        out += buffer;
    }
    return out;
}

// Tests name files in two ways: native() gives the full path for the helpers that touch the disk
// directly, while run() puts the device prefix before the same short name, so both reach one file.
class DocumentIOTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, but TearDown still runs, so it has to
    // cope with members that were not set.
    void SetUp() override {
        m_dir = zemtest::makeTempFolder(L"dio");
        ASSERT_FALSE(m_dir.empty());
        m_device = std::make_unique<zem::FileDeviceWin32>(m_dir.c_str());
        ASSERT_TRUE(zem::fileAttachDevice(m_device.get(), L"dio", 200));
        // Moves resolve full paths, which are native ones.
        m_native = std::make_unique<zem::FileDeviceWin32>(nullptr, zem::FILEDEV_NATIVE);
        ASSERT_TRUE(zem::fileAttachDevice(m_native.get(), L"__dionative", 256));
    }
    // Order matters. The DocumentIO goes first, while the devices its requests use are still
    // attached. The devices are detached before they are destroyed, because attaching handed over
    // plain pointers. The folder is removed last, when nothing above should need its files.
    void TearDown() override {
        m_io.reset();
        zem::fileDetachDevice(L"dio");
        zem::fileDetachDevice(L"__dionative");
        m_device.reset();
        m_native.reset();
        zemtest::removeTree(m_dir);
    }

    // No separator is added, so the name lands inside the folder only if m_dir ends with one.
    std::wstring native(const std::wstring& name) { return m_dir + name; }

    // Runs one request to its end; the error code, 0 on success.
    uint32_t run(corvel::Document& document, const std::wstring& name, int32_t kind) {
        corvel::DocumentIORequest* request = io().doRequest(&document, (L"dio:" + name).c_str(), kind);
        // The two highest values stand for failures of the test run itself: 0xFFFFFFFF when no
        // request was handed out, 0xFFFFFFFE when it did not finish within the wait. Neither
        // equals a code that the tests expect, so both show up as mismatches.
        if (request == nullptr)
            return 0xFFFFFFFF;
        if (request->done.wait(20000) != zem::WAIT_OK)
            return 0xFFFFFFFE;
        // The code is copied out before releaseRequest, since the error object belongs to the
        // request.
        const uint32_t code = request->error ? request->error->code() : 0;
        // An error whose code is 0 would be returned as success, so it is reported here, where the
        // error object can still be told from no error.
        if (request->error) {
            EXPECT_NE(0u, code) << "a failure carried code 0";
        }
        io().releaseRequest(request);
        return code;
    }

    // Built on first use, with whatever m_manager holds at that moment. A test that changes
    // m_manager must reset m_io before its next run(), or requests go on using the earlier
    // manager.
    corvel::DocumentIO& io() {
        if (!m_io)
            m_io = std::make_unique<corvel::DocumentIO>(m_manager);
        return *m_io;
    }

    static std::wstring textOf(corvel::Document& document) { return document.getText(0, document.getLength()); }

    // Null unless a test sets it. A test that points it at a local manager must clear it and m_io
    // before that local goes out of scope.
    corvel::DocumentManager* m_manager = nullptr;
    std::wstring m_dir;
    std::unique_ptr<zem::FileDeviceWin32> m_device;
    std::unique_ptr<zem::FileDeviceWin32> m_native;
    std::unique_ptr<corvel::DocumentIO> m_io;
};

// The text is what the document holds after loading, with each kind of break turned into a single
// \n. The vote kind is 0 for CR LF, 1 for LF and 2 for CR, and the fraction is the winner's share
// of all breaks in the file.
struct LoadCase {
    const char* what;
    std::string bytes;
    std::wstring text;
    uint32_t codePage;
    int32_t voteKind;
    float voteFraction;
};

TEST_F(DocumentIOTest, LoadsEveryCodePageAndLineBreak) {
    // The first row has one CR LF, one CR and two LF, so LF wins with 2 of 4, or 0.5. A tie
    // between CR LF and CR goes to CR, the kind also reported when there is no break. UTF-8 cut
    // short makes the whole file ANSI, its mark included, where 82 becomes U+201A as in
    // Windows-1252. UTF-16 with an odd last byte stays UTF-16 and ends in U+FFFD. Rows with zero
    // bytes pass an explicit length, since a plain literal would end at the first zero.
    const LoadCase cases[] = {
        {"ANSI with every break", "a\r\nb\rc\n\n", L"a\nb\nc\n\n", corvel::CP_ANSI, 1, 0.5f},
        {"CR LF ties with CR", "a\r\nb\rc", L"a\nb\nc", corvel::CP_ANSI, 2, 0.5f},
        {"CR LF wins", "a\r\nb\r\nc\n", L"a\nb\nc\n", corvel::CP_ANSI, 0, 2.0f / 3},
        {"no break", "abc", L"abc", corvel::CP_ANSI, 2, 0.0f},
        {"final CR ends a line", "a\r", L"a\n", corvel::CP_ANSI, 2, 1.0f},
        {"ANSI accented letter", "caf\xE9", L"caf\x00E9", corvel::CP_ANSI, 2, 0.0f},
        {"UTF-8 without mark", "caf\xC3\xA9\r\n", L"caf\x00E9\n", corvel::CP_UTF8_PLAIN, 0, 1.0f},
        {"UTF-8 with mark", "\xEF\xBB\xBFx\ny", L"x\ny", corvel::CP_UTF8_MARK, 1, 1.0f},
        {"UTF-8 cut by the end", "\xC3\xA9x\xE2\x82", L"\x00C3\x00A9x\x00E2\x201A", corvel::CP_ANSI, 2, 0.0f},
        {"a mark, UTF-8 cut by the end", "\xEF\xBB\xBFx\xE2\x82", L"\x00EF\x00BB\x00BFx\x00E2\x201A", corvel::CP_ANSI,
         2, 0.0f},
        {"UTF-16 LE",
         std::string("\xFF\xFE"
                     "a\0\r\0\n\0b\0",
                     10),
         L"a\nb", corvel::CP_UTF16_LE, 0, 1.0f},
        {"UTF-16 BE", std::string("\xFE\xFF\0a\0\r\0b", 8), L"a\nb", corvel::CP_UTF16_BE, 2, 1.0f},
        {"UTF-16 odd last byte",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         L"a\xFFFD", corvel::CP_UTF16_LE, 2, 0.0f},
        {"UTF-32 LE",
         std::string("\xFF\xFE\0\0"
                     "a\0\0\0\n\0\0\0",
                     12),
         L"a\n", corvel::CP_UTF32_LE, 1, 1.0f},
        {"UTF-32 BE", std::string("\0\0\xFE\xFF\0\x01\xF6\0", 8), L"\xD83D\xDE00", corvel::CP_UTF32_BE, 2, 0.0f},
        {"mark only", "\xEF\xBB\xBF", L"", corvel::CP_UTF8_MARK, 2, 0.0f},
    };
    for (const LoadCase& c : cases) {
        zemtest::writeNativeFile(native(L"in.txt"), c.bytes);
        corvel::Document document(nullptr);
        ASSERT_EQ(0u, run(document, L"in.txt", corvel::DocumentIORequest::LOAD)) << c.what;
        EXPECT_EQ(narrowUnits(c.text), narrowUnits(textOf(document))) << c.what;
        const corvel::DocumentState state = document.getState();
        EXPECT_EQ(c.codePage, static_cast<uint32_t>(state.detectedCodePage)) << c.what;
        EXPECT_EQ(c.voteKind, state.lineEndingVote.kind) << c.what;
        EXPECT_FLOAT_EQ(c.voteFraction, state.lineEndingVote.fraction) << c.what;
        // The value is 1 even for a file that holds only a mark and so loads as empty text; a file
        // of no bytes gives 0, as a later test checks.
        EXPECT_EQ(1.0f, state.loadConfidence) << c.what;
        // A document has one line more than it has breaks, so empty text is one line and "a\n" is
        // two.
        int32_t lines = 1;
        for (wchar_t unit : c.text)
            lines += unit == L'\n';
        EXPECT_EQ(lines, document.getLineCount()) << c.what;
    }
}

// Caught: a file whose first megabyte read as UTF-8 was taken for UTF-8 whole, and a byte
// further on that is no UTF-8 (an ANSI letter) became U+FFFD: the next save wrote EF BF BD
// in its place, though the user never touched that part. A UTF-8 mark at the start did the
// same anywhere in the file, and a sequence cut short by the file's end came back as
// EF BF BD too.
TEST_F(DocumentIOTest, AFileThatIsNoUtf8FurtherOnIsReadAsAnsiAndSavedBackWhole) {
    // The filler makes head plus padding exactly 0x100000 bytes, so the tail starts at the first
    // byte of the second chunk. What the head suggests about the encoding can then be contradicted
    // only by bytes read later.
    struct GuessCase {
        const char* what;
        std::string head; // then 'a's up to the first chunk's end, then the tail
        std::string tail;
        uint32_t codePage;
    };
    // Each row has two CR LF pairs across head and tail, which is why one line count and one vote
    // serve for all. EF BF BE is well formed but encodes the non-character U+FFFE, and is still
    // expected to turn the file to ANSI. The mark stands in a literal of its own because the
    // letters of "caf" are hex digits and would be taken into the \xBF escape.
    const GuessCase cases[] = {
        {"an ANSI letter past the first chunk", "caf\xC3\xA9\r\n", "caf\xE9\r\n", corvel::CP_ANSI},
        {"a non-character past the first chunk", "caf\xC3\xA9\r\n", "\xEF\xBF\xBE\r\n", corvel::CP_ANSI},
        {"a lone continuation byte past the first chunk", "caf\xC3\xA9\r\n", "x\x80y\r\n", corvel::CP_ANSI},
        {"UTF-8 all through", "caf\xC3\xA9\r\n", "caf\xC3\xA9\xF0\x9F\x98\x80\r\n", corvel::CP_UTF8_PLAIN},
        {"a mark, then an ANSI letter past the first chunk",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\r\n",
         "caf\xE9\r\n", corvel::CP_ANSI},
        {"a mark, then an ANSI letter in the first chunk",
         "\xEF\xBB\xBF"
         "caf\xE9\r\n",
         "x\r\n", corvel::CP_ANSI},
        {"a mark and UTF-8 all through",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\r\n",
         "x\r\n", corvel::CP_UTF8_MARK},
        {"a sequence cut by the file's end", "caf\xC3\xA9\r\n", "\r\nx\xE2\x82", corvel::CP_ANSI},
        {"a mark, then a sequence cut by the file's end",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\r\n",
         "\r\nx\xE2\x82", corvel::CP_ANSI},
    };
    for (const GuessCase& c : cases) {
        std::string bytes = c.head;
        bytes.append(0x100000 - bytes.size(), 'a');
        bytes += c.tail;
        zemtest::writeNativeFile(native(L"guess.txt"), bytes);
        corvel::Document document(nullptr);
        ASSERT_EQ(0u, run(document, L"guess.txt", corvel::DocumentIORequest::LOAD)) << c.what;
        const corvel::DocumentState loaded = document.getState();
        EXPECT_EQ(c.codePage, uint32_t(loaded.detectedCodePage)) << c.what;
        EXPECT_EQ(3, document.getLineCount()) << c.what;
        EXPECT_EQ(0, loaded.lineEndingVote.kind) << c.what;

        // The save goes by codePage and lineEnding, not by what was detected, so the detected
        // values are copied over first. With any other pair the bytes written could not match
        // those read. The reference from lockState is used only until unlockState.
        corvel::DocumentState& state = document.lockState();
        state.codePage = static_cast<uint32_t>(loaded.detectedCodePage);
        state.lineEnding = loaded.lineEndingVote.kind;
        document.unlockState();
        ASSERT_EQ(0u, run(document, L"back.txt", corvel::DocumentIORequest::SAVE)) << c.what;
        // The whole file is compared, but a plain comparison inside EXPECT_TRUE keeps a mismatch
        // from printing two strings of over a megabyte. The message shows just the bytes from
        // 0x100000 on, where the tail begins.
        EXPECT_TRUE(bytes == zemtest::readNativeFile(native(L"back.txt")))
            << c.what << ": the end reads " << hexBytes(zemtest::readNativeFile(native(L"back.txt")).substr(0x100000));
    }
}

// No bytes at all is a success, yet it differs from text without breaks: "abc" reports vote kind 2
// and confidence 1, while here both stay 0. Zero confidence therefore tells that nothing was there
// to judge.
TEST_F(DocumentIOTest, EmptyFileLeavesEveryDetectionAtZero) {
    zemtest::writeNativeFile(native(L"empty.txt"), "");
    corvel::Document document(nullptr);
    ASSERT_EQ(0u, run(document, L"empty.txt", corvel::DocumentIORequest::LOAD));
    const corvel::DocumentState state = document.getState();
    EXPECT_EQ(0, document.getLength());
    EXPECT_EQ(0.0f, state.loadConfidence);
    EXPECT_EQ(0, state.detectedCodePage);
    EXPECT_EQ(0.0f, state.lineEndingVote.fraction);
    EXPECT_EQ(0, state.lineEndingVote.kind);
    EXPECT_EQ(0, state.detection.tabWidth);
}

// The system's error code must come through the request unchanged, and the text put in before the
// load must survive it.
TEST_F(DocumentIOTest, MissingFileReportsTheFileLayersCodeAndKeepsTheText) {
    corvel::Document document(nullptr);
    document.insertText(0, 3, L"abc", 0);
    EXPECT_EQ(uint32_t(ERROR_FILE_NOT_FOUND), run(document, L"missing.txt", corvel::DocumentIORequest::LOAD));
    EXPECT_EQ(L"abc", textOf(document));
}

// Caught: a reload of a file grown past what a document holds emptied the document, which
// stayed unmodified under the file's name: a Ctrl+S after the error wrote an empty file over it.
TEST_F(DocumentIOTest, AFileTooLargeToLoadKeepsTheTextAlreadyLoaded) {
    // 1.5 GB without writing it: the end is set past the start, the bytes between read as zeros.
    HANDLE handle = CreateFileW(native(L"large.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    LARGE_INTEGER size;
    // That is 1,610,612,736 bytes, still below 2^31, so the size remains positive in a signed
    // 32-bit integer. The refusal has to come from a limit on what a document can hold, not from a
    // size that wrapped to a negative number.
    size.QuadPart = 1536LL * 1024 * 1024;
    const bool sized = SetFilePointerEx(handle, size, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
    // The handle was opened with share mode 0, so the load could not open the file while it lives.
    // Closing before the ASSERT also keeps a failed resize from leaving it open and blocking the
    // folder's removal.
    CloseHandle(handle);
    ASSERT_TRUE(sized);
    corvel::Document document(nullptr);
    document.insertText(0, 7, L"abc\ndef", 0);
    EXPECT_EQ(uint32_t(ERROR_NOT_ENOUGH_MEMORY), run(document, L"large.txt", corvel::DocumentIORequest::LOAD));
    EXPECT_EQ(L"abc\ndef", textOf(document));
    // The line index must survive along with the text: one break, two lines.
    EXPECT_EQ(2, document.getLineCount());
}

// A chunk is 0x100000 bytes: breaks and sequences cut there must come out whole.
TEST_F(DocumentIOTest, ChunkBoundaryKeepsCrLfAndSequencesWhole) {
    // Exactly one byte of the tail falls in the first chunk and the rest in the second. The reader
    // must carry that byte over instead of judging it alone.
    struct BoundaryCase {
        const char* what;
        std::string tail; // starts at byte 0xFFFFF, the last of the first chunk
        std::wstring text;
    };
    const BoundaryCase cases[] = {
        {"CR|LF", "\r\nz", L"\nz"},
        {"two-byte sequence", "\xC3\xA9z", L"\x00E9z"},
        {"four-byte sequence", "\xF0\x9F\x98\x80z", L"\xD83D\xDE00z"},
    };
    for (const BoundaryCase& c : cases) {
        std::string bytes = "\xC3\xA9"; // UTF-8 by the first chunk's test
        bytes.append(0xFFFFF - bytes.size(), 'a');
        bytes += c.tail;
        zemtest::writeNativeFile(native(L"big.txt"), bytes);
        corvel::Document document(nullptr);
        ASSERT_EQ(0u, run(document, L"big.txt", corvel::DocumentIORequest::LOAD)) << c.what;
        const int32_t tailStart = 0xFFFFF - 1; // the two-byte lead gave one unit
        EXPECT_EQ(narrowUnits(c.text), narrowUnits(document.getText(tailStart, document.getLength() - tailStart)))
            << c.what;
        const corvel::DocumentState state = document.getState();
        // Only the CR LF row has a break. If its halves were counted one by one, the document
        // would have three lines and the vote would not be CR LF. The other rows have no break,
        // which gives one line and kind 2.
        EXPECT_EQ(c.tail[0] == '\r' ? 2 : 1, document.getLineCount()) << c.what;
        EXPECT_EQ(c.tail[0] == '\r' ? 0 : 2, state.lineEndingVote.kind) << c.what;
    }
}

// The line ends are sized by the first chunk's breaks: a file whose breaks come later, of
// every kind, outgrows the estimate many times over and must still index every line.
TEST_F(DocumentIOTest, BreaksBeyondTheFirstChunksEstimateAreAllIndexed) {
    std::string bytes = "\xC3\xA9"; // UTF-8 by the first chunk's test
    bytes.append(0x100000 - bytes.size(), 'a');
    std::vector<int32_t> starts; // of every line after the first, in units
    // The padded part is 0x100000 bytes but one unit fewer, because C3 A9 decodes to a single
    // unit.
    int32_t units = 0x100000 - 1;
    const char* const breaks[] = {"\n", "\r\n", "\r"};
    // Each round adds one character and one break, and both come to one unit in the document
    // however many bytes they take, hence the step of 2. The character also keeps a CR from
    // meeting the LF of the next round, which would merge two breaks into one.
    for (int i = 0; i < 300000; ++i) {
        bytes += i % 7 == 0 ? "\xC3\xA9" : "b";
        bytes += breaks[i % 3];
        units += 2;
        starts.push_back(units);
    }
    zemtest::writeNativeFile(native(L"late.txt"), bytes);
    corvel::Document document(nullptr);
    ASSERT_EQ(0u, run(document, L"late.txt", corvel::DocumentIORequest::LOAD));
    ASSERT_EQ(static_cast<int32_t>(starts.size()) + 1, document.getLineCount());
    EXPECT_EQ(units, document.getLength());
    int32_t wrong = 0;
    for (size_t line = 0; line < starts.size(); ++line)
        wrong += document.getLineStart(static_cast<int32_t>(line) + 1) != starts[line];
    EXPECT_EQ(0, wrong);
    // starts[6] follows the break of round 6, so it is where round 7 begins. Since 7 is a multiple
    // of 7 its letter is the accented one, and its CR LF reads back as \n.
    EXPECT_EQ(narrowUnits(L"\x00E9\n"), narrowUnits(document.getText(starts[6], 2)));
    // The index takes edits as it did before: a break typed into the first line.
    document.insertText(3, 1, L"\n", 0);
    // There were starts.size() + 1 lines, and the typed break adds one. It goes in at offset 3,
    // before every recorded start, so the last line moves by one unit.
    EXPECT_EQ(static_cast<int32_t>(starts.size()) + 2, document.getLineCount());
    EXPECT_EQ(starts.back() + 1, document.getLineStart(document.getLineCount() - 1));
}

// Here lineEnding is an input: 0 writes CR LF, 1 writes LF and 2 writes CR for each \n of the
// text. The bytes include the mark where the code page has one.
struct SaveCase {
    uint32_t codePage;
    int32_t lineEnding;
    std::string bytes;
};

TEST_F(DocumentIOTest, SavesEveryCodePageAndLineEndingByteForByteAndReadsItBack) {
    const std::wstring text = L"a\x00E9\nb\n";
    // The lengths follow from the text's five units. UTF-16 BE with CR LF has 2 bytes of mark and
    // 7 units of 2 bytes, 16 in all; UTF-32 has 4 bytes of mark and 5 characters of 4 bytes, 24 in
    // all. They are given explicitly because the literals contain zero bytes.
    const SaveCase cases[] = {
        {corvel::CP_UTF8_PLAIN, 0, "a\xC3\xA9\r\nb\r\n"},
        {corvel::CP_UTF8_PLAIN, 1, "a\xC3\xA9\nb\n"},
        {corvel::CP_UTF8_MARK, 2,
         "\xEF\xBB\xBF"
         "a\xC3\xA9\rb\r"},
        {corvel::CP_ANSI, 0, "a\xE9\r\nb\r\n"},
        {corvel::CP_UTF16_LE, 1,
         std::string("\xFF\xFE"
                     "a\0\xE9\0\n\0b\0\n\0",
                     12)},
        {corvel::CP_UTF16_BE, 0, std::string("\xFE\xFF\0a\0\xE9\0\r\0\n\0b\0\r\0\n", 16)},
        {corvel::CP_UTF32_LE, 1,
         std::string("\xFF\xFE\0\0"
                     "a\0\0\0\xE9\0\0\0\n\0\0\0b\0\0\0\n\0\0\0",
                     24)},
        {corvel::CP_UTF32_BE, 2, std::string("\0\0\xFE\xFF\0\0\0a\0\0\0\xE9\0\0\0\r\0\0\0b\0\0\0\r", 24)},
    };
    for (const SaveCase& c : cases) {
        corvel::Document document(nullptr);
        document.insertText(0, static_cast<int32_t>(text.size()), text.data(), 0);
        corvel::DocumentState& state = document.lockState();
        state.codePage = c.codePage;
        state.lineEnding = c.lineEnding;
        document.unlockState();
        // The old content is 11 bytes and the ANSI result only 7, so a save that wrote over the
        // file without cutting it would leave a visible remainder.
        zemtest::writeNativeFile(native(L"out.txt"), "old content");
        ASSERT_EQ(0u, run(document, L"out.txt", corvel::DocumentIORequest::SAVE)) << c.codePage;
        EXPECT_EQ(hexBytes(c.bytes), hexBytes(zemtest::readNativeFile(native(L"out.txt")))) << c.codePage;

        // A new document knows nothing of the settings used for the save, so the code page and
        // line ending must be found again from the bytes alone.
        corvel::Document back(nullptr);
        ASSERT_EQ(0u, run(back, L"out.txt", corvel::DocumentIORequest::LOAD));
        EXPECT_EQ(text, textOf(back)) << c.codePage;
        const corvel::DocumentState loaded = back.getState();
        EXPECT_EQ(c.codePage, uint32_t(loaded.detectedCodePage)) << c.codePage;
        EXPECT_EQ(c.lineEnding, loaded.lineEndingVote.kind) << c.codePage;
    }
}

TEST_F(DocumentIOTest, SavingMarksTheJournalSoTheNextBracketClearsModified) {
    documenttest::StandardDevices::ensure();
    corvel::UndoRegistry registry;
    corvel::Document document(nullptr);
    std::unique_ptr<corvel::UndoContext> undo = registry.createContext(&document);
    document.setUndoContext(undo.get());
    // Types at the document's end inside a full edit bracket. The edit lock encloses beginEdit and
    // endEdit, and the change is made between them.
    const auto type = [&document](const wchar_t* text) {
        document.lockEdit();
        document.beginEdit(nullptr, false, 1);
        document.insertText(document.getLength(), static_cast<int32_t>(wcslen(text)), text, 0);
        document.endEdit();
        document.unlockEdit();
    };
    type(L"abc");
    EXPECT_TRUE(document.getState().modified);
    ASSERT_EQ(0u, run(document, L"journal.txt", corvel::DocumentIORequest::SAVE));
    // This bracket contains no edit. The modified flag is looked at only after it has closed,
    // since that is the point by which the save must have taken effect on the flag.
    document.lockEdit();
    document.beginEdit(nullptr, true);
    document.endEdit();
    document.unlockEdit();
    EXPECT_FALSE(document.getState().modified);
    // Another edit must set the flag again, so that a flag stuck at false would be noticed.
    type(L"d");
    EXPECT_TRUE(document.getState().modified);
    // The context is declared after the document and is therefore destroyed first; without this
    // call the document would be left pointing at a dead context.
    document.setUndoContext(nullptr);
}

// The document ends in "y" with no break, and the file must end there too. The empty line in the
// middle has to survive. The target does not exist beforehand, unlike in the byte-for-byte test,
// where it is replaced.
TEST_F(DocumentIOTest, LastLineIsWrittenWithoutABreakAndANewFileIsMade) {
    corvel::Document document(nullptr);
    document.insertText(0, 4, L"x\n\ny", 0);
    document.lockState().lineEnding = corvel::LINE_ENDING_LF;
    document.unlockState();
    ASSERT_EQ(0u, run(document, L"new.txt", corvel::DocumentIORequest::SAVE));
    EXPECT_EQ("x\n\ny", zemtest::readNativeFile(native(L"new.txt")));
}

// Fails: the target keeps every byte, and no temporary file stays beside it.
TEST_F(DocumentIOTest, FailedSavesLeaveTheTargetAsItWas) {
    struct FailCase {
        const char* what;
        const wchar_t* text;
        uint32_t codePage;
        bool readOnly;
        uint32_t code;
    };
    // The two rows fail for different reasons: one target may not be replaced, while the other is
    // writable but the text cannot be encoded, since Windows-1252 has no U+4E2D.
    const FailCase cases[] = {
        {"read-only target", L"new", corvel::CP_UTF8_PLAIN, true, ERROR_ACCESS_DENIED},
        {"character the code page lacks", L"\x4E2D", 1252, false, ERROR_NO_UNICODE_TRANSLATION},
    };
    for (const FailCase& c : cases) {
        const std::wstring path = native(L"keep.txt");
        zemtest::writeNativeFile(path, "precious");
        if (c.readOnly)
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
        corvel::Document document(nullptr);
        document.insertText(0, static_cast<int32_t>(wcslen(c.text)), c.text, 0);
        document.lockState().codePage = c.codePage;
        document.unlockState();
        EXPECT_EQ(c.code, run(document, L"keep.txt", corvel::DocumentIORequest::SAVE)) << c.what;
        EXPECT_EQ("precious", zemtest::readNativeFile(path)) << c.what;
        // The attribute is cleared so that the next row can write the same file again and TearDown
        // can delete it; Windows refuses both for a read-only file.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((m_dir + L"*").c_str(), &data);
        // Directories are skipped, "." and ".." among them, so keep.txt alone gives 1. If the
        // search itself fails the count stays 0 and the expectation fails as well.
        int files = 0;
        if (find != INVALID_HANDLE_VALUE) {
            do {
                files += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        EXPECT_EQ(1, files) << c.what << ": a temporary file was left";
    }
}

TEST_F(DocumentIOTest, DetectorsRunOnlyWithAManager) {
    zemtest::writeNativeFile(native(L"indent.txt"), "a\n    b\n    c\n        d\n");
    corvel::Document plain(nullptr);
    ASSERT_EQ(0u, run(plain, L"indent.txt", corvel::DocumentIORequest::LOAD));
    EXPECT_EQ(0.0f, plain.getState().detection.widthConfidence);

    // The DocumentIO used so far was built without a manager, so it is dropped and the next run()
    // builds one with the manager set below.
    m_io.reset();
    corvel::DocumentManager manager;
    m_manager = &manager;
    corvel::Document detected(&manager);
    ASSERT_EQ(0u, run(detected, L"indent.txt", corvel::DocumentIORequest::LOAD));
    const corvel::FormatDetection detection = detected.getState().detection;
    EXPECT_EQ(4, detection.tabWidth);
    EXPECT_EQ(1, detection.usesSpaces);
    EXPECT_FLOAT_EQ(0.8f, detection.widthConfidence);
    // The manager is a local and dies with this body, before TearDown runs, so the DocumentIO that
    // was given it must go first.
    m_io.reset();
    m_manager = nullptr;
}

// A file of the file layer that holds bytes in memory and can be told to come short.
class ShortFile : public zem::File {
public:
    // Serves both directions: reads hand out these bytes from position on, while writes append to
    // them and leave position alone.
    std::string bytes;
    size_t position = 0;
    uint32_t limit = UINT32_MAX; // bytes moved per call at most

    bool isOpen() const override { return true; }
    const wchar_t* getPath() const override { return L"short"; }
    uint32_t getSize() override { return static_cast<uint32_t>(bytes.size()); }
    uint32_t tell() override { return static_cast<uint32_t>(position); }
    bool truncate() override { return true; }
    uint32_t read(void* buffer, uint32_t count) override {
        // The smallest of three decides: what was asked, the limit, and what is left. A request
        // for 5000 bytes with limit 1000 gets 1000, and at the end the result is 0. As position
        // never passes the size, the subtraction cannot wrap.
        const uint32_t n = std::min<uint32_t>({count, limit, static_cast<uint32_t>(bytes.size() - position)});
        memcpy(buffer, bytes.data() + position, n);
        position += n;
        return n;
    }
    uint32_t write(const void* buffer, uint32_t count) override {
        const uint32_t n = std::min(count, limit);
        bytes.append(static_cast<const char*>(buffer), n);
        return n;
    }
    // Does not move position, so code tested with this file must read it from front to back.
    uint32_t seek(int, int32_t) override { return 0; }
    bool flush() override { return true; }
    zem::FileDevice* getDevice() const override { return nullptr; }
};

// Caught: a read that failed emptied the document. A reload of a file grown too large or read
// short left an empty, unmodified document under the file's name, and a Ctrl+S then wrote
// nothing over the whole file.
TEST(DocumentShortIOTest, ShortReadKeepsTheDocumentsTextWithAReadFault) {
    ShortFile file;
    file.bytes = std::string(5000, 'x');
    // The file reports 5000 bytes but gives at most 1000 per call. The reader is expected to take
    // a count smaller than asked as a failure, not to call again for the rest.
    file.limit = 1000;
    corvel::Document document(nullptr);
    document.insertText(0, 5, L"ab\ncd", 0);
    // Clears the error left by earlier calls, so that the code checked below must have been set by
    // this read.
    zem::setError(0);
    EXPECT_FALSE(corvel::DocumentReader(&document, nullptr).read(&file));
    EXPECT_EQ(uint32_t(ERROR_READ_FAULT), zem::lastErrorCode());
    EXPECT_EQ(L"ab\ncd", document.getText(0, document.getLength()));
    EXPECT_EQ(2, document.getLineCount());
}

TEST(DocumentShortIOTest, ShortWriteFailsWithAWriteFault) {
    // The limit of two bytes meets each beginning differently: the UTF-8 mark is three bytes and
    // cannot go out in one call, the UTF-16 mark is two and can, and plain UTF-8 starts with the
    // text itself.
    const uint32_t codePages[] = {corvel::CP_UTF8_MARK, corvel::CP_UTF8_PLAIN, corvel::CP_UTF16_LE};
    for (uint32_t codePage : codePages) {
        ShortFile file;
        file.limit = 2;
        corvel::Document document(nullptr);
        document.insertText(0, 7, L"abc\ndef", 0);
        document.lockState().codePage = codePage;
        document.unlockState();
        zem::setError(0);
        EXPECT_FALSE(corvel::DocumentWriter(&document).write(&file)) << codePage;
        EXPECT_EQ(uint32_t(ERROR_WRITE_FAULT), zem::lastErrorCode()) << codePage;
    }
}

} // namespace

namespace {

// Claims a size no document can hold; reads hand out plain text.
class HugeFile : public ShortFile {
public:
    // 4,026,531,840 does not fit a signed 32-bit integer, so a reader that stored it in one would
    // see a negative size.
    uint32_t getSize() override { return 0xF0000000u; }
    // Fills whatever is asked and ignores the inherited limit, so a failure cannot be blamed on a
    // short read and has to come from the size.
    uint32_t read(void* buffer, uint32_t count) override {
        memset(buffer, 'a', count);
        return count;
    }
};

TEST(DocumentShortIOTest, FileTooLargeForMemoryFailsWithNotEnoughMemoryAndKeepsTheText) {
    HugeFile file;
    corvel::Document document(nullptr);
    document.insertText(0, 3, L"abc", 0);
    EXPECT_FALSE(corvel::DocumentReader(&document, nullptr).read(&file));
    EXPECT_EQ(uint32_t(ERROR_NOT_ENOUGH_MEMORY), zem::lastErrorCode());
    EXPECT_EQ(L"abc", document.getText(0, document.getLength()));
}

TEST(RequestQueueTest, SlotsComeBackInQueueOrderAndClosingRefuses) {
    corvel::RequestQueue queue;
    const int first = queue.acquire();
    const int second = queue.acquire();
    EXPECT_NE(first, second);
    // The slots are queued in the reverse of the order they were acquired, so the takes below
    // prove that the order of put counts and not the slot number.
    EXPECT_EQ(0, queue.put(second));
    EXPECT_EQ(0, queue.put(first));
    EXPECT_EQ(second, queue.take());
    EXPECT_EQ(first, queue.take());
    queue.release(first);
    queue.release(second);
    queue.close();
    EXPECT_EQ(corvel::RequestQueue::CLOSING, queue.take());
    EXPECT_EQ(corvel::RequestQueue::CLOSING, queue.take()); // the wake-up is passed on
    // After closing, put must turn the slot away with the same code as take, so that a caller
    // learns its request will not be served.
    EXPECT_EQ(corvel::RequestQueue::CLOSING, queue.put(queue.acquire()));
}

} // namespace
