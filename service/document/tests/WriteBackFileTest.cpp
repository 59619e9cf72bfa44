/*
 * Checks a buffer that holds writes back in a window over a file. One test runs the same generated
 * operations on the buffer and on a plain file and expects equal answers at each step; the others
 * fix when bytes reach the file and what remains when the file refuses them. The inner file is
 * opened and closed by the test, and the buffer lives in an inner block so that it is gone before
 * the file is closed.
 */
#include "../src/undo/WriteBackFile.h"
#include "support/ShortFile.h"
#include "support/StandardDevices.h"
#include "zem/files/FileIO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using corvel::WriteBackFile;
typedef std::vector<uint8_t> Bytes;

class WriteBackFileTest : public ::testing::Test {
protected:
    void SetUp() override { documenttest::StandardDevices::ensure(); }
    void TearDown() override {
        // A name opened in several runs is listed several times. Deleting it again does no harm to
        // the test, as the results are ignored.
        for (const std::wstring& path : m_paths) {
            zem::fileDelete(path.c_str());
        }
    }

    // A temporary file whose RAM part holds only 100 bytes, so the disk part takes writes too.
    zem::File* open(const wchar_t* name) {
        std::wstring path = std::wstring(L"vtmp[100]:write-back-test/") + name;
        zem::File* file = zem::fileOpen(path.c_str(), zem::FILE_MODE_READ_WRITE_TRUNCATE);
        m_paths.push_back(path);
        return file;
    }

    static Bytes whole(zem::File& file) {
        // Reads from the start and leaves the position at the end. A failed seek or a short read
        // gives the single byte EE, so the comparison fails instead of passing on partial data.
        Bytes bytes(file.getSize());
        if (file.seek(zem::FILE_SEEK_BEGIN, 0) != 0 ||
            (!bytes.empty() && file.read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()))
            bytes.assign(1, 0xEE);
        return bytes;
    }

    std::vector<std::wstring> m_paths;
};

// Generated runs of seeks, writes, reads and truncations give the same answers and the same
// bytes through the window as on the plain file, with windows of several sizes.
TEST_F(WriteBackFileTest, AnswersAsThePlainFileOverGeneratedRuns) {
    // The seed is fixed, so each run repeats the same steps and a failure can be reproduced. The
    // low eight bits are dropped because they vary least in such a generator; below must not be
    // zero.
    uint32_t seed = 777;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    const uint32_t windows[] = {16, 64, 1000};
    for (uint32_t window : windows) {
        for (int run = 0; run < 20; ++run) {
            SCOPED_TRACE(testing::Message() << "window " << window << " run " << run);
            zem::File* plain = open(L"plain");
            zem::File* inner = open(L"inner");
            ASSERT_NE(nullptr, plain);
            ASSERT_NE(nullptr, inner);
            {
                WriteBackFile buffered(inner, window);
                for (int step = 0; step < 300; ++step) {
                    const uint32_t size = plain->getSize();
                    ASSERT_EQ(size, buffered.getSize()) << "step " << step;
                    ASSERT_EQ(plain->tell(), buffered.tell()) << "step " << step;
                    // Out of ten steps about two seek, four write and three read. The tenth
                    // truncates one time in four and flushes otherwise.
                    switch (next(10)) {
                    case 0:
                    case 1: {
                        // Mostly in range, now and then past either end.
                        const int origin = static_cast<int>(next(3));
                        // Offsets run from -20 to size + 19, so with each origin some seeks fall
                        // outside the file; both files must then give the same answer.
                        const int32_t offset = static_cast<int32_t>(next(size + 40)) - 20;
                        ASSERT_EQ(plain->seek(origin, offset), buffered.seek(origin, offset))
                            << "seek " << origin << " " << offset;
                        break;
                    }
                    case 2:
                    case 3:
                    case 4:
                    case 5: {
                        // Small pieces as records are written, now and then one larger than the window.
                        const uint32_t count = next(8) == 0 ? next(3 * window) : next(12);
                        Bytes bytes(count);
                        for (uint8_t& b : bytes)
                            b = static_cast<uint8_t>(next(256));
                        ASSERT_EQ(plain->write(bytes.data(), count), buffered.write(bytes.data(), count));
                        break;
                    }
                    case 6:
                    case 7:
                    case 8: {
                        // Reads reach 2 * window - 1 bytes and so can span held-back and written
                        // data. Only the bytes actually read are compared.
                        const uint32_t count = next(2 * window);
                        Bytes a(count, 0), b(count, 0);
                        const uint32_t gotPlain = plain->read(a.data(), count);
                        ASSERT_EQ(gotPlain, buffered.read(b.data(), count));
                        a.resize(gotPlain);
                        b.resize(gotPlain);
                        ASSERT_EQ(a, b) << "read " << count;
                        break;
                    }
                    default:
                        if (next(4) == 0)
                            ASSERT_EQ(plain->truncate(), buffered.truncate());
                        else
                            ASSERT_TRUE(buffered.flush());
                    }
                }
                const Bytes expected = whole(*plain);
                // Read through the buffer before the flush, to show that held-back bytes are seen.
                // The inner file is compared only afterwards, since until then it may lack them.
                EXPECT_EQ(expected, whole(buffered));
                ASSERT_TRUE(buffered.flush());
                EXPECT_EQ(0u, buffered.heldBack());
                EXPECT_EQ(expected, whole(*inner)) << "all of it reached the file";
            }
            zem::fileClose(plain);
            zem::fileClose(inner);
        }
    }
}

TEST_F(WriteBackFileTest, SmallWritesWaitForTheWindowToFill) {
    zem::File* inner = open(L"small");
    ASSERT_NE(nullptr, inner);
    {
        WriteBackFile buffered(inner, 64);
        // Six writes of 10 make 60 bytes, which still fit the window of 64.
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(10u, buffered.write("0123456789", 10));
        EXPECT_EQ(0u, inner->getSize()) << "nothing reached the file yet";
        EXPECT_EQ(60u, buffered.heldBack());
        // Back over what was written, as a record's header is written again.
        ASSERT_EQ(20u, buffered.seek(zem::FILE_SEEK_BEGIN, 20));
        // The three bytes replace positions 20 to 22 inside the window, so 60 bytes remain held
        // and the file stays empty.
        ASSERT_EQ(3u, buffered.write("abc", 3));
        EXPECT_EQ(0u, inner->getSize());
        ASSERT_EQ(60u, buffered.seek(zem::FILE_SEEK_END, 0));
        // 60 + 10 would exceed 64, so the first 60 go to the file and the new 10 start the next
        // window.
        ASSERT_EQ(10u, buffered.write("0123456789", 10)) << "past the window: it goes out first";
        EXPECT_EQ(60u, inner->getSize());
        EXPECT_EQ(10u, buffered.heldBack());
        const Bytes all = whole(buffered);
        EXPECT_EQ("01234567890123456789abc3456789", std::string(all.begin(), all.begin() + 30));
        ASSERT_TRUE(buffered.flush());
        EXPECT_EQ(70u, inner->getSize());
    }
    zem::fileClose(inner);
}

// The file refuses more bytes: the write that needed the window written out writes nothing,
// and everything written before still reads back.
TEST_F(WriteBackFileTest, AFileThatRefusesWritesLosesNothingWrittenBefore) {
    zem::File* inner = open(L"short");
    ASSERT_NE(nullptr, inner);
    {
        // Declared before the buffer, so it is destroyed after it; the buffer keeps a pointer to
        // it.
        documenttest::ShortFile shortFile(inner);
        WriteBackFile buffered(&shortFile, 32);
        shortFile.setWriteBudget(10);
        ASSERT_EQ(30u, buffered.write("abcdefghijklmnopqrstuvwxyz0123", 30));
        // 30 + 10 exceeds the window of 32, so the 30 held bytes must go out first. The file takes
        // at most 10 of them, so the new write reports 0.
        EXPECT_EQ(0u, buffered.write("0123456789", 10));
        EXPECT_FALSE(buffered.flush());
        // All 30 bytes still count as held, even if the file took some of them, so the later flush
        // can write the whole window again.
        EXPECT_EQ(30u, buffered.heldBack());
        const Bytes all = whole(buffered);
        EXPECT_EQ("abcdefghijklmnopqrstuvwxyz0123", std::string(all.begin(), all.end()));
        shortFile.setWriteBudget(documenttest::ShortFile::UNLIMITED);
        EXPECT_TRUE(buffered.flush());
        EXPECT_EQ(all, whole(*inner));
    }
    zem::fileClose(inner);
}

} // namespace
