// The background parse of one document: which lines are still to be looked at, what has
// been reported to the main thread, and the end patterns compiled for this document.
// Created by the ParserClient, run one line per step on the "parser" scheduler.
#pragma once
#include "corvel/config/BgJob.h"
#include "corvel/document/EndPatternCache.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/ParserClient.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace corvel {

class Document;
class ParserClient;

class ParserJob : public BgJob {
public:
    static constexpr uint32_t FIRST_REPORT_GAP = 20;
    static constexpr uint32_t LONGEST_REPORT_GAP = 1000;
    enum : int32_t { PRIORITY_ACTIVE = 2, PRIORITY_INACTIVE = 3 };

    ParserJob(ParserClient* client, Document* document);

    Document* getDocument() const { return m_document; }

    // The fields below change on the worker holding the job, with the document's edit
    // lock held, under the scheduler lock while the job's data items are handed over, or
    // under both as an edit adds or joins lines (ParserClient::shiftLines).
    bool lockHeld = false;   // the job holds the document's edit lock (worker only)
    bool idle = false;       // set when queued without a request
    int32_t currentLine = 0; // the next line to look at
    int32_t rangeEnd = 0;    // the last line looked at even if it is current
    // Every line requested has been looked at. Workers set it holding the document's lock
    // and widen clears it under the scheduler's, so neither lock covers both: atomic.
    std::atomic<bool> complete{false};
    int32_t firstUnreported = -1;
    int32_t lastLookedAt = -1;
    bool lastReported = false; // lastLookedAt was in the last report
    // Lines stored and not yet reported when a request started the reports afresh: the next
    // report covers them too (-1: none).
    int32_t carriedFirst = -1;
    int32_t carriedLast = -1;
    uint32_t nextReportTime = 0; // tick, milliseconds
    uint32_t reportInterval = FIRST_REPORT_GAP;
    // What the lines stored since the last report changed: the columns of one line
    // (storedLine; NOTHING_STORED: none) whose runs give another scope, or anything on any
    // line (STORED_ANYWHERE).
    enum : int32_t { NOTHING_STORED = -1, STORED_ANYWHERE = -2 };
    int32_t storedLine = NOTHING_STORED;
    ColumnSpan storedChange = ColumnSpan::none();
    // The requests handed to the scheduler and not yet taken by a worker (scheduler lock).
    ParserClient::LineRange* waiting = nullptr;
    EndPatternCache endPatterns;
    // Taken out of the queue with lines still to parse when its document lost its editor;
    // queued again when the document shows (main thread only).
    bool parked = false;
    std::wstring name;

    // The document is going away: the job does nothing more.
    void setClosing(bool closing) { m_closing.store(closing); }
    bool isClosing() const { return m_closing.load(); }

    // Widens the range to parse over [first, last], starting the reports afresh; the lines
    // stored and not yet reported are carried into the next report.
    void widen(int32_t first, int32_t last);
    // Notes that the line is being looked at, in a step that started at tick.
    void noteProgress(int32_t line, uint32_t tick);
    // The lines the next report covers, then nothing carried and its last line reported.
    void takeReportedLines(int32_t& first, int32_t& last);
    // Whether the step that started at tick reports (always when finished); when it does,
    // the gap to the next report doubles up to LONGEST_REPORT_GAP.
    bool takeReportTurn(bool finished, uint32_t tick);
    void noteStored(int32_t line, const ColumnSpan& changed);
    // What a report of lines first..last tells changed: the columns of its one line, or the
    // whole of every line; the next report starts afresh.
    ColumnSpan takeStoredChange(int32_t first, int32_t last);
    // Back to the start, for a grammar change: no results, nothing to look at.
    void reset();

private:
    Document* m_document;
    std::atomic<bool> m_closing{false};
};

} // namespace corvel
