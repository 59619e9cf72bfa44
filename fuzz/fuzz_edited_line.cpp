// An edited line parsed on the main thread as its edit ends against the same edits left to
// the parse workers: the input's bytes choose a grammar, a text and edits inside lines (now
// and then a line break), made to two documents with that grammar and text. One document's
// client parses an edited line at once, the other's hands every edit to its worker. After
// the first parse and after every edit, once both jobs are done, every line of the two must
// have the same scope runs and the same depth of end state.
#include "FuzzHarness.h"

#include "corvel/config/BgScheduler.h"
#include "corvel/document/Document.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/ParserClient.h"
#include "corvel/document/ParserJob.h"
#include "corvel/document/ParserRule.h"
#include "corvel/document/ParserRuleRepository.h"
#include "parsercheck/CaseGenerator.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/thread/Thread.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using corvel::Document;

const DWORD SETTLE_MS = 60000;

// The two sides: clients on schedulers of their own, one worker each.
struct Parsers {
    explicit Parsers(HWND window) {
        messages.init(window);
        for (int side = 0; side < 2; ++side) {
            schedulers[side] = std::make_unique<corvel::BgScheduler>(L"parser");
            clients[side] = std::make_unique<corvel::ParserClient>(schedulers[side].get());
            schedulers[side]->setWorkerCount(1);
        }
        clients[1]->setEditedLineParse(false);
    }
    ~Parsers() {
        for (int side = 0; side < 2; ++side)
            schedulers[side].reset();
        messages.shutdown();
    }
    zem::MessageRegistry messages;
    std::unique_ptr<corvel::ParserClient> clients[2]; // destroyed after their schedulers
    std::unique_ptr<corvel::BgScheduler> schedulers[2];
};

Parsers* g_parsers = nullptr;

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

fuzz::Verdict run(const std::string& input) {
    corvel::ByteChoices choices(input);
    corvel::CaseGenerator generator(choices);
    const corvel::ParserCase made = generator.make();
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
    for (uint32_t edits = 1 + choices.below(16), edit = 0; edit < edits; ++edit) {
        const int32_t line = static_cast<int32_t>(choices.below(static_cast<uint32_t>(quick.getLineCount())));
        const int32_t length = quick.getLineTextLength(line);
        const int32_t column = static_cast<int32_t>(choices.below(static_cast<uint32_t>(length) + 1));
        const int32_t removed =
            choices.percent(30) ? std::min<int32_t>(length - column, static_cast<int32_t>(choices.below(4)) + 1) : 0;
        std::wstring inserted = L"\n";
        if (!choices.percent(10)) {
            inserted = generator.line();
            inserted.erase(std::remove(inserted.begin(), inserted.end(), L'\n'), inserted.end());
        }
        for (Document* document : documents) {
            document->lockEdit();
            document->beginEdit(nullptr, true);
            const int32_t at = document->getLineStart(line) + column;
            if (removed > 0)
                document->removeText(removed, at, 0);
            if (!inserted.empty())
                document->insertText(at, static_cast<int32_t>(inserted.size()), inserted.data(), 0);
            document->endEdit();
            document->unlockEdit();
        }
        settle(jobs);
        compare(documents, "edit " + std::to_string(edit) + " (line " + std::to_string(line) + ", column " +
                               std::to_string(column) + ", " + std::to_string(removed) + " removed, \"" +
                               fuzz::printable(inserted) + "\" inserted)");
    }
    return fuzz::ACCEPTED;
}

} // namespace

int main(int argc, char** argv) {
    zem::recordMainThread();
    HWND window = CreateWindowExW(0, L"STATIC", L"fuzz", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    int result = 0;
    {
        Parsers parsers(window);
        g_parsers = &parsers;
        fuzz::Target target{"fuzz_edited_line", {std::string(1, '\0'), "\x01", "\x02", "\x07", "\x7f", "\xff"}, &run};
        result = fuzz::runFuzzer(argc, argv, target);
        g_parsers = nullptr;
    }
    DestroyWindow(window);
    return result;
}
