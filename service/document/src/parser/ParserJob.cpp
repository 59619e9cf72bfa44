/*
 * Holds what a parse job must remember between steps: the range still to walk, the lines looked at
 * but not yet reported, and the columns that changed. widen merges a request into the range,
 * noteProgress and noteStored record the walk, and takeReportTurn decides when a report is due.
 * After a granted turn, takeReportedLines and then takeStoredChange empty the record, the second
 * needing the lines the first gave.
 */
#include "corvel/document/ParserJob.h"

#include "corvel/document/ParserClient.h"

#include <algorithm>

namespace corvel {

ParserJob::ParserJob(ParserClient* client, Document* document) : BgJob(client), m_document(document) {}

void ParserJob::widen(int32_t first, int32_t last) {
    if (currentLine < 0 || rangeEnd < 0) {
        currentLine = first;
        rangeEnd = last;
    } else {
        currentLine = std::min(currentLine, first);
        rangeEnd = std::max(rangeEnd, last);
    }
    // A report overlaps the one before by its first line, so lines past that one, or a line
    // looked at with no report since, were stored and not told: without them the editor
    // would never paint them again. The walk from the new range need not pass them.
    if (firstUnreported >= 0 &&
        (lastLookedAt > firstUnreported || (lastLookedAt == firstUnreported && !lastReported))) {
        carriedFirst = carriedFirst < 0 ? firstUnreported : std::min(carriedFirst, firstUnreported);
        carriedLast = std::max(carriedLast, lastLookedAt);
    }
    firstUnreported = -1;
    lastLookedAt = -1;
    reportInterval = FIRST_REPORT_GAP;
    // Has no effect on timing: firstUnreported is -1 here, so the next noteProgress sets the real
    // time.
    nextReportTime = 0;
    idle = false;
    complete = false;
}

void ParserJob::noteProgress(int32_t line, uint32_t tick) {
    if (firstUnreported == -1) {
        firstUnreported = line;
        nextReportTime = tick + FIRST_REPORT_GAP;
        reportInterval = FIRST_REPORT_GAP;
    } else if (line < firstUnreported) {
        firstUnreported = line;
    }
    lastLookedAt = line;
    lastReported = false;
}

void ParserJob::takeReportedLines(int32_t& first, int32_t& last) {
    first = firstUnreported;
    last = lastLookedAt;
    if (carriedFirst >= 0) {
        first = first < 0 ? carriedFirst : std::min(first, carriedFirst);
        last = std::max(last, carriedLast);
    }
    carriedFirst = -1;
    carriedLast = -1;
    firstUnreported = lastLookedAt;
    lastReported = true;
}

bool ParserJob::takeReportTurn(bool finished, uint32_t tick) {
    // Ticks wrap: compare by difference.
    if (!finished && static_cast<int32_t>(tick - nextReportTime) <= 0)
        return false;
    // The old interval is used before it doubles, so with a first gap of G the waits run G, G, 2G,
    // 4G, up to the cap.
    nextReportTime = tick + reportInterval;
    uint32_t doubled = reportInterval * 2;
    reportInterval = doubled > LONGEST_REPORT_GAP + 1 ? LONGEST_REPORT_GAP : doubled;
    return true;
}

void ParserJob::noteStored(int32_t line, const ColumnSpan& changed) {
    if (storedLine == STORED_ANYWHERE || changed.empty())
        return;
    if (storedLine == NOTHING_STORED) {
        storedLine = line;
        storedChange = changed;
    } else if (storedLine == line) {
        storedChange.add(changed);
    } else {
        // One span cannot describe two lines, so a change on a second line gives up on columns
        // until takeStoredChange starts afresh.
        storedLine = STORED_ANYWHERE;
    }
}

ColumnSpan ParserJob::takeStoredChange(int32_t first, int32_t last) {
    const int32_t line = storedLine;
    const ColumnSpan changed = storedChange;
    storedLine = NOTHING_STORED;
    storedChange = ColumnSpan::none();
    if (line == NOTHING_STORED)
        return ColumnSpan::none();
    // The columns are passed on just when the report is that single line; a wider report, or
    // STORED_ANYWHERE, gets a default span.
    return first == last && line == first ? changed : ColumnSpan();
}

void ParserJob::reset() {
    endPatterns.clear();
    currentLine = 0;
    rangeEnd = 0;
    complete = false;
    m_closing.store(false);
    name.clear();
    firstUnreported = -1;
    lastLookedAt = -1;
    lastReported = false;
    carriedFirst = -1;
    carriedLast = -1;
    reportInterval = FIRST_REPORT_GAP;
    nextReportTime = 0;
    storedLine = STORED_ANYWHERE;
}

} // namespace corvel
