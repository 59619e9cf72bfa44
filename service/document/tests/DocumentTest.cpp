#include "corvel/document/Document.h"

#include "zem/base/Exception.h"
#include "zem/thread/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <random>
#include <string>
#include <vector>

namespace {

// Records every notification as one line of text, in the order they came.
class RecordingListener : public corvel::DocumentListener {
public:
    explicit RecordingListener(const char* name = "") : m_name(name) {}
    std::vector<std::string> calls;

    void onTextInserting(corvel::Document*, const corvel::TextChange& c) override { add("inserting", c); }
    void onTextInserted(corvel::Document*, const corvel::TextChange& c) override { add("inserted", c); }
    void onTextRemoving(corvel::Document*, const corvel::TextChange& c) override { add("removing", c); }
    void onTextRemoved(corvel::Document*, const corvel::TextChange& c) override { add("removed", c); }
    void onEditBegin(corvel::Document*, const corvel::LineRange& r) override { add("begin", r); }
    void onEditEnd(corvel::Document*, const corvel::LineRange& r) override { add("end", r); }
    void onStateChanged(corvel::Document*, const corvel::DocumentState&, uint32_t mask) override {
        calls.push_back(m_name + "state " + std::to_string(mask));
    }
    void onStateChangedAsync(corvel::Document*, const corvel::DocumentState&, uint32_t mask) override {
        calls.push_back(m_name + "async " + std::to_string(mask));
    }
    void onNameChanged(corvel::Document*, const wchar_t* name) override {
        calls.push_back(m_name + "name " + std::string(name, name + wcslen(name)));
    }
    void onLineMarkersChanged(corvel::Document*, int32_t line, int32_t count) override {
        calls.push_back(m_name + "markers " + std::to_string(line) + " " + std::to_string(count));
    }

private:
    void add(const char* what, const corvel::TextChange& c) {
        calls.push_back(m_name + what + " " + std::to_string(c.offset) + "+" + std::to_string(c.count) + " line " +
                        std::to_string(c.line) + " breaks " + std::to_string(c.lineBreaks) + " text " +
                        std::string(c.text, c.text + c.count));
    }
    void add(const char* what, const corvel::LineRange& r) {
        calls.push_back(m_name + what + " " + std::to_string(r.first) + ".." + std::to_string(r.last));
    }
    std::string m_name;
};

class DocumentTest : public ::testing::Test {
protected:
    corvel::Document document{nullptr};

    void insert(int32_t offset, const std::wstring& text) {
        document.insertText(offset, static_cast<int32_t>(text.size()), text.data(), 0);
    }
    std::wstring text() { return document.getText(0, document.getLength()); }
    std::vector<int32_t> lineEnds() {
        std::vector<int32_t> ends;
        for (int32_t line = 0; line < document.getLineCount(); ++line)
            ends.push_back(document.getLineStart(line) + document.getLineLength(line));
        return ends;
    }
};

TEST_F(DocumentTest, EmptyDocumentHasOneEmptyLineAndTheRootScope) {
    EXPECT_EQ(1, document.getLineCount());
    EXPECT_EQ(0, document.getLength());
    EXPECT_EQ(0, document.getLineLength(0));
    EXPECT_EQ(0, document.getLineTextLength(0));
    ASSERT_EQ(1u, document.getScopeStore().size());
    EXPECT_EQ(document.getScopeStore().getScope(0), document.getScopeAt(0));
}

TEST_F(DocumentTest, InsertionReportsTheChangeAndWidensTheChangedLines) {
    RecordingListener listener;
    document.addListener(&listener);
    document.beginEdit(nullptr, true);
    insert(0, L"a\nb");
    EXPECT_EQ((std::vector<int32_t>{2, 3}), lineEnds());
    EXPECT_EQ(0, document.getChangedLines().first);
    EXPECT_EQ(1, document.getChangedLines().last);
    insert(3, L"\n\nc");
    document.endEdit();
    EXPECT_EQ(L"a\nb\n\nc", text());
    const std::vector<std::string> expected = {
        "begin -1..-1",
        "inserting 0+3 line 0 breaks 1 text a\nb",
        "inserted 0+3 line 0 breaks 1 text a\nb",
        "inserting 3+3 line 1 breaks 2 text \n\nc",
        "inserted 3+3 line 1 breaks 2 text \n\nc",
        "state 1", // without an undo journal every edit modifies
        "end 0..3",
    };
    EXPECT_EQ(expected, listener.calls);
}

// What an edit records of where its changes fell, for keeping a long line's parse.
TEST_F(DocumentTest, AnEditRecordsWhereItsChangesFellInsideOneLine) {
    using Edits = corvel::Document::LineEdits;
    struct Step {
        bool insert;
        int32_t offset;
        std::wstring text; // inserted; its length is the count removed
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int32_t line, firstColumn, shortest;
    };
    // Lines 0..2: "0123456789\n" (11 units with the break), "abcdef\n" (7), "xyz" (3).
    const Case cases[] = {
        {"no change", {}, Edits::NONE, 0, 0},
        {"one insertion", {{true, 14, L"ab"}}, 1, 3, 7},
        {"a removal, then an insertion before it", {{false, 5, L"56"}, {true, 2, L"!"}}, 0, 2, 9},
        {"at the end of the last line", {{true, 21, L"!"}}, 2, 3, 3},
        {"the last line emptied", {{false, 18, L"xyz"}}, 2, 0, 0},
        {"a line break inserted", {{true, 3, L"\n"}}, Edits::SPREAD, 0, 0},
        {"a line break removed", {{false, 10, L"\n"}}, Edits::SPREAD, 0, 0},
        {"two lines", {{true, 1, L"!"}, {true, 13, L"!"}}, Edits::SPREAD, 0, 0},
    };
    for (const Case& c : cases) {
        document.removeText(document.getLength(), 0, 0);
        insert(0, L"0123456789\nabcdef\nxyz");
        document.beginEdit(nullptr, true);
        for (const Step& step : c.steps) {
            if (step.insert)
                insert(step.offset, step.text);
            else
                document.removeText(static_cast<int32_t>(step.text.size()), step.offset, 0);
        }
        const Edits& edits = document.getLineEdits();
        EXPECT_EQ(c.line, edits.line) << c.name;
        if (edits.line >= 0) {
            EXPECT_EQ(c.firstColumn, edits.firstColumn) << c.name;
            EXPECT_EQ(c.shortest, edits.shortest) << c.name;
            EXPECT_FALSE(edits.wasParsed) << c.name << ": no grammar, no parse";
        }
        document.endEdit();
    }
}

TEST_F(DocumentTest, RemovalJoinsLinesAndHandsTheRemovedUnits) {
    insert(0, L"one\ntwo\nthree\nfour");
    RecordingListener listener;
    document.addListener(&listener);
    document.beginEdit(nullptr, true);
    document.removeText(6, 2, 0);   // "e\ntwo\n" joins lines 0 to 2
    document.removeText(100, 8, 0); // clamped to the rest
    document.removeText(1, 8, 0);   // at the end: nothing
    document.removeText(1, -1, 0);  // negative: nothing
    document.endEdit();
    EXPECT_EQ(L"onthree\n", text());
    EXPECT_EQ((std::vector<int32_t>{8, 8}), lineEnds());
    const std::vector<std::string> expected = {
        "begin -1..-1",
        "removing 2+6 line 0 breaks 2 text e\ntwo\n",
        "removed 2+6 line 0 breaks 2 text e\ntwo\n",
        "removing 8+4 line 1 breaks 0 text four",
        "removed 8+4 line 1 breaks 0 text four",
        "state 1",
        "end 0..2", // the first removal counts the lines it joined
    };
    EXPECT_EQ(expected, listener.calls);
}

TEST_F(DocumentTest, InsertingAtALineStartMovesTheOldHeaderWithItsText) {
    insert(0, L"x\ny");
    document.addLineMarker(1, L"mark", 7, 3);
    insert(2, L"new\n");
    EXPECT_EQ(nullptr, document.getLineMarkers(1));
    ASSERT_NE(nullptr, document.getLineMarkers(2));
    EXPECT_EQ(7, (*document.getLineMarkers(2))[0].value);
    EXPECT_EQ(corvel::LINE_EDITED, document.getLineHeader(1)->flags); // dirty and edited
}

// Markers stay with their lines through edits; a line's markers go with the line, and the
// next line that gets markers does not find them.
TEST_F(DocumentTest, MarkersGoWithTheirLines) {
    insert(0, L"a\nb\nc\nd\ne");
    document.addLineMarker(1, L"one", 1, 3);
    document.addLineMarker(3, L"three", 3, 3);
    document.addLineMarker(3, L"other", 30, 4);
    document.beginEdit(nullptr, true);
    document.removeText(2, 2, 0); // line 1 whole, and its markers with it
    document.endEdit();
    EXPECT_EQ(nullptr, document.getLineMarkers(0));
    EXPECT_EQ(nullptr, document.getLineMarkers(1));
    ASSERT_NE(nullptr, document.getLineMarkers(2));
    EXPECT_EQ(2u, document.getLineMarkers(2)->size());
    document.addLineMarker(0, L"zero", 5, 3);
    ASSERT_NE(nullptr, document.getLineMarkers(0));
    ASSERT_EQ(1u, document.getLineMarkers(0)->size());
    EXPECT_EQ(L"zero", (*document.getLineMarkers(0))[0].text);
    document.removeAllLineMarkers(3);
    ASSERT_NE(nullptr, document.getLineMarkers(2));
    ASSERT_EQ(1u, document.getLineMarkers(2)->size());
    EXPECT_EQ(30, (*document.getLineMarkers(2))[0].value);
    EXPECT_EQ(2, document.findMarkedLine(0, true, false));
    EXPECT_EQ(nullptr, document.getLineMarkers(-1));
    EXPECT_EQ(nullptr, document.getLineMarkers(document.getLineCount()));
    document.resetForLoad();
    EXPECT_EQ(nullptr, document.getLineMarkers(0));
}

// A removal that joins lines keeps the markers of every line some of whose text stays in
// the joined line: the first line's, and the last one's when it ends past the removal.
TEST_F(DocumentTest, JoinedLinesKeepTheMarkersOfTheTextThatStays) {
    const struct {
        const char* what;
        int32_t offset, count;
        const wchar_t* after;
        std::vector<std::wstring> markersAfter; // each line's marker texts, joined
    } cases[] = {
        {"the empty line's break", 3, 1, L"one\ntwo\nthree\nfour", {L"zero", L"two", L"three,zero", L"four"}},
        {"the break after the third line", 8, 1, L"one\n\ntwothree\nfour", {L"zero", L"", L"two,three,zero", L"four"}},
        {"from the first line into the fourth", 2, 8, L"onhree\nfour", {L"zero,three", L"four"}},
        {"the fourth line's text whole with the break before it", 8, 6, L"one\n\ntwo\nfour",
         {L"zero", L"", L"two", L"four"}},
        {"to the end of the fourth line's text", 2, 12, L"on\nfour", {L"zero", L"four"}},
        {"the last line joined", 14, 1, L"one\n\ntwo\nthreefour", {L"zero", L"", L"two", L"three,zero,four"}},
        {"the last line's text whole", 14, 5, L"one\n\ntwo\nthree", {L"zero", L"", L"two", L"three,zero"}},
        {"from a line's start", 5, 4, L"one\n\nthree\nfour", {L"zero", L"", L"three,zero", L"four"}},
    };
    for (const auto& c : cases) {
        document.resetForLoad();
        insert(0, L"one\n\ntwo\nthree\nfour");
        document.addLineMarker(0, L"zero", 0, 3);
        document.addLineMarker(2, L"two", 0, 3);
        document.addLineMarker(3, L"three", 0, 3);
        document.addLineMarker(3, L"zero", 0, 3); // as line 0's: kept once where both join
        document.addLineMarker(4, L"four", 0, 3);
        document.beginEdit(nullptr, true);
        document.removeText(c.count, c.offset, 0);
        document.endEdit();
        EXPECT_EQ(c.after, text()) << c.what;
        std::vector<std::wstring> markers;
        for (int32_t line = 0; line < document.getLineCount(); ++line) {
            std::wstring texts;
            if (const std::vector<corvel::LineMarker>* own = document.getLineMarkers(line))
                for (const corvel::LineMarker& marker : *own)
                    texts += (texts.empty() ? L"" : L",") + marker.text;
            markers.push_back(texts);
        }
        EXPECT_EQ(c.markersAfter, markers) << c.what;
    }
}

TEST_F(DocumentTest, BadOffsetsChangeNothing) {
    insert(0, L"abc");
    insert(-1, L"x");
    insert(4, L"x");
    EXPECT_EQ(L"abc", text());
    EXPECT_THROW(document.getLineHeader(1), zem::InvalidArgumentException);
    EXPECT_THROW(document.getLineHeader(-1), zem::InvalidArgumentException);
    EXPECT_THROW(document.getLineParserState(1), zem::IllegalStateException);
    EXPECT_EQ(nullptr, document.getLineParserState(0));
}

TEST_F(DocumentTest, LineLengthsAndVisualColumns) {
    insert(0, L"\tab\tc\nlast");
    EXPECT_EQ(6, document.getLineLength(0));
    EXPECT_EQ(5, document.getLineTextLength(0));
    EXPECT_EQ(4, document.getLineTextLength(1));
    EXPECT_EQ(4, document.getLineLength(1));
    EXPECT_EQ(0, document.getLineLength(2));
    EXPECT_EQ(0, document.getLineLength(-1));
    const int32_t columns[][2] = {{0, 0}, {-3, 0}, {1, 4}, {3, 6}, {4, 8}, {5, 9}, {6, 10}, {9, 13}};
    for (const auto& c : columns)
        EXPECT_EQ(c[1], document.getVisualColumn(0, c[0])) << "count " << c[0];
}

TEST_F(DocumentTest, ListenersAreCalledInOrderAndRemovalMovesTheLast) {
    RecordingListener a("a "), b("b "), c("c ");
    std::vector<std::string> order;
    document.addListener(&a);
    document.addListener(&b);
    document.addListener(&b);
    document.addListener(&c);
    document.removeListener(&a);
    document.setName(L"n");
    document.setName(L"n");
    EXPECT_TRUE(a.calls.empty());
    EXPECT_EQ((std::vector<std::string>{"b name n"}), b.calls);
    EXPECT_EQ((std::vector<std::string>{"c name n"}), c.calls);
}

struct UnjournalledEditCase {
    const char* what;
    bool noUndo;
    std::function<void(corvel::Document&)> body;
};

// A write bracket on a document that has no undo journal, as the record of its notices.
::testing::AssertionResult modifiesWithoutAJournal(const UnjournalledEditCase& c) {
    corvel::Document document(nullptr);
    const std::wstring start = L"ab\ncd";
    document.insertText(0, static_cast<int32_t>(start.size()), start.data(), 0);
    RecordingListener listener;
    document.addListener(&listener);
    document.lockEdit();
    document.beginEdit(nullptr, c.noUndo);
    c.body(document);
    document.endEdit();
    document.unlockEdit();
    const bool notified = std::find(listener.calls.begin(), listener.calls.end(), "state 1") != listener.calls.end();
    if (document.getPublishedState().modified && notified)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.what << ": modified " << document.getPublishedState().modified
                                         << ", state notice " << notified;
}

// Caught: without an undo journal an edit left the document unmodified and sent no state notice.
TEST(DocumentModifiedTest, EveryEditWithoutAJournalModifies) {
    const UnjournalledEditCase cases[] = {
        {"insertion", false, [](corvel::Document& d) { d.insertText(1, 1, L"x", 0); }},
        {"removal", false, [](corvel::Document& d) { d.removeText(2, 1, 0); }},
        {"line break", false, [](corvel::Document& d) { d.insertText(0, 1, L"\n", 0); }},
        {"bracket without undo", true, [](corvel::Document& d) { d.insertText(0, 1, L"y", 0); }},
    };
    for (const UnjournalledEditCase& c : cases)
        EXPECT_TRUE(modifiesWithoutAJournal(c));
}

TEST_F(DocumentTest, StateIsPublishedWithItsMaskOnlyWhenItDiffers) {
    RecordingListener listener;
    document.addListener(&listener);
    {
        corvel::DocumentState& state = document.lockState();
        state.loadConfidence = 1.0f; // detection results take no part
        state.detectedCodePage = 1200;
        document.unlockState();
    }
    EXPECT_TRUE(listener.calls.empty());
    corvel::DocumentState& state = document.lockState();
    state.modified = true;
    state.path.assign(L"c:\\x.txt");
    state.lineEnding = corvel::LINE_ENDING_LF;
    state.formatDetected = true;
    document.unlockState();
    EXPECT_EQ((std::vector<std::string>{"state 113"}), listener.calls);
    EXPECT_EQ(1, document.getPublishedState().lineEnding);

    // Off the main thread the same change goes to the asynchronous slot.
    zem::Thread thread;
    thread.start(
        [](void* data) {
            corvel::Document* d = static_cast<corvel::Document*>(data);
            d->lockState().untitled = false;
            d->unlockState();
        },
        &document);
    thread.join();
    EXPECT_EQ("async 2", listener.calls.back());
}

TEST_F(DocumentTest, MarkersAreFoundWithAndWithoutWrap) {
    insert(0, L"0\n1\n2\n3\n4");
    RecordingListener listener;
    document.addListener(&listener);
    document.addLineMarker(1, L"a", 1, 10);
    document.addLineMarker(1, L"b", 2, 11);
    document.addLineMarker(9, L"out", 0, 10);
    EXPECT_EQ(1, document.findMarkedLine(0, true, false));
    EXPECT_EQ(-1, document.findMarkedLine(1, true, false));
    EXPECT_EQ(1, document.findMarkedLine(3, true, true));
    EXPECT_EQ(1, document.findMarkedLine(3, false, false));
    EXPECT_EQ(1, document.findMarkedLine(0, false, true));
    document.removeLineMarkers(1, 10);
    document.removeLineMarkers(1, 10);
    EXPECT_EQ(1, document.findMarkedLine(4, false, false));
    document.removeAllLineMarkers(11);
    EXPECT_EQ(-1, document.findMarkedLine(0, true, true));
    EXPECT_EQ((std::vector<std::string>{"markers 1 1", "markers 1 1", "markers 1 1", "markers 1 1"}), listener.calls);
}

TEST_F(DocumentTest, ForEachLineStopsWhenTold) {
    insert(0, L"a\nbb\nccc");
    struct Walk {
        std::vector<std::wstring> lines;
        size_t stopAfter;
    } walk{{}, 10};
    auto visit = [](void* context, const wchar_t* text, int32_t length) {
        Walk* w = static_cast<Walk*>(context);
        w->lines.emplace_back(text, length);
        return w->lines.size() < w->stopAfter;
    };
    EXPECT_EQ(4, document.forEachLine(visit, &walk));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"bb", L"ccc", L""}), walk.lines);
    walk = Walk{{}, 2};
    EXPECT_EQ(1, document.forEachLine(visit, &walk));
}

TEST_F(DocumentTest, ScopeAtAnOffsetFollowsTheLinesRuns) {
    insert(0, L"abcdef\nxyz");
    document.setGrammar(reinterpret_cast<const corvel::ParserRule*>(&document), 5, L"source.test", false);
    corvel::DocumentScopeStore& store = document.getScopeStore();
    ASSERT_EQ(1u, store.size());
    EXPECT_EQ(L"source.test", store.getScope(0)->getName());
    corvel::DocumentScope* inner = store.intern(9, 0, L"string");
    // A block with runs at columns 0 (root) and 3 (inner), and a 2-unit end state.
    struct Block {
        corvel::ParserBlockHeader header;
        corvel::ScopeRun runs[2];
        uint16_t state[2];
    };
    Block* block = reinterpret_cast<Block*>(corvel::allocateParserBlock(sizeof(Block)));
    *block = Block{{sizeof(Block), 16, 24, 4}, {{0, 0}, {3, inner->getIndex()}}, {0x11, 0x22}};
    document.getLineHeader(0)->parserBlock = reinterpret_cast<uint8_t*>(block);
    EXPECT_EQ(store.getScope(0), document.getScopeAt(2));
    EXPECT_EQ(inner, document.getScopeAt(3));
    EXPECT_EQ(inner, document.getScopeAt(6));
    EXPECT_EQ(store.getScope(0), document.getScopeAt(8)); // line 1 has no block
    EXPECT_EQ(store.getScope(0), document.getScopeAt(99));
    std::unique_ptr<corvel::LineParserState> state = document.getLineParserState(0);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(2, state->length);
    EXPECT_EQ(0x22, state->units[1]);
    std::unique_ptr<corvel::LineScopeCursor> cursor = document.getLineScopes(0);
    EXPECT_EQ(2, cursor->count);
    EXPECT_EQ(store.getScope(0), cursor->scope);
    EXPECT_EQ(0, document.getLineScopes(1)->count);

    // A new grammar drops every stored result and roots the store again.
    document.setGrammar(nullptr, false);
    EXPECT_EQ(nullptr, document.getLineHeader(0)->parserBlock);
    EXPECT_EQ(1u, store.size());
    EXPECT_EQ(L"", store.getScope(0)->getName());
}

TEST_F(DocumentTest, LoadedTextBuildsTheIndexWithOnlyTheLastLineEdited) {
    insert(0, L"old text");
    document.resetForLoad();
    EXPECT_EQ(0, document.getLength());
    auto text = std::make_unique<corvel::GapBuffer>();
    text->append(L"ab\ncd\n", 6);
    corvel::IntList ends;
    for (int32_t end : {3, 6, 6})
        ends.append(end);
    document.installLoadedText(std::move(text), ends);
    EXPECT_EQ(0, ends.size());
    EXPECT_EQ((std::vector<int32_t>{3, 6, 6}), lineEnds());
    // Dirty, and only the last one edited.
    EXPECT_EQ(0, document.getLineHeader(0)->flags);
    EXPECT_EQ(0, document.getLineHeader(1)->flags);
    EXPECT_EQ(corvel::LINE_EDITED, document.getLineHeader(2)->flags);
}

TEST_F(DocumentTest, EditLockIsRecursiveOnTheMainThreadAndExcludesOthers) {
    document.lockEdit();
    document.lockEdit();
    document.unlockEdit();
    struct Probe {
        corvel::Document* document;
        bool took;
    } probe{&document, true};
    zem::Thread thread;
    thread.start(
        [](void* data) {
            Probe* p = static_cast<Probe*>(data);
            p->took = p->document->tryLockEdit(5);
            if (p->took)
                p->document->unlockEdit();
        },
        &probe);
    thread.join();
    EXPECT_FALSE(probe.took);
    document.unlockEdit();
    probe.took = false;
    zem::Thread second;
    second.start(
        [](void* data) {
            Probe* p = static_cast<Probe*>(data);
            p->took = p->document->tryLockEdit(1000);
            if (p->took)
                p->document->unlockEdit();
        },
        &probe);
    second.join();
    EXPECT_TRUE(probe.took);
}

TEST(DocumentConstructionTest, OffTheMainThreadIsRefused) {
    struct Result {
        bool refused = false;
    } result;
    zem::Thread thread;
    thread.start(
        [](void* data) {
            try {
                corvel::Document document(nullptr);
            } catch (const zem::IllegalStateException&) {
                static_cast<Result*>(data)->refused = true;
            }
        },
        &result);
    thread.join();
    EXPECT_TRUE(result.refused);
}

} // namespace

namespace {

// A parser block made of runs {column, scope} and an end state, read back as "column:scope
// ... | state".
uint8_t* makeBlock(const std::vector<corvel::ScopeRun>& runs, const std::vector<uint16_t>& endState) {
    const uint32_t runsOffset = sizeof(corvel::ParserBlockHeader);
    const uint32_t endOffset = runsOffset + static_cast<uint32_t>(runs.size() * sizeof(corvel::ScopeRun));
    const uint32_t size = endOffset + static_cast<uint32_t>(endState.size() * 2);
    uint8_t* block = corvel::allocateParserBlock(size);
    corvel::ParserBlockHeader header{size, runsOffset, endOffset, static_cast<uint32_t>(endState.size() * 2)};
    std::memcpy(block, &header, sizeof(header));
    std::memcpy(block + runsOffset, runs.data(), runs.size() * sizeof(corvel::ScopeRun));
    std::memcpy(block + endOffset, endState.data(), endState.size() * 2);
    return block;
}

std::string describeBlock(const uint8_t* block) {
    const auto* header = reinterpret_cast<const corvel::ParserBlockHeader*>(block);
    const auto* runs = reinterpret_cast<const corvel::ScopeRun*>(block + header->runsOffset);
    std::string out;
    for (const auto* run = runs; run < reinterpret_cast<const corvel::ScopeRun*>(block + header->endStateOffset); ++run)
        out += std::to_string(run->column) + ":" + std::to_string(run->scope) + " ";
    out += "|";
    const auto* state = reinterpret_cast<const uint16_t*>(block + header->endStateOffset);
    for (uint32_t i = 0; i < header->endStateSize / 2; ++i)
        out += " " + std::to_string(state[i]);
    return out;
}

::testing::AssertionResult movesRunsTo(const std::vector<corvel::ScopeRun>& runs, int32_t column, int32_t count,
                                       const std::string& expected) {
    uint8_t* block = makeBlock(runs, {11, 22, 33, 44});
    corvel::moveParserRuns(block, column, count);
    const std::string actual = describeBlock(block);
    corvel::freeParserBlock(block);
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (count > 0 ? "inserting " : "removing ") << std::abs(count) << " at "
                                         << column << " gave \"" << actual << "\", expected \"" << expected << "\"";
}

// Until a line is parsed again, its text after an edit keeps its own scopes: the runs move
// with it, those a removal brings to one column leave the last, and the end state (which the
// next line's parse starts from) stays as it was.
TEST(ParserRunsTest, AnEditInsideALineMovesTheRunsAfterIt) {
    const std::vector<corvel::ScopeRun> runs = {{0, 1}, {3, 2}, {6, 3}, {9, 1}};
    struct Case {
        int32_t column;
        int32_t count; // inserted (> 0) or removed (< 0)
        const char* expected;
    };
    const Case cases[] = {
        {4, 2, "0:1 3:2 8:3 11:1 | 11 22 33 44"},  // inside a run
        {3, 2, "0:1 3:2 8:3 11:1 | 11 22 33 44"},  // at a run's column: typed text takes its scope
        {0, 1, "0:1 4:2 7:3 10:1 | 11 22 33 44"},  // at the line's start
        {9, 5, "0:1 3:2 6:3 9:1 | 11 22 33 44"},   // at the last run: nothing after it moves
        {12, 5, "0:1 3:2 6:3 9:1 | 11 22 33 44"},  // past every run
        {4, -2, "0:1 3:2 4:3 7:1 | 11 22 33 44"},  // a run's start removed with the text before it
        {3, -3, "0:1 3:3 6:1 | 11 22 33 44"},      // a run removed whole
        {2, -6, "0:1 2:3 3:1 | 11 22 33 44"},      // two runs' starts brought to one column
        {6, -3, "0:1 3:2 6:1 | 11 22 33 44"},      // the run after the removal takes its place
        {3, -6, "0:1 | 11 22 33 44"},              // what is left repeats the scope before it
        {7, -1, "0:1 3:2 6:3 8:1 | 11 22 33 44"},  // one unit inside a run
        {10, -2, "0:1 3:2 6:3 9:1 | 11 22 33 44"}, // past the last run's start
    };
    for (const Case& c : cases)
        EXPECT_TRUE(movesRunsTo(runs, c.column, c.count, c.expected));
    // A run moved to the last column a run can hold is dropped, as the parser records none there.
    EXPECT_TRUE(movesRunsTo({{0, 1}, {65530, 2}, {65534, 3}}, 100, 4, "0:1 65534:2 | 11 22 33 44"));
    EXPECT_TRUE(movesRunsTo({{0, 1}, {65530, 2}}, 100, 5, "0:1 | 11 22 33 44"));
}

// The runs as moving them walked them before the runs at or before the edit were left
// alone: every run, from the line's start.
std::vector<corvel::ScopeRun> movedFromTheStart(const std::vector<corvel::ScopeRun>& runs, int32_t column,
                                                int32_t count) {
    const int32_t removedEnd = count < 0 ? column - count : column;
    std::vector<corvel::ScopeRun> out;
    for (const corvel::ScopeRun& original : runs) {
        int32_t moved = original.column;
        if (count > 0 && moved > column)
            moved += count;
        else if (count < 0 && moved > column)
            moved = moved < removedEnd ? column : moved + count;
        if (moved >= 0xFFFF)
            break;
        const corvel::ScopeRun run{static_cast<uint16_t>(moved), original.scope};
        if (!out.empty() && out.back().column == run.column)
            out.pop_back();
        if (!out.empty() && out.back().scope == run.scope)
            continue;
        out.push_back(run);
    }
    return out;
}

// The scope each column up to `columns` reads: that of the last run at or before it.
std::vector<uint16_t> scopesRead(const std::vector<corvel::ScopeRun>& runs, int32_t columns) {
    std::vector<uint16_t> scopes(static_cast<size_t>(columns), 0);
    for (const corvel::ScopeRun& run : runs)
        std::fill(scopes.begin() + std::min(columns, static_cast<int32_t>(run.column)), scopes.end(), run.scope);
    return scopes;
}

std::vector<corvel::ScopeRun> runsOf(const uint8_t* block) {
    const auto* header = reinterpret_cast<const corvel::ParserBlockHeader*>(block);
    const auto* runs = reinterpret_cast<const corvel::ScopeRun*>(block + header->runsOffset);
    return {runs, runs + (header->endStateOffset - header->runsOffset) / sizeof(corvel::ScopeRun)};
}

// Moving skips the runs before the edit. Over generated runs and edits it gives what walking
// every run gives: the same runs where the parser's rules hold (columns rising, no run
// repeating the scope before it), and where they do not (runs at one column, a scope
// repeated), the same scope at every column.
TEST(ParserRunsTest, MovingAgreesWithWalkingEveryRun) {
    std::mt19937 random(1047);
    auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    for (int round = 0; round < 3000; ++round) {
        const bool kept = round % 2 == 0;  // as the parser keeps them
        const bool reach = round % 5 == 0; // reaching the last column a run can hold
        std::vector<corvel::ScopeRun> runs;
        int32_t column = pick(3);
        for (int n = pick(12); n > 0; --n) {
            const auto scope = static_cast<uint16_t>(pick(4));
            if (kept && !runs.empty() && runs.back().scope == scope)
                continue;
            runs.push_back({static_cast<uint16_t>(column), scope});
            column += (kept ? 1 : 0) + pick(reach ? 20000 : 6);
            if (column >= 0xFFFF)
                break;
        }
        const int32_t at = pick(column + 3);
        const int32_t count = pick(2) ? 1 + pick(reach ? 30000 : 8) : -(1 + pick(12));
        const std::vector<corvel::ScopeRun> expected = movedFromTheStart(runs, at, count);
        uint8_t* block = makeBlock(runs, {7, 8});
        corvel::moveParserRuns(block, at, count);
        const std::vector<corvel::ScopeRun> moved = runsOf(block);
        const std::string state = describeBlock(block).substr(describeBlock(block).find('|'));
        corvel::freeParserBlock(block);
        std::string described;
        for (const corvel::ScopeRun& run : runs)
            described += std::to_string(run.column) + ":" + std::to_string(run.scope) + " ";
        const std::string edit = "round " + std::to_string(round) + ", " + (count > 0 ? "inserting " : "removing ") +
                                 std::to_string(std::abs(count)) + " at " + std::to_string(at) + " in " + described;
        ASSERT_EQ("| 7 8", state) << edit;
        const int32_t columns = std::min(0xFFFF, column + std::max(0, count) + 4);
        ASSERT_EQ(scopesRead(expected, columns), scopesRead(moved, columns)) << edit;
        if (kept) {
            ASSERT_EQ(expected.size(), moved.size()) << edit;
            for (size_t i = 0; i < moved.size(); ++i) {
                ASSERT_EQ(expected[i].column, moved[i].column) << edit << " run " << i;
                ASSERT_EQ(expected[i].scope, moved[i].scope) << edit << " run " << i;
            }
        }
    }
}

std::string describeRuns(const std::vector<corvel::ScopeRun>& runs) {
    std::string described;
    for (const corvel::ScopeRun& run : runs)
        described += std::to_string(run.column) + ":" + std::to_string(run.scope) + " ";
    return described;
}

std::string spanText(const corvel::ColumnSpan& span) {
    if (span.empty())
        return "none";
    return std::to_string(span.first) + ".." + (span.end == INT32_MAX ? std::string("end") : std::to_string(span.end));
}

// A parse's report tells the columns whose scope it changed; an editor paints again only when
// they are in view. Over a table of cases and over generated runs (as the parser keeps them,
// one list often the other moved by an edit), the span must run from the first column read in
// another scope to the last (on to the line's end when the scopes differ past every run).
TEST(ParserRunsTest, TheChangedColumnsAreTheFirstToTheLastReadInAnotherScope) {
    struct Case {
        std::vector<corvel::ScopeRun> before;
        std::vector<corvel::ScopeRun> after;
        const char* expected;
    };
    const Case cases[] = {
        {{{0, 1}, {5, 2}}, {{0, 1}, {5, 2}}, "none"},
        {{}, {}, "none"},
        {{}, {{0, 0}}, "none"},                               // scope 0 as a line without runs reads
        {{}, {{0, 1}, {4, 0}}, "0..4"},                       // a first parse
        {{{0, 1}, {9, 0}}, {{0, 1}, {8, 0}}, "8..9"},         // the run where the parse stops, moved back
        {{{0, 1}, {3, 2}}, {{0, 1}, {3, 3}}, "3..end"},       // the last run's scope
        {{{0, 1}, {3, 2}, {7, 1}}, {{0, 1}, {7, 1}}, "3..7"}, // a run gone
        {{{0, 1}, {3, 2}, {7, 1}}, {{0, 1}, {2, 2}, {8, 1}}, "2..8"},
        {{{2, 1}}, {{0, 0}, {2, 1}}, "none"},
        {{{0, 1}}, {{0, 2}}, "0..end"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected,
                  spanText(corvel::changedColumns(c.before.data(), c.before.size(), c.after.data(), c.after.size())))
            << "after " << describeRuns(c.before) << "came " << describeRuns(c.after);
    }
    std::mt19937 random(1051);
    auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    auto generate = [&](int32_t reach) {
        std::vector<corvel::ScopeRun> runs;
        int32_t column = pick(2);
        for (int n = pick(10); n > 0 && column < reach; --n) {
            const auto scope = static_cast<uint16_t>(pick(4));
            if (runs.empty() || runs.back().scope != scope)
                runs.push_back({static_cast<uint16_t>(column), scope});
            column += 1 + pick(8);
        }
        return runs;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::vector<corvel::ScopeRun> before = generate(60);
        std::vector<corvel::ScopeRun> after = round % 3 == 0 ? generate(60) : before;
        if (round % 3 != 0) {
            // Moved by an edit, and now and then a run changed or added.
            after = movedFromTheStart(before, pick(50), pick(2) ? 1 + pick(5) : -(1 + pick(5)));
            if (!after.empty() && pick(2))
                after[pick(static_cast<int32_t>(after.size()))].scope = static_cast<uint16_t>(pick(4));
            if (pick(2))
                after.push_back({static_cast<uint16_t>(70 + pick(5)), static_cast<uint16_t>(pick(4))});
        }
        const int32_t columns = 80; // past every run of either
        const std::vector<uint16_t> was = scopesRead(before, columns);
        const std::vector<uint16_t> is = scopesRead(after, columns);
        corvel::ColumnSpan expected = corvel::ColumnSpan::none();
        for (int32_t column = 0; column < columns; ++column) {
            if (was[column] == is[column])
                continue;
            if (expected.empty())
                expected.first = column;
            expected.end = column == columns - 1 ? INT32_MAX : column + 1;
        }
        const corvel::ColumnSpan span =
            corvel::changedColumns(before.data(), before.size(), after.data(), after.size());
        ASSERT_EQ(spanText(expected), spanText(span))
            << "round " << round << ": after " << describeRuns(before) << "came " << describeRuns(after);
    }
}

TEST_F(DocumentTest, AnEditInsideALineMovesThatLinesRunsAlone) {
    insert(0, L"abcdefghij\nklmnopqrst");
    document.getLineHeader(0)->parserBlock = makeBlock({{0, 1}, {4, 2}}, {5});
    document.getLineHeader(1)->parserBlock = makeBlock({{0, 3}, {4, 4}}, {6});
    insert(document.getLineStart(1) + 2, L"xy");
    EXPECT_EQ("0:1 4:2 | 5", describeBlock(document.getLineHeader(0)->parserBlock));
    EXPECT_EQ("0:3 6:4 | 6", describeBlock(document.getLineHeader(1)->parserBlock));
    document.removeText(3, document.getLineStart(1) + 1, 0);
    EXPECT_EQ("0:3 3:4 | 6", describeBlock(document.getLineHeader(1)->parserBlock));
    document.removeText(1, 0, 0);
    EXPECT_EQ("0:1 3:2 | 5", describeBlock(document.getLineHeader(0)->parserBlock));
    // An edit of several lines leaves the runs to the parse.
    insert(1, L"\nz");
    EXPECT_EQ("0:1 3:2 | 5", describeBlock(document.getLineHeader(0)->parserBlock));
}

} // namespace
