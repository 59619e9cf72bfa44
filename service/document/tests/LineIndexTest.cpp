#include "corvel/document/LineHeader.h"
#include "corvel/document/LineIndex.h"
#include "parsercheck/LineIndexComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives a line index the way a document does, keeping the text beside it.
class IndexedText {
public:
    corvel::LineIndex index;
    std::wstring text;

    void insert(int32_t offset, const std::wstring& units) {
        std::vector<int32_t> breaks;
        for (size_t i = 0; i < units.size(); ++i) {
            if (units[i] == L'\n')
                breaks.push_back(static_cast<int32_t>(i + 1));
        }
        corvel::TextChange change;
        change.offset = offset;
        change.count = static_cast<int32_t>(units.size());
        change.line = index.getLineOfOffset(offset);
        change.lineBreaks = static_cast<int32_t>(breaks.size());
        change.breakOffsets = breaks.data();
        text.insert(offset, units);
        index.insert(change);
    }

    void remove(int32_t offset, int32_t count) {
        corvel::TextChange change;
        change.offset = offset;
        change.count = count;
        change.line = index.getLineOfOffset(offset);
        change.lineBreaks = index.getLineOfOffset(offset + count) - change.line;
        text.erase(offset, count);
        index.remove(change);
    }

    std::vector<int32_t> lineEnds() const {
        std::vector<int32_t> ends;
        for (int32_t line = 0; line < index.getLineCount(); ++line)
            ends.push_back(index.getLineEnd(line));
        return ends;
    }

    // The line ends a fresh count of the text gives.
    std::vector<int32_t> expectedEnds() const {
        std::vector<int32_t> ends;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\n')
                ends.push_back(static_cast<int32_t>(i + 1));
        }
        ends.push_back(static_cast<int32_t>(text.size()));
        return ends;
    }
};

TEST(LineIndexTest, EmptyIndexHasOneDirtyLine) {
    corvel::LineIndex index;
    EXPECT_EQ(1, index.getLineCount());
    EXPECT_EQ(0, index.getLineEnd(0));
    EXPECT_EQ(255, index.getSlotOfLine(0));
    EXPECT_TRUE(index.getHeader(0)->isDirty());
    EXPECT_EQ(255, index.getFreeSlots().size());
}

struct OffsetCase {
    int32_t offset;
    int32_t line;
};

TEST(LineIndexTest, LineOfOffset) {
    IndexedText t;
    t.insert(0, L"ab\ncd\n\nef"); // line ends 3, 6, 7, 9
    const OffsetCase cases[] = {{-5, 0}, {0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {7, 3}, {8, 3}, {9, 3}, {50, 3}};
    for (const OffsetCase& c : cases)
        EXPECT_EQ(c.line, t.index.getLineOfOffset(c.offset)) << "offset " << c.offset;
    EXPECT_EQ(0, t.index.getLineStart(0));
    EXPECT_EQ(6, t.index.getLineStart(2));
    EXPECT_EQ(9, t.index.getLineStart(4));
}

TEST(LineIndexTest, InsertingAtALineStartPutsNewHeadersBeforeTheOldOne) {
    IndexedText t;
    t.insert(0, L"hello");
    t.insert(0, L"x\ny\n");
    EXPECT_EQ((std::vector<int32_t>{2, 4, 9}), t.lineEnds());
    EXPECT_EQ(0, t.index.getSlotOfLine(0));
    EXPECT_EQ(1, t.index.getSlotOfLine(1));
    EXPECT_EQ(255, t.index.getSlotOfLine(2)); // the old header follows "hello"
}

TEST(LineIndexTest, InsertingInsideALinePutsNewHeadersAfterIt) {
    IndexedText t;
    t.insert(0, L"hello");
    t.insert(2, L"\n");
    EXPECT_EQ((std::vector<int32_t>{3, 6}), t.lineEnds());
    EXPECT_EQ(255, t.index.getSlotOfLine(0));
    EXPECT_EQ(0, t.index.getSlotOfLine(1));
}

TEST(LineIndexTest, RemovingEverythingRecyclesTheSlotsLast) {
    IndexedText t;
    t.insert(0, L"a\nb\nc");
    t.index.getMarkers(1, true)->resize(1);
    t.remove(0, 5);
    EXPECT_EQ((std::vector<int32_t>{0}), t.lineEnds());
    const corvel::IntList& free = t.index.getFreeSlots();
    // Removal at the line start releases lines 0 and 1, whose slots were 0 and 1.
    EXPECT_EQ(0, free[free.size() - 2]);
    EXPECT_EQ(1, free[free.size() - 1]);
    EXPECT_EQ(nullptr, t.index.getMarkers(0));
}

// Random insertions and removals; one unit in newlineShare of the inserted ones is a
// line break, and with lineLocal the removals stay inside a line, as typing does.
::testing::AssertionResult keepsLineEnds(IndexedText& t, uint32_t newlineShare, bool lineLocal) {
    uint32_t seed = 12345;
    auto next = [&seed]() { return (seed = seed * 1103515245 + 12345) >> 8; };
    for (int step = 0; step < 2000; ++step) {
        const int32_t length = static_cast<int32_t>(t.text.size());
        const int32_t offset = static_cast<int32_t>(next() % (length + 1));
        if (next() % 3 != 0 || length == 0) {
            std::wstring piece;
            const int pieceLength = next() % 12;
            for (int i = 0; i < pieceLength; ++i)
                piece += next() % newlineShare == 0 ? L'\n' : L'q';
            t.insert(offset, piece);
        } else if (lineLocal) {
            const int32_t lineEnd = t.index.getLineEnd(t.index.getLineOfOffset(offset));
            const int32_t room = std::max(0, lineEnd - offset - 1);
            t.remove(offset, static_cast<int32_t>(next() % (room + 1)));
        } else {
            t.remove(offset, static_cast<int32_t>(next() % (length - offset + 1)));
        }
        if (t.expectedEnds() != t.lineEnds())
            return ::testing::AssertionFailure() << "line ends differ after step " << step;
        // Looked up near the edit, where the last lookup left off, and anywhere.
        const int32_t now = static_cast<int32_t>(t.text.size());
        const int32_t probes[] = {offset - 1, offset, offset + 1, offset + 7, offset + 40,
                                  static_cast<int32_t>(next() % (now + 2)) - 1, now};
        for (int32_t probe : probes) {
            const int32_t at = std::max(0, std::min(probe, now));
            const int32_t line = static_cast<int32_t>(std::count(t.text.begin(), t.text.begin() + at, L'\n'));
            const int32_t found = t.index.getLineOfOffset(probe);
            if (found != line)
                return ::testing::AssertionFailure()
                       << "offset " << probe << " found on line " << found << ", not " << line << ", after step " << step;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(LineIndexTest, RandomEditsKeepTheLineEnds) {
    IndexedText anywhere;
    EXPECT_TRUE(keepsLineEnds(anywhere, 3, false));
    IndexedText insideLines;
    insideLines.insert(0, std::wstring(400, L'\n'));
    EXPECT_TRUE(keepsLineEnds(insideLines, 50, true));
}

TEST(LineIndexTest, CapacityMovesInStepsOf256WithSlack) {
    IndexedText t;
    t.insert(0, std::wstring(300, L'\n'));
    EXPECT_EQ(512, t.index.getLineEndsCapacity());
    EXPECT_EQ(301, t.index.getLineCount());
    EXPECT_EQ(768, t.index.getSlotCount()); // 255 free slots, 300 wanted: 256 + 300 rounded up
    t.insert(0, std::wstring(1000, L'\n'));
    EXPECT_EQ(1536, t.index.getLineEndsCapacity());
    t.remove(0, 700); // 601 lines remain: 935 spare, more than 512
    EXPECT_EQ(1024, t.index.getLineEndsCapacity());
    t.remove(0, 200); // 401 lines remain in 1024: 623 spare
    EXPECT_EQ(768, t.index.getLineEndsCapacity());
}

TEST(LineIndexTest, MarkLinesMakesLinesDirtyAndEditedAndClearsOnlyTheEditedBit) {
    IndexedText t;
    t.insert(0, L"a\nb\nc\nd\ne");
    for (int32_t line = 0; line < 5; ++line)
        t.index.getHeader(line)->flags = corvel::LINE_PARSED; // as the parser leaves them
    t.index.markLines(-1, 3, true); // a negative first counts from 0: lines 0 to 2
    t.index.markLines(1, 100, false);
    EXPECT_EQ(corvel::LINE_EDITED, t.index.getHeader(0)->flags); // dirty and edited
    EXPECT_EQ(0, t.index.getHeader(2)->flags);                    // dirty
    EXPECT_EQ(corvel::LINE_PARSED, t.index.getHeader(3)->flags);
}

TEST(LineIndexTest, ALoadLeavesLineNInSlotNUntilALineIsAddedOrRemoved) {
    corvel::IntList ends;
    for (int32_t end : {2, 4, 6})
        ends.append(end);
    corvel::LineIndex index;
    index.installLoaded(ends);
    EXPECT_EQ(0, ends.size());
    EXPECT_EQ(256, index.getSlotCount());
    for (int32_t line = 0; line < 3; ++line)
        EXPECT_EQ(line, index.getSlotOfLine(line));
    EXPECT_EQ(253, index.getFreeSlots().size());
    EXPECT_EQ(3, index.getFreeSlots()[0]);
    corvel::TextChange change;
    change.offset = 2; // a break at the start of line 1: its new header goes before line 1's
    change.count = 1;
    change.line = 1;
    change.lineBreaks = 1;
    const int32_t breakOffsets[] = {1};
    change.breakOffsets = breakOffsets;
    index.insert(change);
    EXPECT_EQ((std::vector<int32_t>{0, 3, 1, 2}),
              (std::vector<int32_t>{index.getSlotOfLine(0), index.getSlotOfLine(1), index.getSlotOfLine(2),
                                    index.getSlotOfLine(3)}));
    EXPECT_EQ(corvel::LINE_EDITED, index.getHeader(3)->flags);
}

// A loaded index against one built by plain edits, through random steps: the texts run from
// one empty line to enough lines for headers from the system.
::testing::AssertionResult loadedAgreesWithPlain(const std::wstring& text, uint32_t seed, int steps, int every) {
    corvel::LineIndexPair pair(text);
    auto next = [&seed]() { return (seed = seed * 1103515245 + 12345) >> 8; };
    std::string last = "the load";
    for (int step = 0; step <= steps; ++step) {
        if (step % every == 0 || step == steps) {
            const std::string difference = pair.difference();
            if (!difference.empty())
                return ::testing::AssertionFailure() << "after step " << step << " (" << last << "): " << difference;
        }
        if (step < steps) {
            const uint32_t choice = next();
            const uint32_t place = next();
            last = pair.step(choice, place, next());
        }
    }
    return ::testing::AssertionSuccess();
}

std::wstring lines(int count, int length) {
    std::wstring text;
    for (int line = 0; line < count; ++line)
        text += std::wstring(static_cast<size_t>(line % (length + 1)), L'x') + L'\n';
    return text;
}

TEST(LineIndexTest, ALoadedIndexAgreesWithOneBuiltByEditsThroughRandomSteps) {
    const struct {
        std::wstring text;
        int steps;
        int every;
    } cases[] = {
        {L"", 400, 1},          {L"abc", 400, 1},           {L"\n\n\n", 400, 1},
        {lines(300, 9), 600, 1}, {lines(255, 3) + L"z", 600, 1}, {lines(20000, 4), 300, 50},
    };
    for (const auto& c : cases) {
        for (uint32_t seed : {1u, 77u, 4242u})
            EXPECT_TRUE(loadedAgreesWithPlain(c.text, seed, c.steps, c.every))
                << c.text.size() << " units, seed " << seed;
    }
}

// Parser blocks come from a pool of size classes: a block handed out must not overlap any
// other one still held, whatever its size (the largest come from the heap), and a freed
// block may come back for any later line.
TEST(ParserBlockTest, BlocksOfEverySizeKeepTheirBytesWhileHeld) {
    const size_t sizes[] = {0, 1, 31, 32, 33, 64, 100, 255, 256, 257, 1000, 4096};
    struct Held {
        uint8_t* block;
        size_t size;
        uint8_t fill;
    };
    std::vector<Held> held;
    auto allocate = [&](size_t round) {
        for (size_t k = 0; k < 300; ++k) {
            size_t size = sizes[(k + round) % (sizeof(sizes) / sizeof(sizes[0]))];
            uint8_t* block = corvel::allocateParserBlock(size);
            ASSERT_NE(nullptr, block);
            // Blocks are read as 32-bit words.
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 4);
            uint8_t fill = static_cast<uint8_t>(held.size() * 7 + 1);
            std::fill(block, block + size, fill);
            held.push_back(Held{block, size, fill});
        }
    };
    auto intact = [&] {
        for (const Held& h : held) {
            if (std::any_of(h.block, h.block + h.size, [&](uint8_t b) { return b != h.fill; }))
                return false;
        }
        return true;
    };
    allocate(0);
    EXPECT_TRUE(intact());
    // Every other block back to the pool, then as many again, of other sizes.
    std::vector<Held> kept;
    for (size_t k = 0; k < held.size(); ++k) {
        if (k % 2)
            corvel::freeParserBlock(held[k].block);
        else
            kept.push_back(held[k]);
    }
    held.swap(kept);
    allocate(5);
    EXPECT_TRUE(intact());
    for (const Held& h : held)
        corvel::freeParserBlock(h.block);
    corvel::freeParserBlock(nullptr);
}

} // namespace

namespace {

// Small lists come from the heap, large ones from the system; both keep their entries
// through growth, a release of spare room (which only a large one honours) and a swap.
TEST(IntListTest, SmallAndLargeListsKeepTheirEntriesThroughGrowthReleaseAndSwap) {
    for (const int32_t count : {100, 300000}) {
        corvel::IntList list;
        list.reallocate(count * 2);
        for (int32_t i = 0; i < count; ++i)
            list.push(i * 3);
        list.releaseSpare(0);
        EXPECT_GE(list.capacity(), count) << count;
        EXPECT_EQ(count < 1000 ? count * 2 : (count + 1023) / 1024 * 1024, list.capacity()) << count;
        list.insertRoom(list.size(), list.capacity() - list.size() + 1);
        list[list.size() - 1] = -1;
        corvel::IntList other;
        other.swap(list);
        EXPECT_EQ(0, list.size());
        int32_t wrong = 0;
        for (int32_t i = 0; i < count; ++i)
            wrong += other[i] != i * 3;
        EXPECT_EQ(0, wrong) << count;
        EXPECT_EQ(-1, other[other.size() - 1]);
        other.erase(0, other.size() - 1);
        EXPECT_EQ(-1, other[0]);
        EXPECT_LE(other.capacity(), corvel::IntList::SLACK);
    }
}

} // namespace
