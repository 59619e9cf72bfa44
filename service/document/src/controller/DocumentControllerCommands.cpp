// The text operations of DocumentController: reading, positions, editing at the
// selection, whole-line moves, indentation, transforms and format settings.
#include "corvel/document/DocumentController.h"

#include "corvel/document/Document.h"
#include "corvel/document/DocumentScope.h"
#include "corvel/document/DocumentState.h"
#include "corvel/document/Finder.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/ScopePath.h"
#include "corvel/document/Selection.h"
#include "corvel/document/SelectionBehavior.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/SpanContext.h"
#include "corvel/document/SurrogatePairs.h"
#include "corvel/document/TextChunk.h"
#include "corvel/document/UndoContext.h"
#include "corvel/text/StringUtils.h"
#include "zem/base/Exception.h"

#include <algorithm>

namespace corvel {

namespace {

// A line's units from its start up to its first unit above 32 or of code 0 (read with it),
// within `limit` units: all that its indent and its leading blanks depend on. Read a piece at
// a time: reading the whole of a 10 MB line to indent it, or to break it with Enter, cost
// about 0.1 s each time.
std::wstring readLineStart(const Document& document, int32_t line, int32_t limit) {
    // Pieces double from 64 units, so a short indent costs one small read and a long one few. With
    // 300 units to cover and only blanks in them, the reads are 64, 128 and 108. The result can
    // run past the unit that ended the search, since whole pieces are kept.
    std::wstring text;
    const int32_t start = document.getLineStart(line);
    // A negative limit counts as 0 and gives an empty string; a limit beyond the line stops at its
    // text, so callers may pass INT32_MAX for the whole line.
    const size_t length = static_cast<size_t>(std::max(0, std::min(limit, document.getLineTextLength(line))));
    for (size_t piece = 64; text.size() < length; piece *= 2) {
        const size_t at = text.size();
        text += document.getText(start + static_cast<int32_t>(at), static_cast<int32_t>(std::min(piece, length - at)));
        // Only the piece just read is tested, as the earlier ones were already found to hold
        // nothing but blanks.
        if (std::any_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                        [](wchar_t unit) { return unit == 0 || unit > 32; }))
            break;
    }
    return text;
}

} // namespace

// --- Reading -------------------------------------------------------------------------------

int32_t DocumentController::getLineCount() const {
    return m_document->getLineCount();
}

int32_t DocumentController::getTextLength() const {
    return m_document->getLength();
}

// A line outside the document has length 0 instead of being an error; isVirtualPosition relies on
// this for negative lines.
int32_t DocumentController::getLineTextLength(int32_t line) const {
    if (line < 0 || line >= m_document->getLineCount())
        return 0;
    return m_document->getLineTextLength(line);
}

// Out-of-range requests give an empty string, and a length past the end is cut. With 10 units in
// the document, offset 7 and length 5 give the last 3. Comparing against total - offset avoids the
// overflow that offset + length could cause.
void DocumentController::getText(std::wstring& string, int32_t length, int32_t offset) {
    const int32_t total = m_document->getLength();
    if (offset < 0 || length < 0 || offset >= total) {
        string.clear();
        return;
    }
    string = m_document->getText(offset, std::min(length, total - offset));
}

void DocumentController::getAllText(std::wstring& string) {
    beginEdit(EDIT_READ);
    string = m_document->getText(0, m_document->getLength());
    endEdit();
}

// On false the caller's string is left as it was, not cleared.
bool DocumentController::getLineText(int32_t line, std::wstring& string, bool withLineEnd) {
    if (line < 0 || line >= m_document->getLineCount())
        return false;
    const int32_t count = withLineEnd ? m_document->getLineLength(line) : m_document->getLineTextLength(line);
    string = m_document->getText(m_document->getLineStart(line), count);
    return true;
}

// Unlike getText, a range that doesn't fit is refused, not cut, and the chunk stays as it was.
// With 10 units, offset 8 and length 3 fail because 8 > 7. An empty range at the very end is
// accepted. The subtraction keeps a large offset plus length from overflowing.
void DocumentController::getTextChunk(TextChunk& chunk, int32_t offset, int32_t length) {
    if (offset < 0 || length < 0 || offset > m_document->getLength() - length)
        return;
    chunk.assign(m_document->readText(offset, length), length);
}

bool DocumentController::getLineChunk(int32_t line, TextChunk& chunk, bool withLineEnd) {
    if (line < 0 || line >= m_document->getLineCount())
        return false;
    const int32_t count = withLineEnd ? m_document->getLineLength(line) : m_document->getLineTextLength(line);
    chunk.assign(m_document->readText(m_document->getLineStart(line), count), count);
    return true;
}

const std::vector<LineMarker>* DocumentController::getLineMarkers(int32_t line) const {
    if (line < 0 || line >= m_document->getLineCount())
        return nullptr;
    const std::vector<LineMarker>* markers = m_document->getLineMarkers(line);
    // An empty list is reported as null too, so a caller needs one test to learn whether the line
    // has markers.
    return markers && !markers->empty() ? markers : nullptr;
}

// The search starts at a; b bounds a backward search and c a forward one, and the bound of the
// other direction is ignored. Clamping comes first, so stale offsets from before a deletion still
// give a range inside the document.
const zem::MatchResults& DocumentController::findInRange(Finder& finder, bool backward, int32_t a, int32_t b,
                                                         int32_t c) {
    const int32_t length = m_document->getLength();
    a = std::clamp(a, 0, length);
    b = std::clamp(b, 0, length);
    c = std::clamp(c, 0, length);
    return backward ? finder.find(*m_document, a, b, true) : finder.find(*m_document, a, c, false);
}

void DocumentController::getSelectedText(const std::vector<SelectionRange>& ranges, std::wstring& string) {
    string.clear();
    bool any = false;
    for (const SelectionRange& range : ranges) {
        if (range.isEmpty())
            continue;
        // Texts are joined by line breaks; an empty range adds nothing, not even a break.
        if (any)
            string += L'\n';
        // One range (all that most copies have) is the text itself: a copy of megabytes
        // into fresh memory costs a good part of a second under Wine.
        std::wstring piece;
        // The first non-empty range is read straight into string, which leaves piece empty and
        // makes the append below add nothing. Later ranges go through piece, because getText
        // replaces what its target holds.
        getText(any ? piece : string, range.end() - range.start(), range.start());
        string += piece;
        any = true;
    }
}

// The scopes are appended to what scopePath already holds. The result is true even where no scope
// covers the position, so it says nothing about whether a path was added.
bool DocumentController::getScopesAtPosition(const TextPosition& position, ScopePath& scopePath) {
    beginEdit(EDIT_READ);
    if (DocumentScope* scope = m_document->getScopeAt(positionToOffset(position)))
        scopePath.appendPath(scope->getPath());
    endEdit();
    return true;
}

// --- Positions ---------------------------------------------------------------------------------

int32_t DocumentController::positionToOffset(const TextPosition& position) const {
    const int32_t lastLine = m_document->getLineCount() - 1;
    if (position.line > lastLine)
        return m_document->getLineStart(lastLine) + m_document->getLineTextLength(lastLine);
    const int32_t line = std::max(position.line, 0);
    const int32_t column = std::max(0, std::min(position.offset, m_document->getLineTextLength(line)));
    return m_document->getLineStart(line) + column;
}

// The offset is clamped into the document first, so a position on an existing line comes back for
// negative and too large values as well.
TextPosition DocumentController::offsetToPosition(int32_t offset, bool virtualFlag) const {
    offset = std::max(0, std::min(offset, m_document->getLength()));
    const int32_t line = m_document->getLineOfOffset(offset);
    return TextPosition(line, offset - m_document->getLineStart(line), virtualFlag ? 1 : 0);
}

TextPosition DocumentController::clampPosition(const TextPosition& position) const {
    const int32_t lastLine = m_document->getLineCount() - 1;
    if (position.line > lastLine)
        return TextPosition(lastLine, m_document->getLineTextLength(lastLine), 1);
    const int32_t line = std::max(position.line, 0);
    const int32_t length = m_document->getLineTextLength(line);
    if (position.offset > length)
        return TextPosition(line, length, 1);
    return TextPosition(line, std::max(position.offset, 0), position.virtualFlag);
}

// A column equal to the line's length is still real, being the place just after its last unit;
// only columns beyond that, or lines past the last, are virtual.
bool DocumentController::isVirtualPosition(const TextPosition& position) const {
    return position.line >= m_document->getLineCount() || position.offset > getLineTextLength(position.line);
}

TextPosition DocumentController::getEndPosition() const {
    const int32_t lastLine = m_document->getLineCount() - 1;
    return TextPosition(lastLine, m_document->getLineTextLength(lastLine), 1);
}

std::pair<int32_t, int32_t> DocumentController::getLineRange(int32_t fromOffset, int32_t toOffset) const {
    const int32_t length = m_document->getLength();
    fromOffset = std::max(0, std::min(fromOffset, length));
    toOffset = std::max(0, std::min(toOffset, length));
    const int32_t first = m_document->getLineOfOffset(fromOffset);
    int32_t last = m_document->getLineOfOffset(toOffset);
    // The test against first keeps an empty range at a line start, such as 10 to 10, on its own
    // line; without it last would fall below first.
    if (last != first && toOffset == m_document->getLineStart(last))
        --last;
    return {first, last};
}

// Without measure the answer is column 0 and the document isn't read, nor is the line number
// checked.
TextPosition DocumentController::getLineIndentPosition(int32_t line, bool measure) const {
    if (!measure || line < 0 || line >= m_document->getLineCount())
        return TextPosition(line, 0);
    const std::wstring text = readLineStart(*m_document, line, INT32_MAX);
    return TextPosition(line, countLeadingBlanks(text.c_str(), static_cast<int>(text.size())));
}

// trimmed wins over nextLine: the trimmed end is returned before nextLine is looked at. On the
// last line nextLine has nowhere to go, and the end of that line is returned.
TextPosition DocumentController::getLineEndPosition(int32_t line, bool trimmed, bool nextLine) const {
    if (line < 0 || line >= m_document->getLineCount())
        return TextPosition(line, 0);
    const int32_t length = m_document->getLineTextLength(line);
    if (trimmed) {
        // Read back from the end a piece at a time, as far as the blanks there go.
        const int32_t lineStart = m_document->getLineStart(line);
        int32_t end = length;
        // A line of 100 units whose last 70 are blank is read twice: units 36 to 99 are all blank
        // and move end to 36, then units 0 to 35 leave 30 kept, so end is 30. The cap of 1 << 20
        // units bounds the size of one read. A line of blanks alone ends at column 0.
        for (int32_t piece = 64; end > 0; piece = std::min(piece * 2, 1 << 20)) {
            const int32_t from = std::max(0, end - piece);
            const std::wstring text = m_document->getText(lineStart + from, end - from);
            int32_t kept = end - from;
            // Units of code 0 count as blanks here, while readLineStart stops at them.
            while (kept > 0 && text[static_cast<size_t>(kept - 1)] <= 32)
                --kept;
            end = from + kept;
            if (kept > 0)
                break;
        }
        return TextPosition(line, end);
    }
    if (nextLine && line + 1 < m_document->getLineCount())
        return TextPosition(line + 1, 0);
    return TextPosition(line, length);
}

int32_t DocumentController::getCaretOffset() {
    return m_selection->getCaretOffset();
}

// --- Editing -------------------------------------------------------------------------------------

void DocumentController::setText(const std::wstring& string) {
    // The write edit encloses the change batch, and both are closed in the reverse order below.
    beginEdit(EDIT_WRITE);
    beginChangeBatch();
    // The selection is collapsed while the old text is still there, so that no range is left
    // pointing into text about to go.
    m_selection->collapse();
    m_document->removeText(m_document->getLength(), 0, 0);
    if (!string.empty())
        m_document->insertText(0, static_cast<int32_t>(string.size()), string.data(), 0);
    // The text was replaced directly in the document and not through m_spans, so the spans built
    // on the old text are dropped as a whole.
    m_spans->reset();
    if (!string.empty())
        m_selection->setCaretOffset(0);
    endChangeBatch();
    endEdit();
}

// Several carets don't count as an empty selection, even with no text selected: the further ranges
// and the range count must both show a single range. removeSelectedText therefore goes on to build
// spans for them instead of returning early.
bool DocumentController::isSelectionEmpty() const {
    return m_selection->getAnchor().samePlace(m_selection->getCaret()) &&
           m_selection->getBehavior()->getRangeCount() == 1 && m_selection->getFurtherRanges().empty();
}

// The selection goes first, so the caret is read only after the removal has moved it. A length of
// 0 or less still deletes the selection, and the result is then the caret; otherwise it is the
// start of the new text.
int32_t DocumentController::insertText(int32_t length, const wchar_t* characters) {
    beginChangeBatch();
    removeSelectedText();
    const int32_t caret = positionToOffset(m_selection->getCaret());
    const int32_t result = length > 0 ? insertAt(caret, length, characters) : caret;
    endChangeBatch();
    return result;
}

int32_t DocumentController::insertAt(int32_t offset, int32_t length, const wchar_t* characters) {
    beginChangeBatch();
    // The place reported by the spans, not the requested offset, is used for the caret and the
    // result. If 4 units land at 10, the caret goes to 14 while 10 is returned.
    const int32_t at = m_spans->insert(offset, length, characters);
    const TextPosition caret = offsetToPosition(at + std::max(length, 0));
    m_selection->collapse();
    m_selection->select(caret, caret, Selection::CARET_ANCHOR, Selection::ID_CURRENT);
    endChangeBatch();
    return at;
}

// A positive count removes forward from offset, a negative one backward. Offset 2 with count -5 is
// turned into 2 units from offset 0. When nothing is left to remove, the method returns before
// touching the selection or opening a batch.
int32_t DocumentController::removeAt(int32_t count, int32_t offset) {
    if (offset < 0 || count == 0)
        return offset;
    if (count < 0) {
        const int32_t start = std::max(0, offset + count);
        count = offset - start;
        offset = start;
        if (count == 0)
            return offset;
    }
    beginChangeBatch();
    const int32_t at = m_spans->remove(count, offset);
    const TextPosition caret = offsetToPosition(at);
    m_selection->collapse();
    m_selection->select(caret, caret, Selection::CARET_ANCHOR, Selection::ID_CURRENT);
    endChangeBatch();
    return at;
}

// A selection is removed in place of count, not in addition to it. The sign of count goes on to
// removeAt, so a positive one deletes forward. The caret is converted again afterwards, because
// either path may have moved it.
int32_t DocumentController::deleteBackwardOrSelection(int32_t count) {
    beginChangeBatch();
    if (!removeSelectedText() && count != 0)
        removeAt(count, positionToOffset(m_selection->getCaret()));
    const int32_t caret = positionToOffset(m_selection->getCaret());
    endChangeBatch();
    return caret;
}

// False means fewer than two carets were found and nothing was changed, so a single caret is left
// to the caller. The other end of each range may lie on either side of its caret; removeRanges
// puts them in order.
bool DocumentController::deleteAtEveryCaret(const std::function<int32_t(int32_t caret)>& to) {
    const std::vector<int32_t> carets = collectCarets();
    if (carets.size() < 2)
        return false;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    ranges.reserve(carets.size());
    // The callback runs for all carets before any text is removed, so the offsets it sees and
    // returns belong to the same state of the document.
    for (int32_t caret : carets)
        ranges.emplace_back(caret, to(caret));
    removeRanges(std::move(ranges));
    return true;
}

// The carets of a selection of empty ranges, or the mirrored carets at the caret's place in
// each span of the context that typing or deleting at several carets left.
std::vector<int32_t> DocumentController::collectCarets() {
    std::vector<int32_t> carets;
    const std::vector<SelectionRange>& ranges = m_selection->getRanges();
    if (ranges.size() > 1) {
        for (const SelectionRange& range : ranges) {
            // One range with text in it makes the whole answer empty: these are then selected
            // texts, not carets.
            if (!range.isEmpty())
                return std::vector<int32_t>();
            carets.push_back(range.caret);
        }
        return carets;
    }
    if (!isSelectionEmpty())
        return carets;
    const Span* current = m_spans->getCurrent();
    const Span* context = current ? current->getParent() : nullptr;
    if (!context || context->getName() != REFLECT_CONTEXT || context->getChildCount() < 2)
        return carets;
    const int32_t caret = positionToOffset(m_selection->getCaret());
    // A caret that has left the current span no longer belongs to the group, so its siblings are
    // not offered as carets.
    if (caret < current->getStart() || caret > current->getEnd())
        return carets;
    // The caret's distance into its span is repeated in each sibling, cut to the sibling's length.
    // For a span at 10 with the caret at 12, a sibling at 30 gets 32, or 31 if it is only 1 unit
    // long.
    const int32_t into = caret - current->getStart();
    for (const Span* child = context->getFirstChild(); child; child = child->getNextSibling())
        carets.push_back(child->getStart() + std::min(into, child->getLength()));
    return carets;
}

std::vector<SelectionRange> DocumentController::mirrorSelection() {
    std::vector<SelectionRange> mirrored;
    if (!m_spans || !m_selection->getFurtherRanges().empty())
        return mirrored;
    // The range typed into: the master of the innermost such context around the current span.
    // Looked for first: it is cheap, and every change asks.
    const Span* master = m_spans->getCurrent();
    // The climb passes over inner spans that are mirrors, or that have other parents, until it
    // meets a master with at least one sibling in a reflecting context.
    while (master && !(master->getParent() && master->getParent()->getName() == REFLECT_CONTEXT &&
                       master->getParent()->getChildCount() > 1 && master->isMasterOfGroup()))
        master = master->getParent();
    if (!master)
        return mirrored;
    const std::vector<SelectionRange>& ranges = m_selection->getRanges();
    if (ranges.size() != 1)
        return mirrored;
    const SelectionRange& range = ranges.front();
    // A selection reaching outside the master has no counterpart in the mirrors, so none is given.
    if (range.start() < master->getStart() || range.end() > master->getEnd())
        return mirrored;
    // Anchor and caret are carried over separately, which keeps the direction of the selection.
    // With the master at 10, anchor 14 and caret 11, a child at 40 of length 5 gets anchor 44 and
    // caret 41. The master is among the children, so its own range is in the result too.
    const int32_t anchor = range.anchor - master->getStart();
    const int32_t caret = range.caret - master->getStart();
    int32_t sequence = 0;
    for (const Span* child = master->getParent()->getFirstChild(); child; child = child->getNextSibling()) {
        mirrored.emplace_back(child->getStart() + std::min(anchor, child->getLength()),
                              child->getStart() + std::min(caret, child->getLength()), ++sequence);
    }
    return mirrored;
}

// Ranges that overlap or touch become one, as their carets would meet.
void DocumentController::removeRanges(std::vector<std::pair<int32_t, int32_t>> ranges) {
    if (ranges.empty())
        return;
    for (auto& range : ranges) {
        if (range.second < range.first)
            std::swap(range.first, range.second);
    }
    // Sorting by start lets one pass merge the ranges, as each needs comparing only with the last
    // one kept.
    std::sort(ranges.begin(), ranges.end());
    std::vector<SelectionRange> merged;
    for (const auto& range : ranges) {
        // Here caret holds the end of a merged range. 5 to 8 and 8 to 10 become 5 to 10, and the
        // max keeps 5 to 12 whole when 6 to 8 follows it. An empty range that touches no other is
        // kept, so its caret survives the deletion.
        if (!merged.empty() && range.first <= merged.back().caret)
            merged.back().caret = std::max(merged.back().caret, range.second);
        else
            merged.emplace_back(range.first, range.second, static_cast<int32_t>(merged.size()) + 1);
    }
    beginChangeBatch();
    m_selection->selectRanges(merged);
    removeSelectedText();
    endChangeBatch();
}

int32_t DocumentController::characterStartBefore(int32_t offset) const {
    if (offset <= 0)
        return 0;
    return characterBefore(*m_document, std::min(offset, m_document->getLength()));
}

// The ranges become spans under one context, the first as master and the rest as its mirrors, and
// emptying the master empties them all. False means there was nothing to remove, or that no such
// context came about; in the second case the selection has still been collapsed.
bool DocumentController::removeSelectedText() {
    beginChangeBatch();
    if (isSelectionEmpty()) {
        endChangeBatch();
        return false;
    }
    // The spans are made from the selection, so this must come before the collapse.
    Span* primary = m_spans->createSelectionSpans(REFLECT_CONTEXT);
    SpanContext* reflect = primary ? dynamic_cast<SpanContext*>(primary->getParent()) : nullptr;
    m_selection->collapse();
    if (!reflect) {
        endChangeBatch();
        return false;
    }
    Span* first = reflect->getFirstChild();
    // The group must be complete before the text is replaced, or the other ranges would not follow
    // the master. first can't be null, because primary itself is a child of this context.
    reflect->setMaster(0, first);
    for (Span* other = first->getNextSibling(); other; other = other->getNextSibling())
        reflect->addMirror(0, other);
    first->replaceText(this, 0, L"");
    // Read only after the replacement, since text removed ahead of the span would shift its start.
    const int32_t caret = first->getStart();
    // One range needs no group afterwards, so its context is left. With several, the first span
    // stays current: collectCarets and mirrorSelection start from the current span to find the
    // other places.
    if (reflect->getChildCount() == 1) {
        m_spans->leaveSpan(reflect);
    } else {
        m_spans->setSpan(first);
    }
    const TextPosition position = offsetToPosition(caret);
    m_selection->select(position, position, Selection::CARET_ANCHOR, Selection::ID_CURRENT);
    endChangeBatch();
    return true;
}

// The first line goes in as it is, because it continues the line at the caret; only from the first
// break on is the text reindented. For "ab\n\tcd" the cut is at 2, and "\n\tcd" goes to
// reindentText.
void DocumentController::prepareInsertText(std::wstring& string, const wchar_t* characters, int32_t count) const {
    string.clear();
    if (!characters || count <= 0)
        return;
    int32_t cut = 0;
    while (cut < count && characters[cut] != L'\r' && characters[cut] != L'\n')
        ++cut;
    string.assign(characters, static_cast<size_t>(cut));
    if (cut < count)
        m_settings.indentation.reindentText(characters + cut, static_cast<size_t>(count - cut), &string);
}

void DocumentController::moveLines(int32_t targetLine, LineRanges& lineRanges) {
    if (lineRanges.empty())
        return;
    const int32_t lineCount = m_document->getLineCount();
    int32_t delta = 0;
    bool down = false;
    if (targetLine > lineRanges.back().second) {
        if (targetLine >= lineCount)
            return;
        delta = targetLine - lineRanges.back().second;
        down = true;
    } else if (targetLine < lineRanges.front().first) {
        if (targetLine < 0)
            return;
        delta = targetLine - lineRanges.front().first;
    } else {
        return;
    }
    beginChangeBatch();
    const size_t count = lineRanges.size();
    for (size_t n = 0; n < count; ++n) {
        std::pair<int32_t, int32_t>& pair = down ? lineRanges[count - 1 - n] : lineRanges[n];
        const int32_t lines = m_document->getLineCount();
        if (pair.first < 0 || pair.second >= lines || pair.first > pair.second)
            continue;
        const int32_t start = m_document->getLineStart(pair.first);
        const int32_t end = m_document->getLineStart(pair.second) + m_document->getLineTextLength(pair.second);
        std::wstring text = m_document->getText(start, end - start);
        // A line's markers (bookmarks) belong to its text: the lines taken out give them up
        // with their headers, so they are put back on the lines where the text lands.
        std::vector<std::vector<LineMarker>> markers;
        for (int32_t line = pair.first; line <= pair.second; ++line) {
            const std::vector<LineMarker>* own = m_document->getLineMarkers(line);
            markers.push_back(own ? *own : std::vector<LineMarker>());
        }
        const bool endsDocument = pair.second == lines - 1;
        if (!endsDocument)
            m_spans->remove(end - start + 1, start);
        else if (start > 0)
            m_spans->remove(end - start + 1, start - 1);
        else
            m_spans->remove(end - start, start);
        const int32_t destination = pair.first + delta;
        if (destination < m_document->getLineCount()) {
            text += L'\n';
            m_spans->insert(m_document->getLineStart(destination), static_cast<int32_t>(text.size()), text.c_str());
        } else {
            text.insert(text.begin(), L'\n');
            m_spans->insert(m_document->getLength(), static_cast<int32_t>(text.size()), text.c_str());
        }
        for (size_t line = 0; line < markers.size(); ++line) {
            for (const LineMarker& marker : markers[line])
                m_document->addLineMarker(destination + static_cast<int32_t>(line), marker.text.c_str(), marker.value,
                                          marker.kind);
        }
        // A redo replays the text alone: the markers put on the lines where it landed are
        // put there again.
        recordLineMarkers(destination, static_cast<int32_t>(markers.size()), UndoContext::REDOING);
        // The caller's ranges are updated to name the lines at their new places; ranges skipped
        // above keep their old numbers.
        pair.first += delta;
        pair.second += delta;
    }
    endChangeBatch();
}

void DocumentController::duplicateLines(LineRanges& lineRanges) {
    beginChangeBatch();
    // Working from the last range up keeps the line numbers of ranges still to come valid, as the
    // copies are inserted below them.
    for (size_t n = lineRanges.size(); n-- > 0;) {
        std::pair<int32_t, int32_t>& pair = lineRanges[n];
        if (pair.first < 0 || pair.second >= m_document->getLineCount() || pair.first > pair.second)
            continue;
        const int32_t start = m_document->getLineStart(pair.first);
        const int32_t end = m_document->getLineStart(pair.second) + m_document->getLineTextLength(pair.second);
        const std::wstring text = L"\n" + m_document->getText(start, end - start);
        m_spans->insert(end, static_cast<int32_t>(text.size()), text.c_str());
        const int32_t lines = pair.second - pair.first + 1;
        pair.first += lines;
        pair.second += lines;
    }
    endChangeBatch();
}

bool DocumentController::transformSelection(void* object, TransformFunction function) {
    // Thrown before the batch is opened, so no batch is left open behind the exception.
    if (!function)
        throw zem::InvalidArgumentException(L"Transform delegate is empty.");
    beginChangeBatch();
    if (isSelectionEmpty()) {
        endChangeBatch();
        return false;
    }
    // The context gets an empty name and no mirrors, so each range is transformed on its own and
    // later typing isn't repeated in the others.
    Span* primary = m_spans->createSelectionSpans(std::wstring());
    Span* context = primary ? primary->getParent() : nullptr;
    m_selection->collapse();
    if (!context) {
        endChangeBatch();
        return false;
    }
    // Start and length are asked of each span as its turn comes, so a replacement of another
    // length doesn't put off the ranges after it.
    for (Span* child = context->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getLength() <= 0)
            continue;
        TextChunk text;
        getTextChunk(text, child->getStart(), child->getLength());
        std::wstring out;
        // When the function returns false, the range keeps its text and out is ignored. The method
        // still returns true, as the result tells that there was a selection to work on.
        if (function(object, text, out))
            child->replaceText(this, static_cast<int32_t>(out.size()), out.c_str());
    }
    // The selection was collapsed above, so it is rebuilt from the spans, which cover the new text
    // whatever its length.
    m_selection->selectSpans(nullptr, context);
    m_spans->setSpan(context->getParent());
    endChangeBatch();
    return true;
}

// --- Indentation ----------------------------------------------------------------------------------

int32_t DocumentController::getLineIndentWidth(int32_t line, int32_t maxUnits, bool force) const {
    // A line outside the document is measured as empty text. A maxUnits of -1 stands for no limit.
    std::wstring text;
    if (line >= 0 && line < m_document->getLineCount())
        text = readLineStart(*m_document, line, maxUnits == -1 ? INT32_MAX : maxUnits);
    return measureIndent(static_cast<int>(text.size()), text.c_str(), m_settings.indentation.getWidth(), force);
}

// Only the units before the offset are asked for, so a caret 2 units into an indent of 4 spaces
// measures 2 columns, not 4.
int32_t DocumentController::getIndentWidthAtOffset(int32_t offset) const {
    offset = std::max(0, std::min(offset, m_document->getLength()));
    const int32_t line = m_document->getLineOfOffset(offset);
    return std::max(0, getLineIndentWidth(line, offset - m_document->getLineStart(line), true));
}

void DocumentController::getIndentUnit(std::wstring& string) const {
    if (m_settings.indentation.isSoftTabs())
        string.assign(static_cast<size_t>(m_settings.indentation.getWidth()), L' ');
    else
        string.assign(1, L'\t');
}

void DocumentController::makeIndentString(int32_t columns, std::wstring& string) const {
    string.clear();
    if (columns <= 0)
        return;
    // A width of 0 is passed for soft tabs, so the hard tab width takes part only when tabs are in
    // use.
    makeIndent(columns, m_settings.indentation.isSoftTabs() ? 0 : m_settings.indentation.getWidth(), string);
}

void DocumentController::getTabInsertText(int32_t offset, std::wstring& string) const {
    if (!m_settings.indentation.isSoftTabs()) {
        getIndentUnit(string);
        return;
    }
    offset = std::max(0, std::min(offset, m_document->getLength()));
    const int32_t line = m_document->getLineOfOffset(offset);
    // The visual column is needed, not the unit count, because a tab earlier in the line takes up
    // more than one column.
    const int32_t column = m_document->getVisualColumn(line, offset - m_document->getLineStart(line));
    const int32_t width = m_settings.indentation.getWidth();
    // Fills up to the next stop: with width 4, column 6 gets 2 spaces, and column 8, already on a
    // stop, gets a full 4.
    string.assign(static_cast<size_t>(width - column % width), L' ');
}

void DocumentController::setLineIndent(int32_t columns, int32_t line) {
    if (line < 0 || line >= m_document->getLineCount())
        return;
    const int32_t length = m_document->getLineTextLength(line);
    // An empty line is left empty, so indenting a block adds no trailing blanks to it. A line
    // holding only blanks does have length and gets the new indent.
    if (length <= 0)
        return;
    const int32_t start = m_document->getLineStart(line);
    const std::wstring text = readLineStart(*m_document, line, length);
    const int32_t blanks = countLeadingBlanks(text.c_str(), static_cast<int>(text.size()));
    std::wstring indent;
    makeIndentString(columns, indent);
    beginChangeBatch();
    // The old blanks are replaced as a whole, not adjusted, so a mix of tabs and spaces becomes
    // the form the settings ask for. Both steps work from the line's start, which neither of them
    // moves.
    if (blanks > 0)
        m_spans->remove(blanks, start);
    if (!indent.empty())
        m_spans->insert(start, static_cast<int32_t>(indent.size()), indent.c_str());
    endChangeBatch();
}

void DocumentController::shiftLineIndent(int32_t levels, const LineRanges& lineRanges) {
    const int32_t width = m_settings.indentation.getWidth();
    beginChangeBatch();
    for (const std::pair<int32_t, int32_t>& pair : lineRanges) {
        // The shift is added to the measured width without rounding to a stop: at width 4, an
        // indent of 6 becomes 10 for one level, and for -2 levels the sum of -2 is raised to 0.
        // Lines outside the document are passed over by setLineIndent.
        for (int32_t line = pair.first; line <= pair.second; ++line)
            setLineIndent(std::max(0, getLineIndentWidth(line, -1, true) + levels * width), line);
    }
    endChangeBatch();
}

// --- Format ------------------------------------------------------------------------------------------

void DocumentController::setEncoding(uint32_t codePage) {
    beginEdit(EDIT_WRITE);
    DocumentState& state = m_document->lockState();
    // Compared before the new value is stored; setting the same code page again must not make the
    // document count as modified.
    const bool changed = state.codePage != codePage;
    state.codePage = codePage;
    m_document->unlockState();
    if (changed)
        forgetSavedFile();
    endEdit();
}

void DocumentController::setLineEnding(int32_t kind) {
    beginEdit(EDIT_WRITE);
    DocumentState& state = m_document->lockState();
    // Only the stored kind changes and no text is touched, so undo has nothing to record and the
    // saved position has to be given up explicitly.
    const bool changed = state.lineEnding != kind;
    state.lineEnding = kind;
    m_document->unlockState();
    if (changed)
        forgetSavedFile();
    endEdit();
}

// The file's bytes no longer match the document, though its text is the same: the document
// stays modified, whatever is undone, until it is saved, so closing it asks first instead of
// dropping the new format.
void DocumentController::forgetSavedFile() {
    if (UndoContext* undo = m_document->getUndoContext())
        undo->setSavedPosition(UndoContext::NO_SAVED_POSITION);
}

void DocumentController::setIndentation(int32_t width, bool softTabs) {
    DocumentState& state = m_document->lockState();
    // The width is held between 1 and 16, so 0 becomes 1 and 40 becomes 16. The rounding mode is
    // carried over from the old value, since the caller doesn't supply one.
    state.indentation =
        zem::Indentation(softTabs, std::max(1, std::min(16, width)), state.indentation.getRoundingMode());
    m_document->unlockState();
}

bool DocumentController::getContextScopePath(ScopePath& scopePath) {
    beginChangeBatch();
    // The path is built in a set order: the scopes at the caret, then one for the kind of
    // selection, then those of the spans. A kind not listed in the switch adds no entry.
    getScopesAtPosition(m_selection->getCaret(), scopePath);
    switch (m_selection->getKind()) {
    case Selection::ID_NORMAL:
        scopePath.push(L"ui.selection.normal");
        break;
    case Selection::ID_RECTANGLE:
        scopePath.push(L"ui.selection.rectangle");
        break;
    case Selection::KIND_MIXED:
        scopePath.push(L"ui.selection.mixed");
        break;
    default:
        break;
    }
    m_spans->appendScopes(scopePath);
    endChangeBatch();
    return true;
}

} // namespace corvel
