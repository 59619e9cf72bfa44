#include "corvel/document/ParserClient.h"

#include "corvel/config/BgScheduler.h"
#include "corvel/config/BgWorker.h"
#include "corvel/document/Document.h"
#include "corvel/document/LineParser.h"
#include "corvel/document/ParserJob.h"
#include "zem/thread/Thread.h"

#include <windows.h>

#include <algorithm>

namespace corvel {

namespace {

// Holds the document's edit lock for the step a worker takes, and lets it go however the
// step ends.
class StepLock {
public:
    explicit StepLock(ParserJob* job) : m_job(job) {}
    ~StepLock() {
        if (m_job->lockHeld) {
            m_job->lockHeld = false;
            m_job->getDocument()->unlockEdit();
        }
    }
    StepLock(const StepLock&) = delete;
    StepLock& operator=(const StepLock&) = delete;

private:
    ParserJob* m_job;
};

} // namespace

ParserClient::ParserClient(BgScheduler* scheduler, DocumentManager* manager)
    : m_scheduler(scheduler), m_manager(manager), m_lineUnits(LineParser::MAX_LINE_UNITS) {}

ParserClient::~ParserClient() = default;

ParserClient::LineRange* ParserClient::takeRecord(int32_t first, int32_t last) {
    LineRange* record = static_cast<LineRange*>(m_records.allocate());
    record->first = first;
    record->last = last;
    record->changed = ColumnSpan();
    record->next = nullptr;
    ++m_outstanding;
    return record;
}

void ParserClient::giveBack(void* record) {
    if (!record)
        return;
    m_records.free(record);
    --m_outstanding;
}

ParserJob* ParserClient::createJob(Document* document) {
    auto job = std::make_unique<ParserJob>(this, document);
    ParserJob* made = job.get();
    m_scheduler->attachJob(made);
    document->setParseJob(std::move(job));
    return made;
}

void ParserClient::requestLines(Document* document, int32_t first, int32_t last) {
    ParserJob* job = document ? document->getParseJob() : nullptr;
    if (!job || job->isClosing())
        return;
    LineRange* record = takeRecord(first, last);
    {
        // The scheduler drops requests for jobs it does not run: the record would be lost.
        // The request joins the job's list with its data item, in one hold of the lock
        // (scheduleJob takes it again).
        zem::CriticalSectionLock guard(m_scheduler->getLock());
        if (job->scheduler() == m_scheduler && job->state() != BgJob::STATE_DEAD) {
            record->next = job->waiting;
            job->waiting = record;
            m_scheduler->scheduleJob(job, record);
            return;
        }
    }
    giveBack(record);
}

namespace {

// Where a line that starts a range goes when lines are added after line or joined to it.
int32_t shiftedStart(int32_t at, int32_t line, int32_t added) {
    if (at <= line)
        return at;
    if (added > 0)
        return at + added;
    return at - std::min(at - line, -added);
}

// Where a line that ends a range goes: one ending on a line that splits ends on its last part.
int32_t shiftedEnd(int32_t at, int32_t line, int32_t added) {
    if (added > 0)
        return at >= line ? at + added : at;
    return shiftedStart(at, line, added);
}

} // namespace

void ParserClient::shiftLines(Document* document, int32_t line, int32_t added) {
    ParserJob* job = document ? document->getParseJob() : nullptr;
    if (!job || added == 0)
        return;
    zem::CriticalSectionLock guard(m_scheduler->getLock());
    if (job->scheduler() != m_scheduler)
        return;
    for (LineRange* request = job->waiting; request; request = request->next) {
        request->first = shiftedStart(request->first, line, added);
        request->last = shiftedEnd(request->last, line, added);
    }
    // Columns stored as changed on a line that moves, or splits, say nothing of the line
    // that takes its number.
    if (job->storedLine >= line)
        job->storedLine = ParserJob::STORED_ANYWHERE;
    // Lines carried to the next report may be carried still when the job is complete: its
    // last step found nothing to look at.
    if (job->carriedFirst >= 0) {
        job->carriedFirst = shiftedStart(job->carriedFirst, line, added);
        job->carriedLast = shiftedEnd(job->carriedLast, line, added);
    }
    // The worker changes the range holding the edit lock, which the caller holds, and the
    // requests widen it under the scheduler's lock. A complete job's range means nothing.
    if (job->complete)
        return;
    job->currentLine = shiftedStart(job->currentLine, line, added);
    job->rangeEnd = shiftedEnd(job->rangeEnd, line, added);
    if (job->firstUnreported >= 0)
        job->firstUnreported = shiftedStart(job->firstUnreported, line, added);
    if (job->lastLookedAt >= 0)
        job->lastLookedAt = shiftedEnd(job->lastLookedAt, line, added);
}

void ParserClient::unlinkRequest(ParserJob* job, const LineRange* record) {
    for (LineRange** link = &job->waiting; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            return;
        }
    }
}

bool ParserClient::parseEditedLines(Document* document, int32_t first, int32_t last) {
    ParserJob* job = document ? document->getParseJob() : nullptr;
    if (!m_editedLineParse || !job || job->isClosing())
        return false;
    // Without a grammar there is nothing to parse; the grammar, when it comes, has every
    // line parsed.
    if (!document->getGrammar())
        return true;
    if (first != last || !zem::is_main_thread())
        return false;
    if (keepsParse(document, first))
        return true;
    // With anything pending (a request not yet taken, a range half parsed, a report on its
    // way) the line above may not hold its true end state yet: the job goes on as asked.
    {
        zem::CriticalSectionLock guard(m_scheduler->getLock());
        if (job->scheduler() != m_scheduler || job->state() != BgJob::STATE_IDLE || job->currentWorker() ||
            job->messageCount() > 0 || !job->complete)
            return false;
    }
    if (first < 0 || first >= document->getLineCount())
        return false;
    if (!m_editParser)
        m_editParser = std::make_unique<LineParser>(m_lineUnits);
    m_editParser->bind(document, &job->endPatterns);
    const bool parsed = document->getLineLength(first) <= m_editedLineUnits ? m_editParser->parseLine(first)
                                                                            : parseEditedPart(document, first);
    const bool holds = parsed && (first + 1 >= document->getLineCount() || m_editParser->isLineCurrent(first + 1));
    ColumnSpan changed;
    if (!m_editParser->takeStoredChange(changed))
        changed = ColumnSpan();
    m_editParser->unbind();
    if (parsed)
        document->notifyLinesParsed(first, first, changed);
    return holds;
}

bool ParserClient::parseEditedPart(Document* document, int32_t line) {
    // The rest of the line is the workers', whose parse keeps no key waiting.
    const Document::LineEdits& edits = document->getLineEdits();
    if (m_editFirstUnits <= 0 || edits.line != line || edits.firstColumn > m_editedLineUnits - m_editFirstUnits ||
        !m_editParser->copyLine(line))
        return false;
    if (!m_editParser->parseCopyUntil(edits.firstColumn + m_editFirstUnits))
        return m_editParser->storeCopy();
    ColumnSpan changed;
    if (!m_editParser->storeCopyAhead(changed))
        return false;
    ++m_editedParts;
    if (!changed.empty())
        document->notifyLinesParsed(line, line, changed);
    return false;
}

bool ParserClient::keepsParse(Document* document, int32_t line) const {
    // A line past the parser's limit is parsed up to it and plain after it, and hands on
    // the state it started with: an edit after the limit that leaves the line past it
    // changes nothing its parse reads (typing into a minified file, most of it).
    const Document::LineEdits& edits = document->getLineEdits();
    if (edits.line != line || !edits.wasParsed || edits.firstColumn < m_lineUnits || edits.shortest <= m_lineUnits)
        return false;
    LineHeader* header = document->getLineHeader(line);
    header->flags |= LINE_PARSED;
    return true;
}

void ParserClient::releaseJob(std::unique_ptr<ParserJob> job) {
    if (!job)
        return;
    job->setClosing(true);
    m_scheduler->disposeJob(std::move(job));
}

void ParserClient::setJobActive(ParserJob* job, bool active) {
    m_scheduler->setJobPriority(job, active ? ParserJob::PRIORITY_ACTIVE : ParserJob::PRIORITY_INACTIVE);
}

void* ParserClient::createWorkerContext(BgWorker*) {
    return new LineParser(m_lineUnits);
}

void ParserClient::destroyWorkerContext(BgWorker*, void* context) {
    std::unique_ptr<LineParser> parser(static_cast<LineParser*>(context)); // the worker's, made above
}

void ParserClient::processJob(BgWorker* worker, BgJob* bgJob) {
    ParserJob* job = static_cast<ParserJob*>(bgJob);
    if (job->isClosing()) {
        job->setDone();
        return;
    }
    Document* document = job->getDocument();
    if (!job->lockHeld) {
        // A worker never keeps an editing main thread waiting long: on a miss the job
        // runs again later.
        if (!document->tryLockEdit(LOCK_WAIT_MS)) {
            ++m_lockMisses;
            return;
        }
        job->lockHeld = true;
    }
    // The report goes once the lock is let go: the main thread takes the lock to tell the
    // document's listeners, and would wait for it while the message is posted.
    LineRange* made = nullptr;
    {
        StepLock lock(job);
        made = parseStep(job, worker);
    }
    post(job, worker, made);
}

ParserClient::LineRange* ParserClient::parseStep(ParserJob* job, BgWorker* worker) {
    Document* document = job->getDocument();
    LineParser* parser = static_cast<LineParser*>(worker->context());
    int32_t lines = document->getLineCount();
    bool lineExists = job->currentLine >= 0 && job->currentLine < lines;
    // Nothing to look at (a request past the end of a document that shrank reports no
    // lines that are not there).
    if (!parser || !lineExists || (job->idle && job->rangeEnd < 0)) {
        job->currentLine = lines;
        job->rangeEnd = 0;
        job->complete = true; // or an edited line would go to the workers from now on
        job->setDone();
        return nullptr;
    }
    parser->bind(document, &job->endPatterns);
    uint32_t tick = worker->stepStart();
    LARGE_INTEGER frequency;
    LARGE_INTEGER started;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    const LONGLONG budget = frequency.QuadPart * STEP_MICROSECONDS / 1000000;
    bool finished = false;
    for (int parsed = 1;; ++parsed) {
        job->noteProgress(job->currentLine, tick);
        const Step result = step(job, parser);
        if (result == Step::LOCK_LOST) {
            // The lines looked at so far are reported by a later step.
            ++m_lockMisses;
            parser->unbind();
            return nullptr;
        }
        finished = result == Step::FINISHED;
        if (finished || parsed >= STEP_LINES)
            break;
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        if (now.QuadPart - started.QuadPart >= budget)
            break;
    }
    LineRange* made = takeReport(job, finished, tick);
    parser->unbind();
    if (finished) {
        job->complete = true;
        job->setDone();
    }
    return made;
}

ParserClient::Copied ParserClient::parseCopied(ParserJob* job, LineParser* parser, int32_t line) {
    Document* document = job->getDocument();
    if (!parser->copyLine(line))
        return Copied::STORED; // nothing to parse from, as parseLine finds it
    const uint32_t changes = document->getTextChanges();
    job->lockHeld = false;
    document->unlockEdit();
    parser->parseCopy();
    if (m_copyParsedHook)
        m_copyParsedHook();
    if (!document->tryLockEdit(LOCK_WAIT_MS))
        return Copied::LOCK_LOST;
    job->lockHeld = true;
    // An edit meanwhile may have changed the line, the line above, or where they are (and
    // moved the job with them).
    if (document->getTextChanges() != changes)
        return Copied::DROPPED;
    parser->storeCopy();
    return Copied::STORED;
}

ParserClient::Step ParserClient::step(ParserJob* job, LineParser* parser) {
    Document* document = job->getDocument();
    int32_t line = job->currentLine;
    if (line < 0 || line >= document->getLineCount())
        return Step::FINISHED;
    if (!parser->isLineCurrent(line)) {
        if (document->getLineLength(line) <= m_copiedLineUnits) {
            parser->parseLine(line);
        } else {
            const Copied copied = parseCopied(job, parser, line);
            if (copied == Copied::LOCK_LOST)
                return Step::LOCK_LOST;
            // The job goes on from where the edits left it.
            if (copied == Copied::DROPPED)
                return Step::MORE;
        }
        ColumnSpan changed;
        if (parser->takeStoredChange(changed))
            job->noteStored(line, changed);
    }
    const int32_t lines = document->getLineCount();
    ++line;
    job->currentLine = line;
    if (line < lines) {
        // Past the requested range, the first line whose start state still holds ends it.
        // The range's last line is looked at even when it is current: a line parsed at once
        // whose end state changed is current, and only a look at it finds the line below stale.
        if (parser->isLineCurrent(line) && line > job->rangeEnd) {
            job->rangeEnd = 0;
            job->currentLine = lines;
            return Step::FINISHED;
        }
        if (job->rangeEnd < line)
            job->rangeEnd = line;
        return Step::MORE;
    }
    job->rangeEnd = 0;
    job->currentLine = lines;
    return Step::FINISHED;
}

ParserClient::LineRange* ParserClient::takeReport(ParserJob* job, bool finished, uint32_t tick) {
    if (!job->takeReportTurn(finished, tick))
        return nullptr;
    int32_t first = 0;
    int32_t last = 0;
    job->takeReportedLines(first, last);
    LineRange* record = takeRecord(first, last);
    record->changed = job->takeStoredChange(first, last);
    return record;
}

void ParserClient::post(ParserJob* job, BgWorker* worker, LineRange* report) {
    if (report && !m_scheduler->postJobMessage(job, worker, report))
        giveBack(report);
}

void ParserClient::onJobQueued(BgWorker*, BgJob* job) {
    static_cast<ParserJob*>(job)->idle = true;
}

void ParserClient::onJobMessage(BgScheduler*, BgJob* bgJob, void* data) {
    ParserJob* job = static_cast<ParserJob*>(bgJob);
    LineRange* range = static_cast<LineRange*>(data);
    Document* document = job->getDocument();
    if (document && !job->isClosing()) {
        document->lockEdit();
        try {
            document->notifyLinesParsed(range->first, range->last, range->changed);
        } catch (...) {
            document->unlockEdit();
            giveBack(range);
            throw;
        }
        document->unlockEdit();
    }
    giveBack(range);
}

void ParserClient::onJobMessageDropped(BgScheduler*, BgJob*, void* data) {
    giveBack(data);
}

void ParserClient::onJobData(BgScheduler*, BgJob* bgJob, void* data) {
    LineRange* range = static_cast<LineRange*>(data);
    ParserJob* job = static_cast<ParserJob*>(bgJob);
    unlinkRequest(job, range);
    job->widen(range->first, range->last);
    giveBack(range);
}

void ParserClient::onJobDataDiscarded(BgScheduler*, BgJob* bgJob, void* data) {
    if (data)
        unlinkRequest(static_cast<ParserJob*>(bgJob), static_cast<LineRange*>(data));
    giveBack(data);
}

} // namespace corvel
