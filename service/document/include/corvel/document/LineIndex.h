// Maps a document's lines to offsets and keeps one header per line. Headers live in
// recycled slots reached through the used list, so that inserting a line moves one int
// per later line instead of whole headers. The line ends after the last edit carry its
// growth as one pending step, so that typing costs the lines between two edits, not the
// lines after the edit. A load writes nothing per line but its line end: its headers are
// zeros as the system hands them over, and line n's slot is n until the first edit that
// adds or removes a line writes the used list.
#pragma once
#include "corvel/document/IntList.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/TextChange.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvel {

class LineIndex {
public:
    LineIndex();
    ~LineIndex();
    LineIndex(const LineIndex&) = delete;
    LineIndex& operator=(const LineIndex&) = delete;

    int32_t getLineCount() const { return m_lineEnds.size(); }
    // The offset just past line `line`'s LF: the start of the next line.
    int32_t getLineEnd(int32_t line) const { return m_lineEnds[line] + (line >= m_stepLine ? m_stepDelta : 0); }
    // 0 for line 0; the text length for a line past the end.
    int32_t getLineStart(int32_t line) const;
    // 0 for a negative offset, the last line at or past the text length; an offset equal
    // to a line end belongs to the next line.
    int32_t getLineOfOffset(int32_t offset) const;
    int32_t getTextLength() const { return getLineEnd(m_lineEnds.size() - 1); }

    // Call after the text changed; the change's line, breaks and offsets describe it.
    void insert(const TextChange& change);
    void remove(const TextChange& change);
    // set: LINE_PARSED cleared and LINE_EDITED set; else LINE_EDITED cleared.
    void markLines(int32_t first, int32_t count, bool set);
    // One empty line whose header is dirty; 256 fresh slots.
    void reset();
    // Takes over a loaded text's line ends (the text's length last; the list is left
    // empty), with a fresh header per line in line order: every line dirty, the last one
    // also edited.
    void installLoaded(IntList& lineEnds);

    LineHeader* getHeader(int32_t line) { return &m_slots[slotOf(line)]; }
    const LineHeader* getHeader(int32_t line) const { return &m_slots[slotOf(line)]; }
    // A line's markers; null when it never had one, unless `create` makes an empty set.
    std::vector<LineMarker>* getMarkers(int32_t line, bool create = false);
    const std::vector<LineMarker>* getMarkers(int32_t line) const;

    // For tests: the slot of a line, the free slots in order and the slot count.
    int32_t getSlotOfLine(int32_t line) const { return slotOf(line); }
    const IntList& getFreeSlots() const { return m_free; }
    int32_t getSlotCount() const { return m_slotCount; }
    int32_t getLineEndsCapacity() const { return m_lineEnds.capacity(); }

private:
    // Header slots whose fresh entries are zeros: a large block comes from the system, whose
    // pages stay untouched, and uncharged for work, until a header on them is written.
    class Slots {
    public:
        Slots() = default;
        explicit Slots(int32_t count);
        ~Slots();
        Slots(const Slots&) = delete;
        Slots& operator=(const Slots&) = delete;
        Slots& operator=(Slots&& other) noexcept;
        LineHeader& operator[](int32_t slot) { return m_items[slot]; }
        const LineHeader& operator[](int32_t slot) const { return m_items[slot]; }
        LineHeader* data() { return m_items; }

    private:
        void release();
        LineHeader* m_items = nullptr;
        bool m_fromSystem = false; // VirtualAlloc, else new[]
    };

    int32_t slotOf(int32_t line) const { return m_usedIsIdentity ? line : m_used[line]; }
    // Writes the used list a load left implied, before an edit changes the slot order.
    void writeUsedList();
    // Moves the pending step's start to `line`: the entries from there on carry it.
    void moveStepTo(int32_t line);
    // Moves the step to line for an edit that adds or removes no line.
    void bringStepTo(int32_t line);
    void insertLineEnds(int32_t line, int32_t count, int32_t growth);
    void removeLineEnds(int32_t line, int32_t count, int32_t shrink);
    void allocateHeaders(int32_t line, int32_t count);
    void releaseHeaders(int32_t line, int32_t count);
    // A removal that starts inside line `into` and joins up to line `from`, whose header goes:
    // when some of that line's text stays (it ends past removedEnd), its markers (a bookmark)
    // stay with the joined line, as they do where the line above goes whole.
    void keepJoinedMarkers(int32_t into, int32_t from, int32_t removedEnd);
    void growSlots(int32_t count);
    void freeSlots();
    // The header's clear() and its markers freed.
    void clearSlot(int32_t slot);

    // m_lineEnds.size() >= 1 and, unless m_usedIsIdentity, == m_used.size(); the last line
    // end is the text length.
    // Entries from m_stepLine on are stored without m_stepDelta, which getLineEnd adds.
    IntList m_lineEnds;
    int32_t m_stepLine = 0; // 0 <= m_stepLine <= m_lineEnds.size()
    int32_t m_stepDelta = 0;
    // The lines the last two searches for an offset found: edits one after another down the
    // text (a replace of every match) look up the same line or the next one, between lookups
    // of a line that stays (where the view is), and the search over every line end cost more
    // than the edit. Checked against the line ends before they are used.
    mutable std::atomic<int32_t> m_lastFound[2] = {{0}, {0}};
    Slots m_slots; // m_slotCount headers
    int32_t m_slotCount = 0;
    IntList m_used;                // slot of each line; empty while m_usedIsIdentity
    bool m_usedIsIdentity = false; // line n's slot is n: set by a load, cleared by writeUsedList
    IntList m_free; // slots not in use, taken from the front
    // Marker set n of a header is m_markerSets[n - 1]; freed sets are null and reused.
    std::vector<std::unique_ptr<std::vector<LineMarker>>> m_markerSets;
    std::vector<uint32_t> m_freeMarkerSets;
};

} // namespace corvel
