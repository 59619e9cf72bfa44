// Runs every document's ParserJob on the "parser" scheduler: one line per step under a
// bounded try of the document's edit lock, reporting the parsed line ranges to the main
// thread, where the document tells its listeners. Each worker has its own LineParser.
#pragma once
#include "corvel/config/BgClient.h"
#include "corvel/document/LineHeader.h"
#include "zem/base/Allocator.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace corvel {

class BgScheduler;
class Document;
class DocumentManager;
class LineParser;
class ParserJob;

class ParserClient : public BgClient {
public:
    // How long a step waits for the document's edit lock before giving up its turn.
    static constexpr int LOCK_WAIT_MS = 5;
    // A step parses lines until one of these is reached (or the job ends): taking the
    // document's lock and answering the scheduler cost more than a line, and a step holds
    // the lock that an editing main thread waits for.
    static constexpr int STEP_LINES = 256;
    static constexpr int STEP_MICROSECONDS = 500;
    // The longest edited line parsed on the main thread as its edit ends; a longer one is
    // left to the workers, where its parse keeps no keystroke waiting.
    static constexpr int32_t EDITED_LINE_UNITS = 2000;
    // Of a longer line, the part up to this many units past the edit is parsed as its edit
    // ends and stored with the rest of the line's runs as they were moved, when it ends
    // within the line's first EDITED_LINE_UNITS: the paint that follows shows the styles the
    // edit gave the text about it. The workers parse the whole line after it.
    static constexpr int32_t EDIT_FIRST_UNITS = 256;

    // A range of lines, handed between threads in pooled records. A request waiting for its
    // worker is also on its job's list (next), under the scheduler's lock, so that lines
    // that come or go above it move it.
    struct LineRange {
        int32_t first;
        int32_t last;
        // A report's: what its stores changed (ParserJob::takeStoredChange).
        ColumnSpan changed;
        LineRange* next;
    };

    ParserClient(BgScheduler* scheduler, DocumentManager* manager = nullptr);
    ~ParserClient() override;

    BgScheduler* getScheduler() const { return m_scheduler; }

    // A job for the document, attached to the scheduler and held by the document.
    ParserJob* createJob(Document* document);
    // Asks for lines first..last to be looked at again (the job widens its range);
    // nothing for a job that is closing or not on this scheduler.
    void requestLines(Document* document, int32_t first, int32_t last);
    // Called holding the document's edit lock as an edit adds lines after line (added > 0)
    // or joins the next -added lines to it: the lines still to be looked at (requests not
    // yet taken, the job's range) move with their text, and a range ending on the line
    // takes in the lines it splits into.
    void shiftLines(Document* document, int32_t line, int32_t added);
    // Called by the main thread, holding the document's edit lock, as an edit of lines
    // first..last ends. An edit inside one line of a document whose job has nothing pending
    // (the common keystroke) is parsed here and now, and reported parsed: the paint that
    // follows shows the line's new styles without waiting for a worker to wake, take the
    // lock and post its report; of a longer line, the part about the edit when it lies near
    // the line's start, the rest left to the job. An edit past the parse limit of a long line
    // keeps the line's parse as it is. True when nothing is left for the job, the line below
    // starting as it did, or the document has no grammar; otherwise the caller requests
    // the lines.
    bool parseEditedLines(Document* document, int32_t first, int32_t last);
    // Off, every edit goes to the workers: the path the edited-line parse is checked against.
    void setEditedLineParse(bool on) { m_editedLineParse = on; }
    // The longest line parsed whole as its edit ends (and the furthest a part of a longer one
    // reaches), and the units of a longer one parsed past its edit (EDITED_LINE_UNITS and
    // EDIT_FIRST_UNITS; tests take fewer, 0: none).
    void setEditedLineUnits(int32_t whole, int32_t firstUnits) {
        m_editedLineUnits = whole;
        m_editFirstUnits = firstUnits;
    }
    // The units of a line that are parsed (LineParser::MAX_LINE_UNITS; tests take fewer),
    // set before the workers start.
    void setLineUnits(int32_t units) { m_lineUnits = units; }
    // A worker parses a line longer than this many units from a copy, without the
    // document's lock, which an editing main thread would wait for meanwhile (EDITED_LINE_
    // UNITS; tests take fewer, and INT32_MAX parses every line holding the lock). Set
    // before the workers start.
    void setCopiedLineUnits(int32_t units) { m_copiedLineUnits = units; }
    // For tests: called on the worker after it parsed a copy, before it takes the lock again.
    void setCopyParsedHook(std::function<void()> hook) { m_copyParsedHook = std::move(hook); }
    // Gives up a job taken from its document: it stops and leaves the scheduler, and is
    // deleted now, or by the scheduler when its last message on the way arrives.
    void releaseJob(std::unique_ptr<ParserJob> job);
    // Priority 2 for a document shown in an editor, 3 for the others.
    void setJobActive(ParserJob* job, bool active);

    void* createWorkerContext(BgWorker* worker) override;
    void destroyWorkerContext(BgWorker* worker, void* context) override;
    void processJob(BgWorker* worker, BgJob* job) override;
    void onJobQueued(BgWorker* worker, BgJob* job) override;
    void onJobMessage(BgScheduler* scheduler, BgJob* job, void* data) override;
    void onJobMessageDropped(BgScheduler* scheduler, BgJob* job, void* data) override;
    void onJobData(BgScheduler* scheduler, BgJob* job, void* data) override;
    void onJobDataDiscarded(BgScheduler* scheduler, BgJob* job, void* data) override;

    // For tests: range records taken and not yet returned, and steps that found the edit
    // lock taken.
    int32_t outstandingRecords() const { return m_outstanding.load(); }
    int32_t lockMisses() const { return m_lockMisses.load(); }
    // For tests: the parts of edited lines stored before the whole line.
    int32_t editedPartsStored() const { return m_editedParts; }

private:
    // Whether the edit just ended left the line's stored parse as a parse of its new text
    // would make it; the line is then marked parsed.
    bool keepsParse(Document* document, int32_t line) const;
    // The part of a longer line up to a little past the edit that just ended, parsed by the
    // main thread's parser (bound) from a copy and stored, when it ends within the units a
    // line parsed whole may have; true when that took in the whole line.
    bool parseEditedPart(Document* document, int32_t line);
    // The steps processJob takes holding the document's lock; the lines to report, if any.
    LineRange* parseStep(ParserJob* job, BgWorker* worker);
    enum class Step { MORE, FINISHED, LOCK_LOST };
    // One line: FINISHED when the job has nothing more to look at, LOCK_LOST when a line
    // was parsed from a copy and the lock could not be had again.
    Step step(ParserJob* job, LineParser* parser);
    enum class Copied { STORED, DROPPED, LOCK_LOST };
    // The line parsed from a copy, the lock let go meanwhile. The result is stored only if
    // the document did not change meanwhile (DROPPED: the line stays as it was, to be
    // parsed again); LOCK_LOST when the lock could not be had again.
    Copied parseCopied(ParserJob* job, LineParser* parser, int32_t line);
    // The lines to report, taken holding the document's lock (null: not this step's turn);
    // posted once it is let go.
    LineRange* takeReport(ParserJob* job, bool finished, uint32_t tick);
    void post(ParserJob* job, BgWorker* worker, LineRange* report);
    LineRange* takeRecord(int32_t first, int32_t last);
    // Under the scheduler's lock: the request leaves its job's list as it is taken.
    static void unlinkRequest(ParserJob* job, const LineRange* record);
    void giveBack(void* record);

    BgScheduler* m_scheduler;
    DocumentManager* m_manager;
    zem::TAllocator<sizeof(LineRange), 64, 2> m_records;
    std::unique_ptr<LineParser> m_editParser; // the main thread's, made at the first edited line
    bool m_editedLineParse = true;
    int32_t m_editedLineUnits = EDITED_LINE_UNITS;
    int32_t m_editFirstUnits = EDIT_FIRST_UNITS;
    int32_t m_editedParts = 0;
    int32_t m_lineUnits;
    int32_t m_copiedLineUnits = EDITED_LINE_UNITS;
    std::function<void()> m_copyParsedHook;
    std::atomic<int32_t> m_outstanding{0};
    std::atomic<int32_t> m_lockMisses{0};
};

} // namespace corvel
