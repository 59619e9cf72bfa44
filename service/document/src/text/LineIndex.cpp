/*
 * Maps lines to offsets and to their headers while the text is edited. m_lineEnds holds the offset
 * where each line ends, but entries from m_stepLine on are stored without m_stepDelta, so an edit
 * within a line need not rewrite all that follow. Headers stay in numbered slots: m_used gives the
 * slot of each line, m_free the unused ones, and after a load line n simply has slot n until lines
 * are added or removed. insert and remove first read what they need from the old line ends, then
 * change these, and last the headers.
 */
#include "corvel/document/LineIndex.h"

#include "zem/base/Assert.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace corvel {

namespace {

const int32_t INITIAL_SLOTS = 256;
// Below this the system's 64 KiB allocation granularity would waste address space.
const size_t SYSTEM_THRESHOLD = 256 * 1024;

} // namespace

LineIndex::Slots::Slots(int32_t count) {
    ZEM_ASSERT(count >= 0);
    const size_t bytes = static_cast<size_t>(count) * sizeof(LineHeader);
    m_fromSystem = bytes >= SYSTEM_THRESHOLD;
    if (!m_fromSystem) {
        m_items = new LineHeader[count];
        return;
    }
    // Zeros are a header's fresh state: the pages are not written here.
    m_items = static_cast<LineHeader*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (m_items == nullptr)
        throw std::bad_alloc();
}

LineIndex::Slots::~Slots() {
    release();
}

LineIndex::Slots& LineIndex::Slots::operator=(Slots&& other) noexcept {
    if (this != &other) {
        release();
        m_items = other.m_items;
        m_fromSystem = other.m_fromSystem;
        other.m_items = nullptr;
        other.m_fromSystem = false;
    }
    return *this;
}

void LineIndex::Slots::release() {
    if (m_fromSystem)
        VirtualFree(m_items, 0, MEM_RELEASE);
    else
        delete[] m_items;
    m_items = nullptr;
    m_fromSystem = false;
}

LineIndex::LineIndex() {
    reset();
}

LineIndex::~LineIndex() {
    freeSlots();
}

// The headers keep their freed pointers, so the slot array has to be replaced or destroyed right
// after this.
void LineIndex::freeSlots() {
    // The headers go with their slots: only what they own is freed, and a header that was
    // never written is only read.
    for (int32_t slot = 0; slot < m_slotCount; ++slot) {
        if (m_slots[slot].parserBlock)
            freeParserBlock(m_slots[slot].parserBlock);
    }
    m_markerSets.clear();
    m_freeMarkerSets.clear();
}

void LineIndex::clearSlot(int32_t slot) {
    LineHeader& header = m_slots[slot];
    // A set's number is its position plus one, so the vector keeps the empty place and the number
    // goes on a list for reuse.
    if (header.markerSet != 0) {
        m_markerSets[header.markerSet - 1].reset();
        m_freeMarkerSets.push_back(header.markerSet);
    }
    header.clear();
}

std::vector<LineMarker>* LineIndex::getMarkers(int32_t line, bool create) {
    LineHeader* header = getHeader(line);
    if (header->markerSet == 0) {
        if (!create)
            return nullptr;
        // Made before a number is taken, so a failed allocation leaves the header without markers.
        std::unique_ptr<std::vector<LineMarker>> markers(new std::vector<LineMarker>());
        if (!m_freeMarkerSets.empty()) {
            header->markerSet = m_freeMarkerSets.back();
            m_freeMarkerSets.pop_back();
            m_markerSets[header->markerSet - 1] = std::move(markers);
        } else {
            m_markerSets.push_back(std::move(markers));
            header->markerSet = static_cast<uint32_t>(m_markerSets.size());
        }
    }
    return m_markerSets[header->markerSet - 1].get();
}

const std::vector<LineMarker>* LineIndex::getMarkers(int32_t line) const {
    const LineHeader* header = getHeader(line);
    return header->markerSet == 0 ? nullptr : m_markerSets[header->markerSet - 1].get();
}

void LineIndex::reset() {
    freeSlots();
    m_slots = Slots(INITIAL_SLOTS);
    m_slotCount = INITIAL_SLOTS;
    m_free.reallocate(INITIAL_SLOTS);
    m_free.clear();
    // The first 255 slots are free and the last one serves the single empty line.
    for (int32_t slot = 0; slot < INITIAL_SLOTS - 1; ++slot)
        m_free.append(slot);
    m_used.reallocate(IntList::STEP);
    m_used.clear();
    m_used.append(INITIAL_SLOTS - 1);
    m_usedIsIdentity = false;
    if (m_lineEnds.capacity() != IntList::STEP)
        m_lineEnds.reallocate(IntList::STEP);
    m_lineEnds.clear();
    m_lineEnds.append(0);
    m_stepLine = 1;
    m_stepDelta = 0;
}

void LineIndex::installLoaded(IntList& lineEnds) {
    ZEM_ASSERT(lineEnds.size() > 0);
    freeSlots();
    const int32_t lineCount = lineEnds.size();
    const int32_t slotCount = IntList::roundUp(lineCount);
    // Everything the old index held goes before the new is made, so that both are never
    // held at once.
    m_slots = Slots();
    m_slotCount = 0;
    IntList().swap(m_used);
    IntList().swap(m_free);
    IntList().swap(m_lineEnds);
    m_lineEnds.swap(lineEnds);
    // With the step past the last line, every stored end is the true one.
    m_stepLine = lineCount;
    m_stepDelta = 0;
    // Line n in slot n, every header as the system gives it: dirty and not edited.
    m_slots = Slots(slotCount);
    m_slotCount = slotCount;
    m_usedIsIdentity = true;
    m_slots[lineCount - 1].flags = LINE_EDITED;
    m_free.reallocate(slotCount - lineCount);
    for (int32_t slot = lineCount; slot < slotCount; ++slot)
        m_free.push(slot);
}

int32_t LineIndex::getLineStart(int32_t line) const {
    if (line <= 0)
        return 0;
    if (line >= getLineCount())
        return getTextLength();
    return getLineEnd(line - 1);
}

int32_t LineIndex::getLineOfOffset(int32_t offset) const {
    if (offset < 0)
        return 0;
    const int32_t lastLine = getLineCount() - 1;
    if (offset >= getLineEnd(lastLine))
        return lastLine;
    // Line n holds the offsets from the end of line n - 1 up to its own end.
    for (std::atomic<int32_t>& last : m_lastFound) {
        // An edit may have made these guesses stale, so each is checked against the present ends
        // before use, which is also why relaxed loads are enough.
        const int32_t guess = last.load(std::memory_order_relaxed);
        if (guess < 0 || guess >= lastLine)
            continue;
        const int32_t start = guess > 0 ? getLineEnd(guess - 1) : 0;
        const int32_t end = getLineEnd(guess);
        if (offset >= start && offset < end)
            return guess;
        // The next line is tried as well, so a walk down the text goes on without a search.
        if (offset >= end && offset < getLineEnd(guess + 1)) {
            last.store(guess + 1, std::memory_order_relaxed);
            return guess + 1;
        }
    }
    // Both halves are sorted on their own: before the step as stored, after it less the step.
    const int32_t* ends = m_lineEnds.data();
    const int32_t split = std::min(m_stepLine, lastLine);
    int32_t found;
    if (split > 0 && offset < ends[split - 1])
        found = static_cast<int32_t>(std::upper_bound(ends, ends + split, offset) - ends);
    else
        found = static_cast<int32_t>(std::upper_bound(ends + split, ends + lastLine, offset - m_stepDelta) - ends);
    m_lastFound[1].store(m_lastFound[0].load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_lastFound[0].store(found, std::memory_order_relaxed);
    return found;
}

// Changes how the ends are stored, not what they mean: entries the step passes towards the end of
// the text gain the delta, and those it passes going back lose it.
void LineIndex::moveStepTo(int32_t line) {
    int32_t* ends = m_lineEnds.data();
    if (m_stepDelta == 0) {
        m_stepLine = line;
        return;
    }
    for (int32_t i = m_stepLine; i < line; ++i)
        ends[i] += m_stepDelta;
    for (int32_t i = line; i < m_stepLine; ++i)
        ends[i] -= m_stepDelta;
    m_stepLine = line;
}

// The end of the edited line grows with the text. With breaks, count entries open in front of that
// end for the caller to fill, and the old end moves to line + count.
void LineIndex::insertLineEnds(int32_t line, int32_t count, int32_t growth) {
    const int32_t lineCount = getLineCount();
    if (count > 0) {
        // The entries that move carry the step with them.
        moveStepTo(line);
        if (lineCount + count >= m_lineEnds.capacity())
            m_lineEnds.reallocate(IntList::roundUp(lineCount + count));
        m_lineEnds.insertRoom(line, count);
        m_stepLine = line + count;
    } else {
        bringStepTo(line);
    }
    moveStepTo(line + count);
    m_stepDelta += growth;
}

void LineIndex::bringStepTo(int32_t line) {
    const int32_t lineCount = getLineCount();
    if (lineCount - m_stepLine < std::abs(line - m_stepLine)) {
        // Settling the step up to the end costs less than moving it to the edit.
        moveStepTo(lineCount);
        m_stepDelta = 0;
    }
    moveStepTo(line);
}

void LineIndex::removeLineEnds(int32_t line, int32_t count, int32_t shrink) {
    if (count == 0) {
        // Within one line: only the step moves, as for typing.
        bringStepTo(line);
        m_stepDelta -= shrink;
        return;
    }
    const int32_t lineCount = getLineCount();
    // Puts all entries that move down on the same side of the step, so one delta still serves them
    // after the copy. The end of the last joined line becomes the end of this line, less shrink.
    moveStepTo(line + count);
    int32_t* ends = m_lineEnds.data();
    std::copy(ends + line + count, ends + lineCount, ends + line);
    const int32_t remaining = lineCount - count;
    m_stepLine = line;
    m_stepDelta -= shrink;
    m_lineEnds.truncate(remaining);
    if (remaining <= m_lineEnds.capacity() - IntList::SLACK)
        m_lineEnds.reallocate(IntList::roundUp(remaining + IntList::STEP));
}

void LineIndex::writeUsedList() {
    // Called before the line ends change: they still count the lines the identity covers.
    if (!m_usedIsIdentity)
        return;
    const int32_t lineCount = getLineCount();
    m_used.reallocate(IntList::roundUp(lineCount));
    for (int32_t line = 0; line < lineCount; ++line)
        m_used.push(line);
    m_usedIsIdentity = false;
}

void LineIndex::growSlots(int32_t count) {
    const int32_t slotCount = IntList::roundUp(m_slotCount + count);
    Slots slots(slotCount);
    // The raw copy hands the parser blocks and marker set numbers over to the new array, so they
    // must not be freed with the old one.
    std::memcpy(static_cast<void*>(slots.data()), m_slots.data(), static_cast<size_t>(m_slotCount) * sizeof(LineHeader));
    m_slots = std::move(slots);
    m_free.insertRoom(m_free.size(), slotCount - m_slotCount);
    for (int32_t slot = m_slotCount; slot < slotCount; ++slot)
        m_free[m_free.size() - (slotCount - slot)] = slot;
    m_slotCount = slotCount;
}

void LineIndex::allocateHeaders(int32_t line, int32_t count) {
    ZEM_ASSERT_MSG(!m_usedIsIdentity, L"the used list is written before lines are added");
    if (m_free.size() < count)
        growSlots(count);
    m_used.insertRoom(line, count);
    std::copy(m_free.data(), m_free.data() + count, m_used.data() + line);
    m_free.erase(0, count);
}

void LineIndex::releaseHeaders(int32_t line, int32_t count) {
    ZEM_ASSERT_MSG(!m_usedIsIdentity, L"the used list is written before lines are removed");
    const int32_t at = m_free.size();
    m_free.insertRoom(at, count);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t slot = m_used[line + i];
        // Cleared now, because allocateHeaders hands slots out as they are.
        clearSlot(slot);
        m_free[at + i] = slot;
    }
    m_used.erase(line, count);
}

void LineIndex::insert(const TextChange& change) {
    const int32_t line = change.line;
    const int32_t breaks = change.lineBreaks;
    // Asked before insertLineEnds changes the line ends the answer depends on.
    const bool atLineStart = change.offset == getLineStart(line);
    if (breaks > 0)
        writeUsedList();
    insertLineEnds(line, breaks, change.count);
    // The new entries stand before the step: they are stored as they are.
    int32_t* ends = m_lineEnds.data();
    // breakOffsets count from the start of the inserted text: an entry of 3 in text put at offset
    // 10 ends its line at 13.
    for (int32_t i = 0; i < breaks; ++i)
        ends[line + i] = change.offset + change.breakOffsets[i];
    // At a line's start the old header moves down with its text; further in, the line keeps its
    // header and the new ones follow it.
    if (breaks > 0)
        allocateHeaders(atLineStart ? line : line + 1, breaks);
}

void LineIndex::remove(const TextChange& change) {
    const int32_t line = change.line;
    const int32_t joined = change.lineBreaks;
    const bool atLineStart = change.offset == getLineStart(line);
    if (joined > 0)
        writeUsedList();
    // Runs while the old line ends and both headers are still in place. At a line's start the last
    // joined line keeps its own header, so its markers need no move.
    if (joined > 0 && !atLineStart)
        keepJoinedMarkers(line, line + joined, change.offset + change.count);
    removeLineEnds(line, joined, change.count);
    if (joined > 0)
        releaseHeaders(atLineStart ? line : line + 1, joined);
}

void LineIndex::keepJoinedMarkers(int32_t into, int32_t from, int32_t removedEnd) {
    LineHeader* source = getHeader(from);
    if (source->markerSet == 0)
        return;
    const int32_t textEnd = from + 1 < getLineCount() ? getLineEnd(from) - 1 : getTextLength();
    if (removedEnd >= textEnd)
        return; // none of its text stays: its markers go with it
    LineHeader* target = getHeader(into);
    if (target->markerSet == 0) {
        // The swap leaves the source with 0, so releasing its header does not free the set the
        // target now uses.
        std::swap(target->markerSet, source->markerSet);
        return;
    }
    std::vector<LineMarker>& kept = *m_markerSets[target->markerSet - 1];
    for (const LineMarker& marker : *m_markerSets[source->markerSet - 1]) {
        const bool known = std::any_of(kept.begin(), kept.end(), [&marker](const LineMarker& k) {
            return k.kind == marker.kind && k.value == marker.value && k.text == marker.text;
        });
        if (!known)
            kept.push_back(marker);
    }
}

// Setting also clears LINE_PARSED, while unsetting takes away LINE_EDITED alone and leaves the
// parsed state.
void LineIndex::markLines(int32_t first, int32_t count, bool set) {
    const int32_t from = std::max(first, 0);
    const int32_t to = std::min(getLineCount(), from + count);
    for (int32_t line = from; line < to; ++line) {
        LineHeader* header = getHeader(line);
        if (set)
            header->flags = static_cast<uint16_t>((header->flags & ~LINE_PARSED) | LINE_EDITED);
        else
            header->flags &= ~LINE_EDITED;
    }
}

} // namespace corvel
