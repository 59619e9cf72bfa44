// An edited line parsed on the main thread as its edit ends against the same edits left to
// the parse workers: the input's bytes choose a grammar, a text and edits inside lines (now
// and then a line break), made to two documents with that grammar and text. One document's
// client parses an edited line at once (or keeps the parse of a line past the parser's
// limit that an edit after the limit leaves standing; of a longer line, with a short limit, the
// part up to a few units past the edit) and its worker parses lines of more than a few units
// from copies, without the document's lock; the other's hands every edit
// to its worker, which parses every line holding the lock. Now and then the next edit is
// made while the first one's worker waits, its parse of a copy done, to take the lock again. A quarter of the inputs
// are parsed with a limit of a few dozen units instead of the parser's own, and one of their lines is made about as
// long as it; most edits fall on that line, near the limit or its end. After the first parse and after every edit, once
// both jobs are done, every line of the two must have the same scope runs and the same
// depth of end state. Between an edit inside a line and its parse, the line's runs must have
// moved with its text (every unit outside the edit keeps its scope, what is typed takes the
// scope at its column) and its end state must be as it was. Each side also keeps a screen
// of a few columns, painted after the edits and again only where the parses' reports say
// the runs changed in view: once the reports are in, every line must show what the runs
// give (a line stored and never reported, or whose report it did not paint, would not). The
// part of a line parsed as its edit ended must show what the whole line's parse gives it.
#include "FuzzHarness.h"

#include "corvel/config/BgScheduler.h"
#include "corvel/document/Document.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/LineParser.h"
#include "corvel/document/ParserClient.h"
#include "corvel/document/ParserJob.h"
#include "corvel/document/ParserRule.h"
#include "corvel/document/ParserRuleRepository.h"
#include "parsercheck/CaseGenerator.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/thread/Thread.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using corvel::Document;

const DWORD SETTLE_MS = 60000;
// The parser's limit of the inputs that have a long line: the generator's lines are a few
// dozen units long.
const int32_t SHORT_LIMIT = 48;
// Lines longer than this are parsed from copies by the quick side's worker.
const int32_t COPIED_LINE_UNITS = 8;
// With SHORT_LIMIT, the quick side parses an edited line of more units than this only up to
// a few units past the edit as the edit ends, and leaves the rest to its worker.
const int32_t EDITED_LINE_UNITS = 32;
const int32_t EDIT_FIRST_UNITS = 3;

// Holds the quick side's worker after its parse of a copy, when armed, until the main
// thread has made its next edit.
struct Gate {
    Gate() : parsed(CreateEventW(nullptr, TRUE, FALSE, nullptr)), edited(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate() {
        CloseHandle(parsed);
        CloseHandle(edited);
    }
    void arm() {
        ResetEvent(parsed);
        ResetEvent(edited);
        armed = true;
    }
    void release() {
        armed = false;
        SetEvent(edited);
    }
    // On the worker.
    void pass() {
        if (!armed.exchange(false))
            return;
        SetEvent(parsed);
        WaitForSingleObject(edited, 10000);
    }
    HANDLE parsed;
    HANDLE edited;
    std::atomic<bool> armed{false};
};

Gate* g_gate = nullptr;

// The two sides: clients on schedulers of their own, one worker each, whose parsers read
// lineUnits of a line.
struct Parsers {
    explicit Parsers(int32_t lineUnits) : lineUnits(lineUnits) {
        for (int side = 0; side < 2; ++side) {
            schedulers[side] = std::make_unique<corvel::BgScheduler>(L"parser");
            clients[side] = std::make_unique<corvel::ParserClient>(schedulers[side].get());
            clients[side]->setLineUnits(lineUnits);
            clients[side]->setCopiedLineUnits(side == 0 ? COPIED_LINE_UNITS : INT32_MAX);
            schedulers[side]->setWorkerCount(1);
        }
        clients[0]->setCopyParsedHook([] { g_gate->pass(); });
        clients[1]->setEditedLineParse(false);
    }
    ~Parsers() {
        for (int side = 0; side < 2; ++side)
            schedulers[side].reset();
    }
    const int32_t lineUnits;
    std::unique_ptr<corvel::ParserClient> clients[2]; // destroyed after their schedulers
    std::unique_ptr<corvel::BgScheduler> schedulers[2];
};

Parsers* g_parsers = nullptr;  // those of the input being run
Parsers* g_parserSets[2] = {}; // with the parser's own limit, with SHORT_LIMIT

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool settled(corvel::ParserJob* const jobs[2]) {
    for (int side = 0; side < 2; ++side) {
        zem::CriticalSectionLock guard(g_parsers->schedulers[side]->getLock());
        if (jobs[side]->state() != corvel::BgJob::STATE_IDLE || jobs[side]->currentWorker() ||
            jobs[side]->messageCount() != 0)
            return false;
    }
    return true;
}

void settle(corvel::ParserJob* const jobs[2]) {
    const DWORD start = GetTickCount();
    for (;;) {
        pump();
        if (settled(jobs))
            return;
        if (GetTickCount() - start > SETTLE_MS)
            throw fuzz::Changed{"the parse jobs did not finish"};
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// A line's runs by scope name (the two documents number their scopes apart), then the
// depth of its end state.
std::string describeLine(Document& document, int32_t line) {
    const corvel::LineHeader* header = document.getLineHeader(line);
    if (!header || !header->parserBlock)
        return "<none>";
    const corvel::ParserBlockHeader* block = header->blockHeader();
    const auto* runs = reinterpret_cast<const corvel::ScopeRun*>(header->parserBlock + block->runsOffset);
    const size_t count = (block->endStateOffset - block->runsOffset) / sizeof(corvel::ScopeRun);
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        const corvel::DocumentScope* scope = document.getScopeStore().getScope(runs[i].scope);
        out += std::to_string(runs[i].column) + ":" + fuzz::printable(scope ? scope->getName() : L"?") + " ";
    }
    return out + "| " + std::to_string(block->endStateSize);
}

void compare(Document* const documents[2], const std::string& when) {
    if (documents[0]->getLineCount() != documents[1]->getLineCount())
        throw fuzz::Changed{when + ": the line counts differ"};
    for (int32_t line = 0; line < documents[0]->getLineCount(); ++line) {
        const std::string quick = describeLine(*documents[0], line);
        const std::string plain = describeLine(*documents[1], line);
        if (quick != plain)
            throw fuzz::Changed{when + ", line " + std::to_string(line) + ": parsed at once " + quick +
                                ", by the worker " + plain};
    }
}

// The scope id at every column of the line and at its end (0xFFFF before the first run),
// then its end state; empty without a stored result.
struct StoredLine {
    std::vector<uint16_t> scopes;
    std::vector<uint8_t> endState;
};

StoredLine stored(Document& document, int32_t line) {
    StoredLine out;
    const corvel::LineHeader* header = document.getLineHeader(line);
    if (!header || !header->parserBlock)
        return out;
    const corvel::ParserBlockHeader* block = header->blockHeader();
    const auto* runs = reinterpret_cast<const corvel::ScopeRun*>(header->parserBlock + block->runsOffset);
    const size_t count = (block->endStateOffset - block->runsOffset) / sizeof(corvel::ScopeRun);
    const int32_t length = document.getLineTextLength(line);
    size_t next = 0;
    uint16_t scope = 0xFFFF;
    for (int32_t column = 0; column <= length; ++column) {
        while (next < count && runs[next].column <= column)
            scope = runs[next++].scope;
        out.scopes.push_back(scope);
    }
    const uint8_t* state = header->parserBlock + block->endStateOffset;
    out.endState.assign(state, state + block->endStateSize);
    return out;
}

// After `count` units were inserted (> 0) or removed (< 0) at `column` of a line that held
// `before`: the scopes moved with the text.
void checkMovedRuns(const StoredLine& before, const StoredLine& after, int32_t column, int32_t count,
                    const std::string& what) {
    if (before.scopes.empty())
        return;
    if (after.endState != before.endState)
        throw fuzz::Changed{what + ": the edit changed the line's end state"};
    const int32_t added = std::max(count, 0);
    for (int32_t at = 0; at < static_cast<int32_t>(after.scopes.size()); ++at) {
        const int32_t from = at < column ? at : at < column + added ? column : at - count;
        if (after.scopes[static_cast<size_t>(at)] != before.scopes[static_cast<size_t>(from)])
            throw fuzz::Changed{what + ": column " + std::to_string(at) + " has scope " +
                                std::to_string(after.scopes[static_cast<size_t>(at)]) + " before its parse, not " +
                                std::to_string(before.scopes[static_cast<size_t>(from)])};
    }
}

// What an editor shows that paints a line again after its parse only when the columns the
// report says changed reach into its view (columns up to `view`): the scopes of each line's
// columns as last painted. An edit has every line painted again at the next paint. After
// the reports, every column in view must show what the line's runs give it.
class Screen : public corvel::DocumentListener {
public:
    Screen(Document& document, int32_t view) : m_document(document), m_view(view) { document.addListener(this); }
    ~Screen() override { m_document.removeListener(this); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void onTextInserted(Document*, const corvel::TextChange&) override { m_stale.assign(m_stale.size(), true); }
    void onTextRemoved(Document*, const corvel::TextChange&) override { m_stale.assign(m_stale.size(), true); }
    void onLinesParsed(Document*, int32_t first, int32_t last, const corvel::ColumnSpan& changed) override {
        if (first == last && (changed.empty() || changed.first >= m_view)) {
            m_reported += " skipped line " + std::to_string(first);
            return;
        }
        m_reported += " painted lines " + std::to_string(first) + ".." + std::to_string(last);
        for (int32_t line = std::max(0, first); line <= last && line < static_cast<int32_t>(m_stale.size()); ++line)
            m_stale[static_cast<size_t>(line)] = true;
    }
    // Paints the lines waiting for it (all of them, as a paint of the whole view).
    void paint() {
        m_document.lockEdit();
        const size_t lines = static_cast<size_t>(m_document.getLineCount());
        m_shown.resize(lines);
        m_stale.resize(lines, true);
        for (size_t line = 0; line < lines; ++line) {
            if (m_stale[line])
                m_shown[line] = inView(static_cast<int32_t>(line));
            m_stale[line] = false;
        }
        m_document.unlockEdit();
        m_reported.clear();
    }
    // Empty, or where a line not painted since its last report is not shown as its runs give
    // it (a store no report told of is shown stale too).
    std::string differs() {
        for (size_t line = 0; line < m_shown.size() && line < static_cast<size_t>(m_document.getLineCount()); ++line) {
            if (m_stale[line])
                continue;
            const std::vector<uint16_t> now = inView(static_cast<int32_t>(line));
            if (now != m_shown[line]) {
                size_t column = 0;
                while (column < now.size() && column < m_shown[line].size() && now[column] == m_shown[line][column])
                    ++column;
                return "line " + std::to_string(line) + " shows column " + std::to_string(column) +
                       " in another scope than its runs give it (view " + std::to_string(m_view) +
                       " columns; reports:" + m_reported + ")";
            }
        }
        return std::string();
    }

private:
    // A line without runs, and the columns before its first, are drawn in the root scope's
    // style, as those of scope 0.
    std::vector<uint16_t> inView(int32_t line) {
        std::vector<uint16_t> scopes = stored(m_document, line).scopes;
        scopes.resize(static_cast<size_t>(std::min(m_view, m_document.getLineTextLength(line) + 1)), 0);
        std::replace(scopes.begin(), scopes.end(), uint16_t(0xFFFF), uint16_t(0));
        return scopes;
    }

    Document& m_document;
    const int32_t m_view;
    std::vector<std::vector<uint16_t>> m_shown;
    std::vector<bool> m_stale;
    std::string m_reported;
};

// A line of the text made a few units shorter or longer than the limit, out of its own text
// repeated; the line's index.
int32_t lengthen(std::wstring& text, corvel::ByteChoices& choices, int32_t limit) {
    std::vector<size_t> starts = {0};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n')
            starts.push_back(i + 1);
    }
    const int32_t line = static_cast<int32_t>(choices.below(static_cast<uint32_t>(starts.size())));
    const size_t start = starts[static_cast<size_t>(line)];
    const size_t end = std::min(text.find(L'\n', start), text.size());
    std::wstring units = end > start ? text.substr(start, end - start) : std::wstring(L"x");
    const size_t length = static_cast<size_t>(limit - 2 + static_cast<int32_t>(choices.below(6)));
    std::wstring made;
    made.reserve(length + units.size());
    while (made.size() < length)
        made += units;
    made.resize(length);
    // A surrogate pair cut in half is no longer what the generator makes.
    if (!made.empty() && made.back() >= 0xD800 && made.back() < 0xDC00)
        made.back() = L'x';
    text.replace(start, end - start, made);
    return line;
}

// Where an edit of the long line goes: near the limit, near the line's end, or anywhere.
int32_t columnOnLongLine(corvel::ByteChoices& choices, int32_t length, int32_t limit) {
    const uint32_t kind = choices.below(3);
    if (kind == 0)
        return std::min(length, limit - 2 + static_cast<int32_t>(choices.below(5)));
    if (kind == 1)
        return std::max(0, length - static_cast<int32_t>(choices.below(3)));
    return static_cast<int32_t>(choices.below(static_cast<uint32_t>(length) + 1));
}

fuzz::Verdict run(const std::string& input) {
    corvel::ByteChoices choices(input);
    corvel::CaseGenerator generator(choices);
    corvel::ParserCase made = generator.make();
    const bool shortLimit = choices.percent(25);
    g_parsers = g_parserSets[shortLimit ? 1 : 0];
    if (shortLimit)
        g_parsers->clients[0]->setEditedLineUnits(EDITED_LINE_UNITS, EDIT_FIRST_UNITS);
    const int32_t longLine = shortLimit ? lengthen(made.text, choices, SHORT_LIMIT) : -1;
    std::unique_ptr<corvel::ParserRuleRepository> rules = made.grammar.build();
    corvel::ParserRule* root = rules->getRule(1);
    if (!root)
        return fuzz::REJECTED;
    Document quick(nullptr);
    Document plain(nullptr);
    Document* const documents[2] = {&quick, &plain};
    corvel::ParserJob* jobs[2] = {};
    for (int side = 0; side < 2; ++side)
        jobs[side] = g_parsers->clients[side]->createJob(documents[side]);
    // The jobs leave their schedulers however the input ends.
    struct Release {
        Document* const* documents;
        ~Release() {
            for (int side = 0; side < 2; ++side)
                g_parsers->clients[side]->releaseJob(documents[side]->takeParseJob());
            const DWORD start = GetTickCount();
            while ((g_parsers->clients[0]->outstandingRecords() || g_parsers->clients[1]->outstandingRecords()) &&
                   GetTickCount() - start < SETTLE_MS) {
                pump();
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            }
        }
    } release{documents};
    for (int side = 0; side < 2; ++side) {
        Document& document = *documents[side];
        document.lockEdit();
        document.setGrammar(root, root->getId(), root->getScopeName().c_str(), true);
        document.insertText(0, static_cast<int32_t>(made.text.size()), made.text.data(), 0);
        document.unlockEdit();
        g_parsers->clients[side]->requestLines(&document, 0, std::max(0, document.getLineCount() - 1));
    }
    settle(jobs);
    compare(documents, "the first parse");
    // A view a few columns wide, or as wide as the long line's parse.
    const int32_t view = 1 + static_cast<int32_t>(choices.below(static_cast<uint32_t>(SHORT_LIMIT) + 8));
    Screen quickScreen(quick, view);
    Screen plainScreen(plain, view);
    Screen* const screens[2] = {&quickScreen, &plainScreen};
    // Now and then two or three edits in a row are made while the edit locks are held, so
    // that the later ones find their lines still waiting for the worker.
    struct Held {
        Document* const* documents;
        bool on = false;
        void set(bool hold) {
            for (int side = 0; side < 2 && hold != on; ++side) {
                if (hold)
                    documents[side]->lockEdit();
                else
                    documents[side]->unlockEdit();
            }
            on = hold;
        }
        ~Held() { set(false); }
    } held{documents};
    std::string described;
    uint32_t heldLeft = 0; // edits still to come under the lock
    bool racing = false;   // the quick side's worker waits at the gate for this edit
    struct Opened {
        ~Opened() { g_gate->release(); }
    } opened;
    // What the quick side showed of a line whose part about the edit it parsed as the edit
    // ended (the last edit before the parses, else none): the columns up to the part's end
    // must show what the whole parse gives them.
    struct Part {
        int32_t line = -1;
        int32_t end = 0;
        std::vector<uint16_t> scopes;
    } part;
    for (uint32_t edits = 1 + choices.below(16), edit = 0; edit < edits; ++edit) {
        if (!held.on && edit + 1 < edits && choices.percent(20)) {
            held.set(true);
            heldLeft = 1 + choices.below(2);
        }
        const bool race = !held.on && !racing && edit + 1 < edits && choices.percent(20);
        if (race)
            g_gate->arm();
        const bool onLongLine = longLine >= 0 && longLine < quick.getLineCount() && !choices.percent(20);
        const int32_t line =
            onLongLine ? longLine : static_cast<int32_t>(choices.below(static_cast<uint32_t>(quick.getLineCount())));
        const int32_t length = quick.getLineTextLength(line);
        const int32_t column = onLongLine ? columnOnLongLine(choices, length, SHORT_LIMIT)
                                          : static_cast<int32_t>(choices.below(static_cast<uint32_t>(length) + 1));
        const int32_t removed =
            choices.percent(30) ? std::min<int32_t>(length - column, static_cast<int32_t>(choices.below(4)) + 1) : 0;
        std::wstring inserted = L"\n";
        if (!choices.percent(10)) {
            inserted = generator.line();
            inserted.erase(std::remove(inserted.begin(), inserted.end(), L'\n'), inserted.end());
        }
        const std::string what = "edit " + std::to_string(edit) + " of line " + std::to_string(line);
        const bool inLine = inserted != L"\n";
        const int32_t partsBefore = g_parsers->clients[0]->editedPartsStored();
        part.line = -1;
        for (Document* document : documents) {
            document->lockEdit();
            document->beginEdit(nullptr, true);
            const int32_t at = document->getLineStart(line) + column;
            // The worker's side is parsed only once its edit ends.
            const bool check = inLine && document == &plain;
            if (removed > 0) {
                const StoredLine before = check ? stored(*document, line) : StoredLine();
                document->removeText(removed, at, 0);
                checkMovedRuns(before, stored(*document, line), column, -removed, what);
            }
            if (!inserted.empty()) {
                const StoredLine before = check ? stored(*document, line) : StoredLine();
                document->insertText(at, static_cast<int32_t>(inserted.size()), inserted.data(), 0);
                checkMovedRuns(before, stored(*document, line), column, static_cast<int32_t>(inserted.size()), what);
            }
            document->endEdit();
            if (document == &quick && g_parsers->clients[0]->editedPartsStored() != partsBefore)
                part = Part{line, column + EDIT_FIRST_UNITS, stored(quick, line).scopes};
            document->unlockEdit();
        }
        if (racing) {
            g_gate->release();
            racing = false;
            described += " while its worker waited, its copy parsed,";
        }
        described += (described.empty() ? "edit " : " and edit ") + std::to_string(edit) + " (line " +
                     std::to_string(line) + ", column " + std::to_string(column) + ", " + std::to_string(removed) +
                     " removed, \"" + fuzz::printable(inserted) + "\" inserted)";
        if (held.on && heldLeft > 0 && edit + 1 < edits) {
            --heldLeft;
            continue;
        }
        held.set(false);
        if (race) {
            // A worker that parsed a copy waits for the next edit; an edit parsed at once
            // woke none.
            racing = WaitForSingleObject(g_gate->parsed, 20) == WAIT_OBJECT_0;
            if (racing)
                continue;
            g_gate->release();
        }
        // Painted as the edits left the lines (or as a parse already stored them), then
        // painted again where the parses' reports ask.
        for (Screen* screen : screens)
            screen->paint();
        settle(jobs);
        compare(documents, described);
        if (part.line >= 0) {
            const std::vector<uint16_t> whole = stored(quick, part.line).scopes;
            for (int32_t column = 0; column < part.end && column < static_cast<int32_t>(whole.size()); ++column) {
                if (static_cast<size_t>(column) >= part.scopes.size() || part.scopes[column] != whole[column])
                    throw fuzz::Changed{described + ": column " + std::to_string(column) +
                                        " showed another scope as the edit ended than its line's whole parse gives it"};
            }
        }
        for (Screen* screen : screens) {
            const std::string differs = screen->differs();
            if (!differs.empty())
                throw fuzz::Changed{described + ": " + differs};
        }
        described.clear();
    }
    return fuzz::ACCEPTED;
}

} // namespace

int main(int argc, char** argv) {
    zem::recordMainThread();
    HWND window = CreateWindowExW(0, L"STATIC", L"fuzz", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    int result = 0;
    zem::MessageRegistry messages;
    messages.init(window);
    {
        Gate gate;
        g_gate = &gate;
        Parsers own(corvel::LineParser::MAX_LINE_UNITS);
        Parsers cut(SHORT_LIMIT);
        g_parserSets[0] = &own;
        g_parserSets[1] = &cut;
        fuzz::Target target{"fuzz_edited_line", {std::string(1, '\0'), "\x01", "\x02", "\x07", "\x7f", "\xff"}, &run};
        result = fuzz::runFuzzer(argc, argv, target);
        g_parsers = g_parserSets[0] = g_parserSets[1] = nullptr;
    }
    g_gate = nullptr;
    messages.shutdown();
    DestroyWindow(window);
    return result;
}
