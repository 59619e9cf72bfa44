#include "corvel/document/ParserJob.h"
#include "corvel/config/BgScheduler.h"
#include "corvel/document/LineParser.h"
#include "corvel/document/ParserClient.h"
#include "support/TestGrammar.h"
#include "support/TestWindow.h"
#include "support/WaitUntil.h"
#include "zem/thread/MessageRegistry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <climits>
#include <cwchar>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using corvel::Document;
using corvel::ParserJob;
using documenttest::describeRuns;

TEST(ParserJobReportTest, GapsDoubleFrom20UpTo1000) {
    ParserJob job(nullptr, nullptr);
    job.noteProgress(0, 1000);
    std::vector<uint32_t> gaps;
    uint32_t last = 1000;
    for (uint32_t tick = 1000; tick < 6000; ++tick) {
        if (job.takeReportTurn(false, tick)) {
            gaps.push_back(tick - last);
            last = tick;
        }
    }
    // A report comes in the first millisecond past its time.
    EXPECT_EQ((std::vector<uint32_t>{21, 21, 41, 81, 161, 321, 641, 1001, 1001, 1001}), gaps);
    EXPECT_TRUE(job.takeReportTurn(true, last)) << "a finished step always reports";
}

struct WidenCase {
    int32_t current, rangeEnd, first, last;
    int32_t expectedCurrent, expectedEnd;
};

TEST(ParserJobReportTest, RequestsWidenTheRange) {
    const WidenCase cases[] = {
        {1000, 0, 10, 12, 10, 12}, // a finished job
        {5, 50, 10, 12, 5, 50},    // inside what is pending
        {20, 30, 10, 40, 10, 40},  // around it
        {-1, 30, 10, 12, 10, 12},  // nothing pending
        {20, -1, 30, 31, 30, 31},
    };
    for (const WidenCase& c : cases) {
        ParserJob job(nullptr, nullptr);
        job.currentLine = c.current;
        job.rangeEnd = c.rangeEnd;
        job.firstUnreported = 3;
        job.reportInterval = 640;
        job.idle = true;
        job.widen(c.first, c.last);
        EXPECT_EQ(c.expectedCurrent, job.currentLine) << c.current << " " << c.rangeEnd;
        EXPECT_EQ(c.expectedEnd, job.rangeEnd) << c.current << " " << c.rangeEnd;
        EXPECT_EQ(-1, job.firstUnreported);
        EXPECT_EQ(20u, job.reportInterval);
        EXPECT_FALSE(job.idle);
    }
}

struct CarryCase {
    int32_t reportedFirst, reportedLast; // a report of these lines (-1: none yet)
    int32_t lookedFirst, lookedLast;     // then these looked at and stored (-1: none)
    int32_t first, last;                 // the request
    int32_t expectedFirst, expectedLast; // the report after one step from the new start
};

// Lines a worker stored after its last report are not lost when a request starts the
// reports afresh: the next report covers them, and the one after no longer does.
TEST(ParserJobReportTest, ARequestKeepsTheLinesStoredAndNotReported) {
    const CarryCase cases[] = {
        {0, 4, 5, 9, 2, 3, 2, 9},                                     // a request above them
        {0, 4, 5, 9, 12, 13, 4, 10},                                  // below them: the job goes on from line 10
        {0, 9, -1, -1, 2, 3, 2, 2},                                   // all reported: nothing carried
        {0, 9, -1, -1, 12, 13, 10, 10}, {-1, -1, 7, 7, 12, 13, 7, 8}, // one line and no report yet
        {-1, -1, 7, 7, 2, 3, 2, 7},     {-1, -1, -1, -1, 2, 3, 0, 0}, // nothing looked at: the job starts at line 0
    };
    for (const CarryCase& c : cases) {
        ParserJob job(nullptr, nullptr);
        int32_t next = 0;
        int32_t first = -1;
        int32_t last = -1;
        if (c.reportedFirst >= 0) {
            for (int32_t line = c.reportedFirst; line <= c.reportedLast; ++line)
                job.noteProgress(line, 0);
            job.takeReportedLines(first, last);
            next = c.reportedLast + 1;
        }
        if (c.lookedFirst >= 0) {
            for (int32_t line = c.lookedFirst; line <= c.lookedLast; ++line)
                job.noteProgress(line, 0);
            next = c.lookedLast + 1;
        }
        job.currentLine = next;
        job.rangeEnd = next;
        job.widen(c.first, c.last);
        const int32_t start = job.currentLine;
        job.noteProgress(start, 0);
        job.takeReportedLines(first, last);
        const std::string what = std::to_string(c.lookedFirst) + ".." + std::to_string(c.lookedLast) + " then " +
                                 std::to_string(c.first) + ".." + std::to_string(c.last);
        EXPECT_EQ(c.expectedFirst, first) << what;
        EXPECT_EQ(c.expectedLast, last) << what;
        job.noteProgress(start + 1, 0);
        job.takeReportedLines(first, last);
        EXPECT_EQ(start, first) << what << ", the report after";
        EXPECT_EQ(start + 1, last) << what << ", the report after";
    }

    // Two requests before a report carry what each found, and a grammar change forgets it.
    ParserJob job(nullptr, nullptr);
    for (int32_t line = 5; line <= 9; ++line)
        job.noteProgress(line, 0);
    job.currentLine = job.rangeEnd = 10;
    job.widen(2, 3);
    job.noteProgress(2, 0);
    job.widen(20, 20);
    job.noteProgress(3, 0);
    int32_t first = -1;
    int32_t last = -1;
    job.takeReportedLines(first, last);
    EXPECT_EQ(2, first);
    EXPECT_EQ(9, last);
    for (int32_t line = 5; line <= 9; ++line)
        job.noteProgress(line, 0);
    job.widen(2, 3);
    job.reset();
    job.noteProgress(0, 0);
    job.takeReportedLines(first, last);
    EXPECT_EQ(0, first);
    EXPECT_EQ(0, last);
}

class ParsedLines : public corvel::DocumentListener {
public:
    void onLinesParsed(Document*, int32_t first, int32_t last, const corvel::ColumnSpan&) override {
        reports.push_back({first, last});
    }
    std::vector<std::pair<int32_t, int32_t>> reports;

    // The lines the reports cover, as one range.
    std::pair<int32_t, int32_t> covered() const {
        std::pair<int32_t, int32_t> all{INT32_MAX, -1};
        for (const auto& r : reports) {
            all.first = std::min(all.first, r.first);
            all.second = std::max(all.second, r.second);
        }
        return all;
    }
};

// A 1000-line document parsed by one worker of a "parser" scheduler.
class ParserJobTest : public ::testing::Test {
protected:
    static constexpr int32_t LINES = 1000;

    void SetUp() override {
        ASSERT_NE(nullptr, window.handle()) << "windows need a display (run under Xvfb)";
        registry = std::make_unique<zem::MessageRegistry>();
        registry->init(window.handle());
        scheduler = std::make_unique<corvel::BgScheduler>(L"parser");
        client = std::make_unique<corvel::ParserClient>(scheduler.get());
        grammar.match(grammar.root(), L"\\bif\\b", L"keyword");
        grammar.block(grammar.root(), L"/\\*", L"\\*/", L"comment");
        document = std::make_unique<Document>(nullptr);
        std::wstring text;
        for (int32_t line = 0; line < LINES; ++line)
            text += L"line " + std::to_wstring(line) + (line + 1 < LINES ? L" if x\n" : L" if x");
        document->lockEdit();
        document->setGrammar(grammar.root(), grammar.root()->getId(), L"source.test", true);
        document->insertText(0, static_cast<int32_t>(text.size()), text.data(), 0);
        document->unlockEdit();
        document->addListener(&parsed);
        job = client->createJob(document.get());
        scheduler->setWorkerCount(1);
        client->requestLines(document.get(), 0, LINES - 1);
        ASSERT_TRUE(waitForReportOf(LINES - 1)) << "the first parse did not finish";
        ASSERT_TRUE(waitForFinish());
        parsed.reports.clear();
    }

    void TearDown() override {
        if (job) {
            client->releaseJob(document->takeParseJob());
            window.pumpUntil([&] { return client->outstandingRecords() == 0; }, 10000);
        }
        scheduler.reset();
        window.drain();
        EXPECT_EQ(0, client->outstandingRecords()) << "range records not returned";
        client.reset();
        registry->shutdown();
        registry.reset();
    }

    bool waitForReportOf(int32_t line) {
        return window.pumpUntil([&] {
            for (const auto& r : parsed.reports)
                if (r.second == line)
                    return true;
            return false;
        });
    }
    // Until the job has nothing to do and every message it posted has been delivered.
    // Requests queue the job at once, so right after one this waits for its whole parse.
    bool waitForFinish() {
        return window.pumpUntil([&] {
            zem::CriticalSectionLock guard(scheduler->getLock());
            return job->state() == corvel::BgJob::STATE_IDLE && !job->currentWorker() && job->messageCount() == 0;
        });
    }

    void edit(int32_t line, int32_t column, const std::wstring& insert, int32_t removeCount = 0) {
        document->lockEdit();
        document->beginEdit(nullptr, true);
        int32_t at = document->getLineStart(line) + column;
        if (removeCount)
            document->removeText(removeCount, at, 0);
        if (!insert.empty())
            document->insertText(at, static_cast<int32_t>(insert.size()), insert.data(), 0);
        document->endEdit();
        document->unlockEdit();
    }

    zemtest::TestWindow window;
    std::unique_ptr<zem::MessageRegistry> registry;
    documenttest::TestGrammar grammar{L"source.test"};
    std::unique_ptr<Document> document;
    ParsedLines parsed;
    std::unique_ptr<corvel::ParserClient> client;
    std::unique_ptr<corvel::BgScheduler> scheduler;
    ParserJob* job = nullptr;
};

TEST_F(ParserJobTest, TheFirstParseCoversEveryLine) {
    for (int32_t line : {0, 1, 500, LINES - 1})
        EXPECT_EQ("0:source.test " + std::to_string(5 + std::to_string(line).size() + 1) + ":keyword " +
                      std::to_string(5 + std::to_string(line).size() + 3) + ":source.test",
                  describeRuns(*document, line))
            << line;
}

TEST_F(ParserJobTest, AnEditInsideALineReparsesThatLineAlone) {
    edit(10, 0, L"x");
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{10, 10}}), parsed.reports);
}

TEST_F(ParserJobTest, AnEditInsideALineIsParsedAsItsEditEnds) {
    edit(10, 0, L"if ");
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{10, 10}}), parsed.reports) << "reported before any message";
    EXPECT_EQ("0:keyword 2:source.test 11:keyword 13:source.test", describeRuns(*document, 10));
    {
        zem::CriticalSectionLock guard(scheduler->getLock());
        EXPECT_EQ(corvel::BgJob::STATE_IDLE, job->state()) << "the job was asked for the line";
    }

    // What the next line starts with changes: the job goes on from there.
    parsed.reports.clear();
    edit(20, 0, L"/*");
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{20, 20}}), parsed.reports);
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(std::make_pair(20, LINES - 1), parsed.covered());
    EXPECT_EQ("0:comment", describeRuns(*document, 500));
}

TEST_F(ParserJobTest, AnEditWhileTheJobHasWorkPendingIsLeftToTheJob) {
    document->lockEdit();
    client->setEditedLineParse(false);
    edit(5, 0, L"a"); // queued; the worker waits for the lock
    client->setEditedLineParse(true);
    edit(50, 0, L"b");
    EXPECT_TRUE(parsed.reports.empty()) << "a line parsed at once while the line above may be stale";
    document->unlockEdit();
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(std::make_pair(5, 50), parsed.covered());
}

// A grammar whose state runs over lines (comments, strings) and the tokens of its texts.
struct RichGrammar {
    RichGrammar() {
        grammar.match(grammar.root(), L"\\b(if|else)\\b", L"keyword");
        grammar.block(grammar.root(), L"/\\*", L"\\*/", L"comment");
        corvel::ParserRule* string = grammar.block(grammar.root(), L"\"", L"\"", L"string");
        grammar.match(string, L"\\\\.", L"escape");
        grammar.match(grammar.root(), L"//.*$", L"line-comment");
        grammar.match(grammar.root(), L"~\\w+", L"tilde");
    }
    documenttest::TestGrammar grammar{L"source.rich"};
    static constexpr const wchar_t* TOKENS[] = {L"if", L" ", L"x", L"/*", L"*/", L"\"", L"\\", L"//", L"else", L"\n"};
    static constexpr size_t LINE_TOKENS = 9; // the tokens before the line break
};

// One change of an edit: units removed at a column of a line, then text inserted there.
struct Change {
    int32_t line;
    int32_t column;
    int32_t removed;
    std::wstring inserted;
};

// The same edits made to two documents with the same grammar and text: the quick one's
// client parses an edited line as its edit ends and its worker parses a line longer than
// copiedLineUnits from a copy, without the lock; the plain one's leaves every edit to its
// worker, which parses every line holding the lock. Once both jobs are done, every line of
// the two has the same runs. Each side has a scheduler of its own, with one worker whose
// parser reads lineUnits of a line.
class TwoParses {
public:
    TwoParses(zemtest::TestWindow& window, const corvel::ParserRule* grammar, const std::wstring& text,
              int32_t lineUnits = corvel::LineParser::MAX_LINE_UNITS,
              int32_t copiedLineUnits = corvel::ParserClient::EDITED_LINE_UNITS)
        : m_window(window) {
        for (int side = 0; side < 2; ++side) {
            m_schedulers[side] = std::make_unique<corvel::BgScheduler>(L"parser");
            m_clients[side] = std::make_unique<corvel::ParserClient>(m_schedulers[side].get());
            m_clients[side]->setLineUnits(lineUnits);
            m_clients[side]->setCopiedLineUnits(side == 0 ? copiedLineUnits : INT32_MAX);
            m_schedulers[side]->setWorkerCount(1);
        }
        m_clients[1]->setEditedLineParse(false);
        for (int side = 0; side < 2; ++side)
            m_sides[side].client = m_clients[side].get();
        for (Side& side : m_sides) {
            side.job = side.client->createJob(&side.document);
            side.document.lockEdit();
            side.document.setGrammar(grammar, grammar->getId(), grammar->getScopeName().c_str(), true);
            side.document.insertText(0, static_cast<int32_t>(text.size()), text.data(), 0);
            side.document.unlockEdit();
            side.client->requestLines(&side.document, 0, side.document.getLineCount() - 1);
        }
    }
    ~TwoParses() {
        for (Side& side : m_sides)
            side.client->releaseJob(side.document.takeParseJob());
        m_window.pumpUntil(
            [&] { return m_clients[0]->outstandingRecords() == 0 && m_clients[1]->outstandingRecords() == 0; });
        // The schedulers go before their clients.
        for (std::unique_ptr<corvel::BgScheduler>& scheduler : m_schedulers)
            scheduler.reset();
    }
    TwoParses(const TwoParses&) = delete;
    TwoParses& operator=(const TwoParses&) = delete;

    // One edit bracket, made to both documents.
    void edit(const std::vector<Change>& changes) {
        for (Side& side : m_sides) {
            side.document.lockEdit();
            side.document.beginEdit(nullptr, true);
            for (const Change& change : changes) {
                const int32_t at = side.document.getLineStart(change.line) + change.column;
                if (change.removed > 0)
                    side.document.removeText(change.removed, at, 0);
                if (!change.inserted.empty())
                    side.document.insertText(at, static_cast<int32_t>(change.inserted.size()), change.inserted.data(),
                                             0);
            }
            side.document.endEdit();
            side.document.unlockEdit();
        }
    }
    // Called on the quick side's worker after it parsed a line from a copy.
    void setCopyParsedHook(std::function<void()> hook) { m_clients[0]->setCopyParsedHook(std::move(hook)); }
    // The quick side's parse as an edit ends: lines up to `whole` units parsed whole, of a
    // longer one `firstUnits` past the edit.
    void setEditedLineUnits(int32_t whole, int32_t firstUnits) { m_clients[0]->setEditedLineUnits(whole, firstUnits); }
    int32_t editedPartsStored() const { return m_clients[0]->editedPartsStored(); }
    // Held over several edits, the edit locks keep the workers from the documents.
    void lock() {
        for (Side& side : m_sides)
            side.document.lockEdit();
    }
    void unlock() {
        for (Side& side : m_sides)
            side.document.unlockEdit();
    }
    bool settle() {
        return m_window.pumpUntil([&] {
            for (const Side& side : m_sides) {
                zem::CriticalSectionLock guard(side.job->scheduler()->getLock());
                if (side.job->state() != corvel::BgJob::STATE_IDLE || side.job->currentWorker() ||
                    side.job->messageCount() != 0)
                    return false;
            }
            return true;
        });
    }
    // The first line on which the two differ, described; empty when they agree.
    std::string difference() {
        if (plain.getLineCount() != quick.getLineCount())
            return "the line counts differ";
        for (int32_t line = 0; line < quick.getLineCount(); ++line) {
            const std::string a =
                describeRuns(quick, line) + " | " + std::to_string(documenttest::stackDepth(quick, line));
            const std::string b =
                describeRuns(plain, line) + " | " + std::to_string(documenttest::stackDepth(plain, line));
            if (a != b)
                return "line " + std::to_string(line) + ": " + a + " parsed at once, " + b + " by the worker";
        }
        return std::string();
    }

    Document quick{nullptr};
    Document plain{nullptr};

private:
    struct Side {
        Document& document;
        corvel::ParserClient* client;
        ParserJob* job;
    };
    zemtest::TestWindow& m_window;
    std::unique_ptr<corvel::ParserClient> m_clients[2]; // quick, plain
    std::unique_ptr<corvel::BgScheduler> m_schedulers[2];
    Side m_sides[2] = {{quick, nullptr, nullptr}, {plain, nullptr, nullptr}};
};

// Random edits inside lines, now and then a line break.
TEST_F(ParserJobTest, EditedLinesParsedAtOnceMatchTheWorkersParse) {
    RichGrammar rich;
    std::mt19937 random(47);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::wstring text;
    for (int32_t line = 0; line < 60; ++line) {
        for (size_t i = pick(8); i > 0; --i)
            text += RichGrammar::TOKENS[pick(RichGrammar::LINE_TOKENS)];
        text += L"\n";
    }
    TwoParses both(window, rich.grammar.root(), text);
    bool held = both.settle();
    EXPECT_TRUE(held) << "the first parse did not finish";
    for (int step = 0; held && step < 300; ++step) {
        const int32_t line = static_cast<int32_t>(pick(static_cast<size_t>(both.quick.getLineCount())));
        const int32_t length = both.quick.getLineTextLength(line);
        const int32_t column = static_cast<int32_t>(pick(static_cast<size_t>(length) + 1));
        const int32_t removed =
            pick(3) == 0 ? std::min<int32_t>(length - column, static_cast<int32_t>(pick(3)) + 1) : 0;
        const std::wstring inserted =
            removed > 0 && pick(2) == 0 ? L"" : RichGrammar::TOKENS[pick(pick(20) == 0 ? 10 : 9)];
        both.edit({{line, column, removed, inserted}});
        held = both.settle();
        EXPECT_TRUE(held) << "step " << step << ": the jobs did not finish";
        const std::string difference = held ? both.difference() : std::string();
        held = held && difference.empty();
        EXPECT_EQ("", difference) << "step " << step;
    }
}

// A line parsed at once whose end state changed, then a line above it changed by an edit
// left to the worker, both while the edit lock is held: the request for the line parsed at
// once moves with it when lines come or go above it, and the worker looks at it although it
// is current, so the line below is parsed.
TEST_F(ParserJobTest, ALineBelowALineParsedAtOnceIsParsedAfterAnEditAboveIt) {
    RichGrammar rich;
    struct Case {
        const char* name;
        Change above;
        int32_t below; // the line below the one parsed at once, after both edits
    };
    const Case cases[] = {
        {"a line break typed above", {0, 0, 1, L"\n"}, 4},
        {"a line joined above", {0, 1, 1, L""}, 2},
        {"a line changed above", {0, 0, 1, L"x"}, 3},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            TwoParses both(window, rich.grammar.root(), L"a\nb\nc\nd\ne\n");
            ASSERT_TRUE(both.settle()) << c.name << ": the first parse did not finish";
            both.lock();
            both.edit({{2, 1, 0, L"/*"}});
            both.edit({c.above});
            both.unlock();
            ASSERT_TRUE(both.settle()) << c.name << ": the jobs did not finish";
            EXPECT_EQ("", both.difference()) << c.name << ", round " << round;
            EXPECT_EQ("0:comment", describeRuns(both.quick, c.below)) << c.name << ", round " << round;
        }
    }
}

// Edits of lines longer than the parser's limit (20 units here), each made to a document
// parsed at once and to one left to its worker: where the line's parse is kept, and that the
// two agree after them.
TEST_F(ParserJobTest, AnEditPastALongLinesParseLimitKeepsItsParse) {
    const int32_t limit = 20;
    // Line 1 opens a comment before the limit that the limit cuts off; line 2 opens one that
    // runs on over line 3.
    const std::wstring lines =
        L"x = 1\n" + std::wstring(15, L'x') + L"/* " + std::wstring(12, L'y') + L"\n/* c\nif x\n";
    struct Case {
        const char* name;
        std::wstring lastLine;
        std::vector<std::vector<Change>> edits; // all but the last one's made while the edit lock is held
        bool kept;
    };
    const std::wstring comment = std::wstring(10, L'z') + L"/* " + std::wstring(9, L'z'); // 22 units
    const Case cases[] = {
        {"typed past the limit", L"", {{{1, 25, 0, L"if"}}}, true},
        {"typed past the limit twice", L"", {{{1, 25, 0, L"if"}}, {{1, 27, 0, L"x"}}}, true},
        {"removed past the limit", L"", {{{1, 21, 3, L""}}}, true},
        {"typed right at the limit", L"", {{{1, 20, 0, L"if"}}}, true},
        {"typed just before the limit", L"", {{{1, 19, 0, L"if"}}}, false},
        {"two changes, one before the limit", L"", {{{1, 25, 0, L"a"}, {1, 2, 1, L""}}}, false},
        {"typed at the end of a line of the limit's length",
         std::wstring(limit, L'w'),
         {{{4, limit, 0, L"/*"}}},
         false},
        {"the last line cut down to the limit", comment, {{{4, 20, 2, L""}}}, false},
        {"the last line cut down past the limit", comment, {{{4, 21, 1, L""}}}, true},
        // Caught: the parse read the second half of the pair, past the limit.
        {"the second half of a pair across the limit changed",
         L"*/" + std::wstring(limit - 4, L'w') + L"~\U0001D400ww",
         {{{4, limit, 1, L"x"}}},
         true},
        {"the line break removed", L"", {{{1, 30, 1, L""}}}, false},
        {"typed past the limit, then the line break removed", L"", {{{1, 25, 0, L"a"}, {1, 31, 1, L""}}}, false},
        {"a line break typed", L"", {{{1, 25, 0, L"\n"}}}, false},
        {"an edit past the limit of a line waiting for its parse",
         L"",
         {{{0, 0, 0, L"\n"}}, {{2, 5, 0, L"*/"}}, {{2, 25, 0, L"if"}}},
         false},
    };
    RichGrammar rich;
    for (const Case& c : cases) {
        TwoParses both(window, rich.grammar.root(), lines + c.lastLine, limit);
        ASSERT_TRUE(both.settle()) << c.name << ": the first parse did not finish";
        ParsedLines quickReports;
        both.quick.addListener(&quickReports);
        both.lock();
        for (const std::vector<Change>& changes : c.edits)
            both.edit(changes);
        both.unlock();
        ASSERT_TRUE(both.settle()) << c.name << ": the jobs did not finish";
        EXPECT_EQ(c.kept, quickReports.reports.empty()) << c.name;
        EXPECT_EQ("", both.difference()) << c.name;
        both.quick.removeListener(&quickReports);
    }
}

// Random edits of lines longer than the parser's limit, most of them near the limit or past
// it, some of several changes, some made two at a time while the edit lock is held (so that
// the second finds the line still waiting for its parse).
TEST_F(ParserJobTest, EditsOfLinesPastTheParseLimitMatchTheWorkersParse) {
    // A limit far below the parser's own: the edits fall near it as often, and the workers'
    // parse of every edit costs little.
    const int32_t limit = 60;
    RichGrammar rich;
    std::mt19937 random(4747);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto longLine = [&](int32_t units) {
        std::wstring line;
        while (static_cast<int32_t>(line.size()) < units)
            line += RichGrammar::TOKENS[pick(RichGrammar::LINE_TOKENS)];
        line.resize(static_cast<size_t>(units), L'x');
        return line;
    };
    const std::wstring text = L"if x\n" + longLine(limit + 40) + L"\n/* open\n" + longLine(limit) + L"\nelse \"\n" +
                              longLine(limit + 1) + L"\n" + longLine(3 * limit);
    const std::vector<int32_t> longLines = {1, 3, 5, 6};
    TwoParses both(window, rich.grammar.root(), text, limit);
    ParsedLines quickReports;
    both.quick.addListener(&quickReports);
    auto change = [&]() {
        const int32_t line = pick(5) > 0 ? longLines[pick(longLines.size())]
                                         : static_cast<int32_t>(pick(static_cast<size_t>(both.quick.getLineCount())));
        const int32_t length = both.quick.getLineTextLength(line);
        int32_t column = static_cast<int32_t>(pick(static_cast<size_t>(length) + 1));
        if (pick(2) == 0)
            column = std::min(length, limit - 3 + static_cast<int32_t>(pick(7)));
        else if (pick(3) == 0)
            column = std::max(0, length - static_cast<int32_t>(pick(4)));
        int32_t removed = pick(3) == 0 ? std::min<int32_t>(length - column, static_cast<int32_t>(pick(3)) + 1) : 0;
        if (pick(15) == 0 && line + 1 < both.quick.getLineCount())
            removed = length - column + 1; // and the line break: the next line joins it
        const std::wstring inserted =
            removed > 0 && pick(2) == 0 ? L"" : RichGrammar::TOKENS[pick(pick(15) == 0 ? 10 : 9)];
        return Change{line, column, removed, inserted};
    };
    bool held = both.settle();
    EXPECT_TRUE(held) << "the first parse did not finish";
    int kept = 0;
    for (int step = 0; held && step < 300; ++step) {
        const bool twoHeld = pick(6) == 0;
        std::string described;
        quickReports.reports.clear();
        if (twoHeld)
            both.lock();
        for (int n = twoHeld ? 2 : 1; n > 0; --n) {
            std::vector<Change> changes = {change()};
            // A second change of the same line: it may fall on either side of the limit.
            const Change first = changes.front();
            const int32_t before = both.quick.getLineTextLength(first.line);
            const bool inLine = first.removed <= before - first.column && first.inserted != L"\n";
            const int32_t length = before - first.removed + static_cast<int32_t>(first.inserted.size());
            if (pick(4) == 0 && inLine) {
                const int32_t column = std::min(length, limit - 2 + static_cast<int32_t>(pick(5)));
                changes.push_back(
                    Change{first.line, column, std::min(length - column, static_cast<int32_t>(pick(2))), L"/*"});
            }
            for (const Change& c : changes)
                described += " line " + std::to_string(c.line) + " column " + std::to_string(c.column) + " less " +
                             std::to_string(c.removed) + " plus \"" +
                             std::string(c.inserted.begin(), c.inserted.end()) + "\";";
            both.edit(changes);
        }
        if (twoHeld)
            both.unlock();
        held = both.settle();
        EXPECT_TRUE(held) << "step " << step << ": the jobs did not finish";
        if (held && quickReports.reports.empty())
            ++kept;
        const std::string difference = held ? both.difference() : std::string();
        held = held && difference.empty();
        EXPECT_EQ("", difference) << "step " << step << ":" << described;
    }
    EXPECT_GT(kept, 30) << "few edits kept their line's parse";
}

// A manual-reset event for a test's threads to wait on, with a time-out.
class ManualEvent {
public:
    ManualEvent() : m_handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~ManualEvent() { CloseHandle(m_handle); }
    ManualEvent(const ManualEvent&) = delete;
    ManualEvent& operator=(const ManualEvent&) = delete;
    void set() { SetEvent(m_handle); }
    void reset() { ResetEvent(m_handle); }
    bool wait(DWORD milliseconds) { return WaitForSingleObject(m_handle, milliseconds) == WAIT_OBJECT_0; }

private:
    HANDLE m_handle;
};

// Lines longer than a line parsed at once go to the worker, which parses them from a copy
// without the document's lock. Edits made while it does (the worker waits after its parse
// until the main thread has made them) leave that parse unstored: the line is parsed again.
// Random edits, some of them made in that wait, one or two lines long, some joining lines.
TEST_F(ParserJobTest, EditsWhileLongLinesAreParsedFromCopiesMatchTheLockedParse) {
    const int32_t longest = corvel::ParserClient::EDITED_LINE_UNITS + 100;
    RichGrammar rich;
    std::mt19937 random(4848);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto line = [&](int32_t units) {
        std::wstring made;
        while (static_cast<int32_t>(made.size()) < units)
            made += RichGrammar::TOKENS[pick(RichGrammar::LINE_TOKENS)];
        made.resize(static_cast<size_t>(units), L'x');
        return made;
    };
    const std::wstring text = line(longest) + L"\nif x\n" + line(longest) + L"\n" + line(longest + 50);
    TwoParses both(window, rich.grammar.root(), text);
    // No part of an edited line parsed as the edit ends: every edit goes to the worker.
    both.setEditedLineUnits(corvel::ParserClient::EDITED_LINE_UNITS, 0);
    // The hook, armed, tells the main thread that a parse of a copy is done and waits for
    // its edit.
    ManualEvent parsedCopy;
    ManualEvent edited;
    std::atomic<bool> armed{false};
    std::atomic<int> copies{0};
    both.setCopyParsedHook([&] {
        ++copies;
        if (!armed.exchange(false))
            return;
        parsedCopy.set();
        edited.wait(10000);
    });
    auto change = [&]() {
        const int32_t at = static_cast<int32_t>(pick(static_cast<size_t>(both.quick.getLineCount())));
        const int32_t length = both.quick.getLineTextLength(at);
        const int32_t column = static_cast<int32_t>(pick(static_cast<size_t>(length) + 1));
        int32_t removed = pick(3) == 0 ? std::min<int32_t>(length - column, static_cast<int32_t>(pick(3)) + 1) : 0;
        if (pick(12) == 0 && at + 1 < both.quick.getLineCount())
            removed = length - column + 1; // and the line break: the next line joins it
        return Change{at, column, removed, RichGrammar::TOKENS[pick(pick(12) == 0 ? 10 : 9)]};
    };
    bool held = both.settle();
    EXPECT_TRUE(held) << "the first parse did not finish";
    int caught = 0; // edits made while a copy was parsed
    for (int step = 0; held && step < 150; ++step) {
        const Change first = change();
        std::string described = " line " + std::to_string(first.line) + " column " + std::to_string(first.column) +
                                " less " + std::to_string(first.removed);
        const bool between = pick(2) == 0;
        parsedCopy.reset();
        edited.reset();
        armed = between;
        both.edit({first});
        if (between && parsedCopy.wait(2000)) {
            const Change second = change();
            described += "; while its copy was parsed, line " + std::to_string(second.line) + " column " +
                         std::to_string(second.column) + " less " + std::to_string(second.removed);
            both.edit({second});
            ++caught;
        }
        armed = false;
        edited.set();
        held = both.settle();
        EXPECT_TRUE(held) << "step " << step << ": the jobs did not finish";
        const std::string difference = held ? both.difference() : std::string();
        held = held && difference.empty();
        EXPECT_EQ("", difference) << "step " << step << ":" << described;
    }
    EXPECT_GT(caught, 20) << "few edits fell while a copy was parsed";
    EXPECT_GT(copies.load(), 100) << "few lines were parsed from copies";
}

// The runs of a line as stored, and the scope a column is in by them (0 before the first).
std::vector<corvel::ScopeRun> runsOf(Document& document, int32_t line) {
    const corvel::LineHeader* header = document.getLineHeader(line);
    if (!header || !header->parserBlock)
        return {};
    const corvel::ParserBlockHeader* block = header->blockHeader();
    const auto* runs = reinterpret_cast<const corvel::ScopeRun*>(header->parserBlock + block->runsOffset);
    return std::vector<corvel::ScopeRun>(runs, runs + (block->endStateOffset - block->runsOffset) / sizeof(*runs));
}

uint16_t scopeAt(const std::vector<corvel::ScopeRun>& runs, int32_t column) {
    uint16_t scope = 0;
    for (const corvel::ScopeRun& run : runs) {
        if (run.column > column)
            break;
        scope = run.scope;
    }
    return scope;
}

// A line too long to be parsed whole as its edit ends has the part up to a few units past
// the edit parsed and stored then, the rest of its runs as the edit moved them, and is left
// to the worker: that part shows what the whole parse shows, whatever the edit did to the
// rest of the line (comments and strings opened or closed). A line shorter than the parse
// limit and one longer; edits anywhere, some near the limit.
TEST_F(ParserJobTest, ThePartOfALongLineParsedAsItsEditEndsShowsWhatTheWholeParseShows) {
    const int32_t limit = 2300;
    const int32_t firstUnits = 40;
    RichGrammar rich;
    std::mt19937 random(2929);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    // A line comment takes the rest of its line in one match, which no part stops inside:
    // only an edit puts one in, now and then (tokens stand apart, or "*/" and "/*" would make
    // one).
    auto token = [&](size_t comments) {
        const wchar_t* made = RichGrammar::TOKENS[pick(RichGrammar::LINE_TOKENS)];
        return std::wcscmp(made, L"//") == 0 && pick(100) >= comments ? L"x" : made;
    };
    auto line = [&](int32_t units) {
        std::wstring made;
        while (static_cast<int32_t>(made.size()) < units)
            made += token(0) + std::wstring(L" ");
        made.resize(static_cast<size_t>(units), L'x');
        return made;
    };
    const std::wstring text = L"if x\n" + line(limit - 200) + L"\n" + line(limit + 300) + L"\nelse\n";
    TwoParses both(window, rich.grammar.root(), text, limit, 300);
    both.setEditedLineUnits(corvel::ParserClient::EDITED_LINE_UNITS, firstUnits);
    bool held = both.settle();
    EXPECT_TRUE(held) << "the first parse did not finish";
    int looked = 0;
    for (int step = 0; held && step < 200; ++step) {
        const int32_t at = 1 + static_cast<int32_t>(pick(2));
        const int32_t length = both.quick.getLineTextLength(at);
        int32_t column = static_cast<int32_t>(pick(static_cast<size_t>(length) + 1));
        if (pick(4) == 0)
            column = std::min(length, limit - firstUnits - 5 + static_cast<int32_t>(pick(10)));
        const int32_t removed =
            pick(3) == 0 ? std::min<int32_t>(length - column, 1 + static_cast<int32_t>(pick(3))) : 0;
        const std::wstring inserted = removed > 0 && pick(2) == 0 ? L"" : token(3);
        const std::string described = " line " + std::to_string(at) + " column " + std::to_string(column) + " less " +
                                      std::to_string(removed) + " plus \"" +
                                      std::string(inserted.begin(), inserted.end()) + "\"";
        const int32_t partsBefore = both.editedPartsStored();
        both.edit({Change{at, column, removed, inserted}});
        const bool part = both.editedPartsStored() > partsBefore;
        const std::vector<corvel::ScopeRun> shownFirst = runsOf(both.quick, at);
        held = both.settle();
        EXPECT_TRUE(held) << "step " << step << ": the jobs did not finish";
        const std::string difference = held ? both.difference() : std::string();
        held = held && difference.empty();
        EXPECT_EQ("", difference) << "step " << step << ":" << described;
        if (!held || !part)
            continue;
        ++looked;
        const std::vector<corvel::ScopeRun> whole = runsOf(both.quick, at);
        const int32_t end = std::min(column + firstUnits, both.quick.getLineTextLength(at));
        for (int32_t c = 0; c < end; ++c) {
            if (scopeAt(shownFirst, c) != scopeAt(whole, c)) {
                ADD_FAILURE() << "step " << step << ":" << described << ": column " << c
                              << " showed another scope before the whole line was parsed";
                break;
            }
        }
    }
    EXPECT_GT(looked, 60) << "few parts were stored";
}

TEST_F(ParserJobTest, ParsingGoesOnUntilAStartStateHolds) {
    edit(10, 0, L"/*");
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(std::make_pair(10, LINES - 1), parsed.covered()) << "everything below is a comment now";
    EXPECT_EQ("0:comment", describeRuns(*document, 500));

    parsed.reports.clear();
    edit(20, 0, L"*/");
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(std::make_pair(20, LINES - 1), parsed.covered());
    EXPECT_EQ("0:comment 2:source.test", describeRuns(*document, 20).substr(0, 23));

    parsed.reports.clear();
    edit(15, 0, L"y");
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(std::make_pair(15, 15), parsed.covered()) << "inside the comment, one line";

    parsed.reports.clear();
    edit(12, 0, L"*/");
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(std::make_pair(12, 20), parsed.covered()) << "until line 21, whose start state holds";
    EXPECT_NE("0:comment", describeRuns(*document, 16));
}

TEST_F(ParserJobTest, EditsWhileTheLockIsHeldWidenOneRangeAndReportNothing) {
    client->setEditedLineParse(false);
    document->lockEdit();
    edit(5, 0, L"a");
    edit(50, 0, L"b");
    int misses = client->lockMisses();
    bool missed =
        zemtest::waitUntil([&] { return client->lockMisses() >= misses + 3; }, 10000, [](DWORD) { Sleep(1); });
    window.drain();
    EXPECT_TRUE(missed) << "the worker never tried the lock";
    EXPECT_TRUE(parsed.reports.empty()) << "a step reported while the main thread held the lock";
    document->unlockEdit();
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(std::make_pair(5, 50), parsed.covered());
}

TEST_F(ParserJobTest, ARequestPastTheEndReportsNothing) {
    client->requestLines(document.get(), LINES + 10, LINES + 20);
    ASSERT_TRUE(waitForFinish());
    EXPECT_TRUE(parsed.reports.empty());
}

TEST_F(ParserJobTest, LinesCarriedToTheNextReportMoveWithTheEdits) {
    struct Case {
        const wchar_t* inserted;
        int32_t removed;
        int32_t first, last;
    };
    const Case cases[] = {
        {L"\n", 0, 501, 506}, // a line added above them
        {L"", 1, 499, 504},   // line 2 joined to line 3 above them
    };
    client->setEditedLineParse(false);
    for (const Case& c : cases) {
        document->lockEdit();
        {
            // As a step of a complete job that found nothing to look at leaves them.
            zem::CriticalSectionLock guard(scheduler->getLock());
            job->carriedFirst = 500;
            job->carriedLast = 505;
        }
        document->unlockEdit();
        parsed.reports.clear();
        edit(2, document->getLineTextLength(2), c.inserted, c.removed);
        ASSERT_TRUE(waitForFinish());
        EXPECT_LE(parsed.covered().first, c.first) << c.removed;
        EXPECT_EQ(c.last, parsed.covered().second) << c.removed;
    }
}

TEST_F(ParserJobTest, AClosingJobIsDoneWithoutParsing) {
    job->setClosing(true);
    document->lockEdit();
    document->insertText(document->getLineStart(3), 1, L"z", 0); // line 3 is dirty now
    document->unlockEdit();
    client->requestLines(document.get(), 3, 3);
    EXPECT_EQ(0, client->outstandingRecords()) << "a closing job takes no request";
    scheduler->queueJob(job, false);
    ASSERT_TRUE(waitForFinish());
    EXPECT_TRUE(parsed.reports.empty());
    EXPECT_TRUE(document->getLineHeader(3)->isDirty());
}

TEST_F(ParserJobTest, AGrammarChangeStartsTheJobAfresh) {
    edit(10, 0, L"/*");
    ASSERT_TRUE(waitForFinish());
    document->lockEdit();
    document->setGrammar(grammar.root(), grammar.root()->getId(), L"source.test", true);
    EXPECT_EQ(0u, job->endPatterns.size());
    EXPECT_EQ(0, job->currentLine);
    EXPECT_EQ(nullptr, document->getLineHeader(500)->parserBlock);
    document->unlockEdit();
    parsed.reports.clear();
    client->requestLines(document.get(), 0, LINES - 1);
    ASSERT_TRUE(waitForReportOf(LINES - 1));
    EXPECT_EQ("0:comment", describeRuns(*document, 500));
}

TEST_F(ParserJobTest, AWorkerTakesTheRulesOfTheGrammarItFindsAtEachStep) {
    // A recompiled grammar is a new repository; the old one is gone once it is replaced.
    documenttest::TestGrammar recompiled(L"source.other");
    recompiled.match(recompiled.root(), L"\\bline\\b", L"word");
    document->lockEdit();
    document->setGrammar(recompiled.root(), recompiled.root()->getId(), L"source.other", true);
    document->unlockEdit();
    grammar.release().reset();
    client->requestLines(document.get(), 0, LINES - 1);
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ("0:word 4:source.other", describeRuns(*document, 500));
}

} // namespace
