/*
 * Holds a selection as committed ranges in m_ranges plus one live range, which the current
 * behaviour spans between m_anchor and m_caret. The live range changes through select(), which
 * switches behaviour, moves the ends, updates the caret and raises selectionChanged. To add a
 * range, the live one must be committed first, since the next select() replaces it. Readers get
 * both kinds merged through a cache that select() empties. The caret reported to listeners is a
 * separate record, which can be held back during an update. A saved record has the live range in
 * its header and the committed ranges after it.
 */
#include "corvel/document/Selection.h"

#include "corvel/config/Stream.h"
#include "corvel/config/StreamFields.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/SelectionBehaviorNormal.h"
#include "corvel/document/SelectionBehaviorRectangle.h"
#include "corvel/document/Span.h"
#include "zem/base/Format.h"

#include <algorithm>
#include <cstring>

namespace corvel {

namespace {

// The anchor, caret and behaviour describe the live range; rangeCount counts the committed ranges
// alone, which follow the header in the stream.
struct RecordHeader {
    uint32_t rangeCount = 0;
    uint8_t caretOptions = 0;
    uint8_t virtualMode = 0;
    uint32_t behaviorId = 0;
    TextPosition anchor;
    TextPosition caret;
};

// Lowest byte first, written by shifts so that the record does not depend on the machine's byte
// order or alignment: 0x0102 becomes 02 01 00 00.
void putU32(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

uint32_t getU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void encodeHeader(const RecordHeader& header, uint8_t* bytes) {
    // The gaps at bytes 6, 7 and 21 to 23 are not written below, so without this they would carry
    // stack contents into the record.
    std::memset(bytes, 0, Selection::RECORD_HEADER_SIZE);
    putU32(bytes, header.rangeCount);
    bytes[4] = header.caretOptions;
    bytes[5] = header.virtualMode;
    putU32(bytes + 8, header.behaviorId);
    putU32(bytes + 12, static_cast<uint32_t>(header.anchor.line));
    putU32(bytes + 16, static_cast<uint32_t>(header.anchor.offset));
    bytes[20] = header.anchor.virtualFlag;
    putU32(bytes + 24, static_cast<uint32_t>(header.caret.line));
    putU32(bytes + 28, static_cast<uint32_t>(header.caret.offset));
    bytes[32] = header.caret.virtualFlag;
}

// The offsets must match encodeHeader. A short read returns false with the header untouched, and
// any nonzero virtual flag is read as 1.
bool readHeader(Stream& stream, RecordHeader& header) {
    uint8_t bytes[Selection::RECORD_HEADER_SIZE];
    if (stream.read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    header.rangeCount = getU32(bytes);
    header.caretOptions = bytes[4];
    header.virtualMode = bytes[5];
    header.behaviorId = getU32(bytes + 8);
    header.anchor = TextPosition(static_cast<int32_t>(getU32(bytes + 12)), static_cast<int32_t>(getU32(bytes + 16)),
                                 bytes[20] ? 1 : 0);
    header.caret = TextPosition(static_cast<int32_t>(getU32(bytes + 24)), static_cast<int32_t>(getU32(bytes + 28)),
                                bytes[32] ? 1 : 0);
    return true;
}

// The two words with "(!)" are requests that select() resolves to a real behaviour before it
// stores an id, so a record written by save() does not hold them.
const wchar_t* dumpWord(uint32_t id) {
    switch (id) {
    case Selection::ID_NORMAL:
        return L"normal";
    case Selection::ID_RECTANGLE:
        return L"rectangle";
    case Selection::ID_START_OVER:
        return L"caret (!)";
    case Selection::ID_CURRENT:
        return L"current (!)";
    default:
        return L"UNKNOWN";
    }
}

TextPosition sanePosition(const TextPosition& position) {
    return TextPosition(std::max(position.line, 0), std::max(position.offset, 0), position.virtualFlag);
}

} // namespace

// Both behaviours are built once and owned by m_behaviors; m_behavior merely points at the current
// one, so switching costs no allocation and must not delete anything.
Selection::Selection(DocumentController* controller) : m_controller(controller) {
    m_style.fill = ColorF::fromPacked(0x40FF0000);
    m_style.second = ColorF::fromPacked(0x00FFFFFF);
    m_style.flags = 0;
    m_behaviors[ID_NORMAL].reset(new SelectionBehaviorNormal(controller));
    m_behaviors[ID_RECTANGLE].reset(new SelectionBehaviorRectangle(controller));
    m_behavior = m_behaviors[ID_NORMAL].get();
    m_behaviorId = ID_NORMAL;
}

// The behaviour is detached while it still exists; m_behaviors destroys it after this body has
// run.
Selection::~Selection() {
    if (m_behavior)
        m_behavior->detach();
}

SelectionBehavior* Selection::findBehavior(uint32_t id) const {
    const auto found = m_behaviors.find(id);
    return found == m_behaviors.end() ? nullptr : found->second.get();
}

// select() calls this before the ends move and again afterwards, so that both the extent left
// behind and the new one are reported as changed.
void Selection::markBehaviorRange() {
    const std::pair<TextPosition, TextPosition> ends = m_behavior->getPositions();
    m_controller->markChanged(m_controller->positionToOffset(ends.first), m_controller->positionToOffset(ends.second));
}

// ID_START_OVER drops the committed ranges, returns to the normal behaviour and ignores `anchor`,
// putting both ends at `caret`. ID_CURRENT keeps the behaviour in use. With an id that has no
// behaviour, the current one stays and the ends still move.
void Selection::select(const TextPosition& anchor, const TextPosition& caret, uint32_t options, uint32_t id) {
    m_rangeCache.clear();
    m_controller->beginChangeBatch();
    markBehaviorRange();

    uint32_t resolvedId = id;
    SelectionBehavior* behavior = nullptr;
    if (id == ID_START_OVER) {
        resolvedId = ID_NORMAL;
    } else if (id == ID_CURRENT) {
        resolvedId = m_behaviorId;
    }
    behavior = findBehavior(resolvedId);
    // The old behaviour is detached before m_behavior changes, and the new one is attached once it
    // is current. Selecting again with the same behaviour skips both calls.
    if (behavior && behavior != m_behavior) {
        m_behavior->detach();
        m_behavior = behavior;
        m_behaviorId = resolvedId;
        m_behavior->attach();
    }

    if (id == ID_START_OVER) {
        if (!m_ranges.empty()) {
            m_controller->markChanged(m_ranges.begin()->second.start(), m_ranges.rbegin()->second.start());
            m_ranges.clear();
            // With no committed ranges left, numbering can start again without clashing with an
            // older sequence number.
            m_nextSequence = 1;
        }
        m_anchor = caret;
        m_caret = caret;
    } else {
        m_anchor = anchor;
        m_caret = caret;
    }
    m_behavior->begin(m_anchor, m_caret, options);

    // While an update is open the caret is just noted, so caretChanged waits for
    // flushPendingCaret(); selectionChanged below is raised regardless.
    if (m_pendingCaret) {
        m_pendingCaret->position = m_caret;
        m_pendingCaret->options = options;
    } else {
        applyCaret(m_caret, options);
    }

    markBehaviorRange();
    m_controller->endChangeBatch();
    // The ends reported are the behaviour's own, read after the batch has closed, and they need
    // not equal the anchor and caret passed in. `range` is a local, so a listener must not keep
    // the pointer.
    const std::pair<TextPosition, TextPosition> ends = m_behavior->getPositions();
    const BehaviorRange range{ends.first, ends.second};
    selectionChanged.invoke(this, &range);
}

// Records the caret and raises caretChanged if its line, offset or options differ from the last
// ones. A place outside the text is taken as it is when the virtual option is set or differs from
// m_virtualMode; otherwise it is clamped first. So on a line of length 5, offset 5 is real, while
// offset 9 with both virtual settings off goes through clampPosition().
void Selection::applyCaret(const TextPosition& caret, uint32_t options) {
    if (caret.line != m_caretRecord.line || caret.offset != m_caretRecord.offset || options != m_caretOptions) {
        const uint8_t virtualBit = (options & CARET_VIRTUAL) ? 1 : 0;
        m_lastVirtual = virtualBit;
        const bool real = caret.line >= 0 && caret.line < m_controller->getLineCount() && caret.offset >= 0 &&
                          caret.offset <= m_controller->getLineTextLength(caret.line);
        bool changed = false;
        TextPosition record = caret;
        if (real || virtualBit || virtualBit != m_virtualMode) {
            changed = true;
        } else {
            record = m_controller->clampPosition(caret);
            // Compared again after clamping: an outside position may clamp to the caret already
            // recorded, and then there is nothing to report.
            changed = record != m_caretRecord || options != m_caretOptions;
        }
        if (changed) {
            m_caretRecord = record;
            caretChanged.invoke(this, &m_caretRecord, options);
        }
    }
    // Stored after the event, so during caretChanged a listener must take the new options from the
    // argument; m_caretOptions still has the previous ones.
    m_caretOptions = options;
}

void Selection::selectOffsets(int32_t anchorOffset, int32_t caretOffset, uint32_t id) {
    m_controller->beginEdit(DocumentController::EDIT_READ);
    const TextPosition anchor = m_controller->offsetToPosition(anchorOffset);
    const TextPosition caret = m_controller->offsetToPosition(caretOffset);
    // The read ends before select() runs, so listeners are not called inside it.
    m_controller->endEdit();
    select(anchor, caret, CARET_ANCHOR, id);
}

// Turns the live range into committed ones, numbered from m_nextSequence. It does not empty the
// range cache, so the callers here follow it with select(), which does.
void Selection::commitBehaviorRange() {
    m_nextSequence = m_behavior->buildRanges(m_ranges, m_nextSequence);
}

// `id` must not be ID_START_OVER, which would drop the range just committed along with the others.
void Selection::addSelection(const TextPosition& anchor, const TextPosition& caret, uint32_t id) {
    commitBehaviorRange();
    select(anchor, caret, CARET_ANCHOR, id);
}

void Selection::extendTo(const TextPosition& caret, uint32_t options, uint32_t id) {
    select(m_anchor, caret, options, id);
}

// Collapses to the recorded caret rather than m_caret; the two differ when applyCaret() had to
// clamp the position.
void Selection::collapse() {
    select(m_caretRecord, m_caretRecord, m_caretOptions, ID_START_OVER);
}

void Selection::startOver() {
    collapse();
}

// The first select() drops the committed ranges and goes back to the normal behaviour; the second
// moves the caret. selectionChanged is therefore raised twice.
void Selection::setCaret(const TextPosition& position) {
    collapse();
    select(position, position, CARET_ANCHOR, ID_CURRENT);
}

void Selection::setCaretOffset(int32_t offset) {
    m_controller->beginEdit(DocumentController::EDIT_READ);
    const TextPosition position = m_controller->offsetToPosition(offset);
    m_controller->endEdit();
    setCaret(position);
}

int32_t Selection::getCaretOffset() {
    m_controller->beginEdit(DocumentController::EDIT_READ);
    const int32_t offset = m_controller->positionToOffset(m_caret);
    m_controller->endEdit();
    return offset;
}

// Swaps the live range's ends if needed and leaves the committed ranges alone. With the anchor at
// column 9 and the caret at column 3 of a line, forward gives anchor 3 and caret 9; backward
// leaves them as they are.
void Selection::orient(bool forward) {
    const bool anchorFirst = !m_caret.before(m_anchor);
    const TextPosition first = anchorFirst ? m_anchor : m_caret;
    const TextPosition last = anchorFirst ? m_caret : m_anchor;
    if (forward)
        select(first, last, CARET_ANCHOR, ID_CURRENT);
    else
        select(last, first, CARET_ANCHOR, ID_CURRENT);
}

// Any entry in m_ranges makes this false, even one of no width.
bool Selection::isEmpty() {
    return (m_anchor.samePlace(m_caret) || m_behavior->getRangeCount() <= 0) && m_ranges.empty();
}

// Committed ranges count as normal ones, whichever behaviour made them. A live rectangle alone
// gives ID_RECTANGLE, the same rectangle beside a committed range gives KIND_MIXED, and a normal
// live range beside committed ones stays ID_NORMAL.
uint32_t Selection::getKind() {
    const bool normal = m_behaviorId == ID_NORMAL;
    if (m_anchor.samePlace(m_caret) || m_behavior->getRangeCount() <= 0) {
        if (m_ranges.empty())
            return KIND_NOTHING;
        return normal ? ID_NORMAL : KIND_MIXED;
    }
    if (m_ranges.empty())
        return m_behaviorId;
    return normal ? ID_NORMAL : KIND_MIXED;
}

// The reference points into the cache, which the next select() clears, so copy the ranges before
// changing the selection while walking them.
const std::vector<SelectionRange>& Selection::getRanges() {
    if (!m_rangeCache.empty())
        return m_rangeCache;
    SelectionRangeMap all = m_ranges;
    // Built into a copy, and the returned sequence number is dropped: reading the selection must
    // neither commit the live range nor use up numbers.
    m_behavior->buildRanges(all, m_nextSequence);
    m_rangeCache.reserve(all.size());
    for (const auto& entry : all)
        m_rangeCache.push_back(entry.second);
    return m_rangeCache;
}

std::vector<SelectionRange> Selection::rangesBySequence() {
    std::vector<SelectionRange> ranges = getRanges();
    // Stable, so ranges with the same sequence number keep the order getRanges() gave them.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const SelectionRange& a, const SelectionRange& b) { return a.sequence < b.sequence; });
    return ranges;
}

// For committed ranges both ends count as inside: 3 to 7 contains offset 7. Empty ones contain
// nothing.
bool Selection::isOffsetSelected(const TextPosition& position) {
    if (m_behavior->contains(position, false))
        return true;
    const int32_t offset = m_controller->positionToOffset(position);
    for (const auto& entry : m_ranges) {
        const SelectionRange& range = entry.second;
        if (!range.isEmpty() && range.start() <= offset && offset <= range.end())
            return true;
    }
    return false;
}

void Selection::selectLineRanges(const LineIntervals& intervals, bool backward) {
    m_controller->beginChangeBatch();
    startOver();
    const int32_t lineCount = m_controller->getLineCount();
    bool first = true;
    // From the last interval to the first, whatever the direction: the first ends up primary.
    for (size_t n = intervals.size(); n-- > 0;) {
        const std::pair<int32_t, int32_t>& interval = intervals[n];
        const TextPosition start(interval.first, 0);
        TextPosition end(interval.second, 0);
        if (interval.second < lineCount - 1)
            end = TextPosition(interval.second + 1, 0);
        else if (interval.second == lineCount - 1)
            end = TextPosition(interval.second, m_controller->getLineTextLength(interval.second), 1);
        // Before the first interval the live range is merely the caret left by startOver(), which
        // is not to be committed. From then on the previous interval is saved before select()
        // replaces it.
        if (!first)
            commitBehaviorRange();
        first = false;
        if (backward)
            select(end, start, CARET_ANCHOR, ID_NORMAL);
        else
            select(start, end, CARET_ANCHOR, ID_NORMAL);
    }
    m_controller->endChangeBatch();
}

// Unlike selectLineRanges(), a line ends at its own text length, without running on to the next
// line. The last line listed becomes the live range.
void Selection::selectLines(const std::vector<int32_t>& lines) {
    m_controller->beginChangeBatch();
    startOver();
    const int32_t lineCount = m_controller->getLineCount();
    bool first = true;
    for (int32_t line : lines) {
        const TextPosition start(line, 0);
        const TextPosition end(line, line < lineCount ? m_controller->getLineTextLength(line) : 0);
        if (!first)
            commitBehaviorRange();
        first = false;
        select(start, end, CARET_ANCHOR, ID_NORMAL);
    }
    m_controller->endChangeBatch();
}

// The list's order decides the new sequence numbers, and the last range stays live; the sequence
// stored in an item is not used.
void Selection::selectRanges(const std::vector<SelectionRange>& ranges) {
    m_controller->beginChangeBatch();
    startOver();
    bool first = true;
    for (const SelectionRange& range : ranges) {
        if (!first)
            commitBehaviorRange();
        first = false;
        select(m_controller->offsetToPosition(range.anchor), m_controller->offsetToPosition(range.caret), CARET_ANCHOR,
               ID_NORMAL);
    }
    m_controller->endChangeBatch();
}

// Selects the span's direct children that have an order of zero or more, running backwards where
// the direction is not 1. Found ranges are appended to a caller's list, so what it already held is
// selected too. A null span with no list collapses the selection.
void Selection::selectSpans(std::vector<SelectionRange>* list, Span* span) {
    std::vector<SelectionRange> own;
    std::vector<SelectionRange>& ranges = list ? *list : own;
    for (Span* child = span ? span->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
        if (child->getOrder() < 0)
            continue;
        if (child->getDirection() == 1)
            ranges.emplace_back(child->getStart(), child->getEnd(), child->getOrder());
        else
            ranges.emplace_back(child->getEnd(), child->getStart(), child->getOrder());
    }
    // A caller's list is selected in the order it stands; only the local one is sorted.
    if (!list) {
        std::stable_sort(ranges.begin(), ranges.end(),
                         [](const SelectionRange& a, const SelectionRange& b) { return a.sequence < b.sequence; });
    }
    selectRanges(ranges);
}

// Updates are not counted: a second call changes nothing, and a single flush ends them all.
void Selection::beginUpdate() {
    if (m_pendingCaret)
        return;
    m_pendingCaret.reset(new PendingCaret{m_caretRecord, m_caretOptions});
}

void Selection::updateCaret(const TextPosition& position, uint32_t options, bool force) {
    if (!force && m_pendingCaret) {
        m_pendingCaret->position = position;
        m_pendingCaret->options = options;
        return;
    }
    applyCaret(position, options);
}

void Selection::flushPendingCaret() {
    if (!m_pendingCaret)
        return;
    // Copied and cleared before it is applied, because applyCaret() calls listeners: a select()
    // made by one of them then applies its caret at once instead of writing to a pending entry
    // about to vanish.
    const PendingCaret pending = *m_pendingCaret;
    m_pendingCaret.reset();
    updateCaret(pending.position, pending.options, true);
}

std::vector<int32_t> Selection::collectSelectedLineNumbers() {
    std::vector<int32_t> lines;
    for (const SelectionRange& range : rangesBySequence()) {
        const int32_t first = m_controller->offsetToPosition(range.start()).line;
        const int32_t last = m_controller->offsetToPosition(range.end()).line;
        for (int32_t line = first; line <= last; ++line) {
            if (std::find(lines.begin(), lines.end(), line) == lines.end())
                lines.push_back(line);
        }
    }
    return lines;
}

Selection::LineIntervals Selection::collectSelectedLines(bool inPositionOrder) {
    const std::vector<SelectionRange> ranges = inPositionOrder ? getRanges() : rangesBySequence();
    LineIntervals intervals;
    for (const SelectionRange& range : ranges) {
        const int32_t first = m_controller->offsetToPosition(range.start()).line;
        const int32_t last = m_controller->offsetToPosition(range.end()).line;
        bool merged = false;
        for (std::pair<int32_t, int32_t>& interval : intervals) {
            // Intervals merge when they share a line, not when they merely touch: 2 to 4 and 4 to
            // 6 become 2 to 6, but 2 to 4 and 5 to 6 stay apart.
            if (first <= interval.second && last >= interval.first) {
                interval.first = std::min(interval.first, first);
                interval.second = std::max(interval.second, last);
                merged = true;
                break;
            }
        }
        if (!merged)
            intervals.emplace_back(first, last);
    }
    return intervals;
}

// The live range goes in as anchor, caret and behaviour id, and is not part of rangeCount. The
// order of the three numbers per range must match restore().
void Selection::save(Stream& stream) {
    RecordHeader header;
    header.rangeCount = static_cast<uint32_t>(m_ranges.size());
    header.caretOptions = static_cast<uint8_t>(m_caretOptions);
    header.virtualMode = m_virtualMode;
    header.behaviorId = m_behaviorId;
    header.anchor = m_anchor;
    header.caret = m_caret;
    uint8_t bytes[RECORD_HEADER_SIZE];
    encodeHeader(header, bytes);
    stream.write(bytes, sizeof bytes);
    for (const auto& entry : m_ranges) {
        writeInt32(stream, entry.second.anchor);
        writeInt32(stream, entry.second.caret);
        writeInt32(stream, entry.second.sequence);
    }
}

bool Selection::restore(Stream& stream) {
    // Everything is read and checked before anything changes.
    RecordHeader header;
    // The count comes from the stream, so it is held to its limit before a loop runs on it.
    if (!readHeader(stream, header) || header.rangeCount > MAX_RECORD_RANGES)
        return false;
    std::vector<SelectionRange> items;
    for (uint32_t i = 0; i < header.rangeCount; ++i) {
        SelectionRange item;
        if (!readInt32(stream, item.anchor) || !readInt32(stream, item.caret) || !readInt32(stream, item.sequence))
            return false;
        items.push_back(item);
    }
    const int32_t length = m_controller->getTextLength();
    m_controller->beginChangeBatch();
    collapse();
    // Set before the select() below, because applyCaret() compares the caret's virtual option with
    // it.
    m_virtualMode = header.virtualMode ? 1 : 0;
    int32_t greatest = 0;
    for (const SelectionRange& item : items) {
        // The document may be shorter than when the record was saved, so both offsets are brought
        // into 0 to length.
        const int32_t anchor = std::max(0, std::min(item.anchor, length));
        const int32_t caret = std::max(0, std::min(item.caret, length));
        addSelectionRange(m_ranges, false, anchor, caret, item.sequence);
        greatest = std::max(greatest, item.sequence);
    }
    if (greatest + 1 > m_nextSequence)
        m_nextSequence = greatest + 1;
    // An unknown behaviour reads as the normal one.
    const uint32_t id = findBehavior(header.behaviorId) ? header.behaviorId : static_cast<uint32_t>(ID_NORMAL);
    // The id was looked up first: ID_START_OVER is not in m_behaviors and becomes the normal one,
    // so it cannot clear the ranges just added.
    select(sanePosition(header.anchor), sanePosition(header.caret), header.caretOptions, id);
    m_controller->endChangeBatch();
    return true;
}

// Reads the header alone and leaves the stream at the first committed range. A short header adds
// nothing to `out`.
void Selection::dump(Stream& stream, std::wstring& out, const wchar_t* prefix) {
    RecordHeader header;
    if (!readHeader(stream, header))
        return;
    out += zem::format(L"%sRanges count = %u\n", prefix, header.rangeCount);
    out += prefix;
    out += L"Caret options = ";
    if ((header.caretOptions & 3) == 0) {
        out += L"None";
    } else {
        if (header.caretOptions & CARET_ANCHOR)
            out += L"Anchor ";
        if (header.caretOptions & CARET_VIRTUAL)
            out += L"Virtual";
    }
    out += L"\n";
    out += zem::format(L"%sCaret virtual mode = %s\n", prefix, header.virtualMode ? L"Yes" : L"No");
    out += zem::format(L"%sBehavior = %s\n", prefix, dumpWord(header.behaviorId));
    out += zem::format(L"%sBehavior range = [ Line = %d, Loff = %d ] -> [ Line = %d, Loff = %d ]\n", prefix,
                       header.anchor.line, header.anchor.offset, header.caret.line, header.caret.offset);
}

// Marks the part of the selection that falls in the cells from lineStart to lineEnd, which are
// document offsets. If the line begins at offset 100 and the cells cover 180 to 240, the behaviour
// is given column 80 and length 60, while committed ranges are compared by offset.
void Selection::highlight(int32_t line, int32_t lineStart, int32_t lineEnd, CellMarks& cells) {
    if (m_behavior->getRangeCount() > 0) {
        // The behaviour knows line columns; the cells may start inside a long line.
        const int32_t column = lineStart - m_controller->positionToOffset(TextPosition(line, 0));
        m_behavior->highlight(line, column, lineEnd - lineStart, cells, m_markBit);
    }
    auto it = m_ranges.begin();
    // Skipping ahead here and stopping early below both rely on m_ranges being in text order. A
    // range ending exactly at lineStart is still passed on.
    while (it != m_ranges.end() && it->second.end() < lineStart)
        ++it;
    for (; it != m_ranges.end(); ++it) {
        if (!markRangeOnLine(it->second.start(), it->second.end(), lineStart, lineEnd, m_markBit, cells))
            break;
    }
}

} // namespace corvel
