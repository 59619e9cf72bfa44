/*
 * Keeps a tree of spans over the document's text and tracks the span being edited. insert and
 * remove find the span enclosing the edit, closing contexts it falls outside of, then change the
 * text and the span's length together and refresh its mirrors. setSpan moves the current span and
 * works out the active context, the nearest one outward that navigates, which is held in an update
 * while active. The whole tree can be written as a record and read back to replace the present
 * one.
 */
#include "corvel/document/SpanBinding.h"

#include "corvel/config/StreamFields.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/ScopePath.h"
#include "corvel/document/Selection.h"
#include "corvel/document/SpanContext.h"
#include "corvel/document/SpanHighlighter.h"
#include "zem/base/Format.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace corvel {

namespace {

// A parent is listed before its children, so its index in a record is the smaller one: root 0,
// child 1, grandchild 2. readState depends on this order.
void collectPreOrder(Span* span, std::vector<Span*>& out) {
    out.push_back(span);
    for (Span* child = span->getFirstChild(); child; child = child->getNextSibling())
        collectPreOrder(child, out);
}

// Parent and context are indices into the record's span list; 0 is the root and also stands in
// where there is none.
struct RecordEntry {
    uint32_t creator = 0;
    int32_t parent = 0;
    int32_t context = 0;
};

// Reads the count and the per-span entries; false when short or out of bounds.
bool readEntries(Stream& stream, std::vector<RecordEntry>& entries) {
    int32_t count = 0;
    // A record holds at least the root, and the upper limit keeps a damaged count from growing the
    // list without bound.
    if (!readInt32(stream, count) || count < 1 || count > SpanBinding::MAX_RECORD_SPANS)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        RecordEntry entry;
        if (!readUInt32(stream, entry.creator) || !readInt32(stream, entry.parent) || !readInt32(stream, entry.context))
            return false;
        entries.push_back(entry);
    }
    return true;
}

} // namespace

SpanBinding::SpanBinding(DocumentController* controller, std::unique_ptr<SpanContext> root)
    : m_controller(controller), m_root(std::move(root)) {
    m_root->setBinding(this);
    setSpan(m_root.get());
    m_highlighter.reset(new SpanHighlighter(controller));
}

SpanBinding::~SpanBinding() {
    // The update has to end while the context still exists, since resetting the root deletes the
    // tree. The highlighter's spans are likewise cleared first.
    if (m_activeContext)
        m_activeContext->endUpdate();
    m_activeContext = nullptr;
    if (m_highlighter)
        m_highlighter->clearSpans();
    m_controller->beginEdit(DocumentController::EDIT_READ);
    m_root.reset();
    m_controller->endEdit();
    m_highlighter.reset();
}

void SpanBinding::setSpan(Span* span) {
    SpanContext* previousActive = m_activeContext;
    // Moving between spans of the same context deactivates nothing.
    if (m_current && span && m_currentContext && span->getContext() != m_currentContext)
        m_currentContext->deactivateSpan(m_current);
    m_current = span;
    m_currentContext = span ? span->getContext() : nullptr;
    if (m_currentContext)
        m_currentContext->activateSpan(span);
    SpanContext* context = m_currentContext;
    while (context && !context->navigates()) {
        Span* parent = context->getParent();
        context = parent ? parent->getContext() : nullptr;
    }
    m_activeContext = context;
    // Going from one placeholder to another of the same active context keeps its update open; only
    // a real change ends the old update and begins the new.
    if (previousActive == m_activeContext)
        return;
    if (previousActive)
        previousActive->endUpdate();
    if (m_activeContext)
        m_activeContext->beginUpdate();
}

void SpanBinding::reset() {
    // Cleared before the children are removed, so that setSpan below does not call into spans that
    // are gone. The update is ended here for the same reason.
    m_current = nullptr;
    m_currentContext = nullptr;
    if (m_activeContext)
        m_activeContext->endUpdate();
    m_activeContext = nullptr;
    m_root->removeAllChildren();
    setSpan(m_root.get());
    m_root->setLength(m_controller->getDocument()->getLength());
    m_highlighter->invalidateRanges();
}

// Walks outward from the current span until one covers the range, and ends at the root otherwise.
// A miss closes the whole context: with a context at 10 to 30 and its placeholder at 12 to 15
// current, an edit at 20 removes the context and goes on with the context's parent.
Span* SpanBinding::findEnclosingSpan(int32_t start, int32_t end) {
    Span* span = m_current ? m_current : m_root.get();
    while (span != m_root.get()) {
        if (span->covers(start, end))
            return span;
        SpanContext* context = span->getContext();
        Span* parent = context ? context->getParent() : nullptr;
        // With no way further out, all spans are dropped and only the bare root stays.
        if (!context || context == m_root.get() || !parent) {
            setSpan(m_root.get());
            m_root->removeAllChildren();
            return m_root.get();
        }
        // Editing outside the placeholder closes its context; its text stays.
        setSpan(parent);
        parent->detachChild(context)->remove();
        span = parent;
    }
    return m_root.get();
}

void SpanBinding::refreshMirrors(Span* span) {
    span->updateMirrors(m_controller, false);
}

// Returns the offset corrected for mirrors that moved the span. If 2 characters go in at 20, in a
// span starting at 18, and a mirror before it grows by 2, the span starts at 20 and the result is
// 22. The inserted length itself is not added.
int32_t SpanBinding::insert(int32_t offset, int32_t count, const wchar_t* characters) {
    Document* document = m_controller->getDocument();
    if (count <= 0 || offset < 0 || offset > document->getLength())
        return offset;
    Span* span = findEnclosingSpan(offset, offset);
    span->removeAllChildren();
    const int32_t startBefore = span->getStart();
    document->insertText(offset, count, characters, 0);
    // The length must include the new text before the mirrors are refreshed from the span.
    span->setLength(span->getLength() + count);
    refreshMirrors(span);
    return offset + (span->getStart() - startBefore);
}

// Takes the count before the offset, the reverse of insert; the result is corrected for moved
// mirrors in the same way.
int32_t SpanBinding::remove(int32_t count, int32_t offset) {
    Document* document = m_controller->getDocument();
    if (count <= 0 || offset < 0 || offset >= document->getLength())
        return offset;
    // Removing 5 at offset 8 of a 10 character document removes 2.
    count = std::min(count, document->getLength() - offset);
    // The span has to cover all of the removed text, so a removal crossing a placeholder's edge
    // closes its context.
    Span* span = findEnclosingSpan(offset, offset + count);
    span->removeAllChildren();
    const int32_t startBefore = span->getStart();
    document->removeText(count, offset, 0);
    span->setLength(std::max(0, span->getLength() - count));
    refreshMirrors(span);
    return offset + (span->getStart() - startBefore);
}

Span* SpanBinding::leaveSpan(Span* span) {
    if (!span || span == m_root.get() || !span->getParent()) {
        setSpan(m_root.get());
        m_root->removeAllChildren();
        return m_root.get();
    }
    Span* parent = span->getParent();
    // The parent becomes current first, so that m_current never refers to the span being removed.
    setSpan(parent);
    parent->detachChild(span)->remove();
    return parent;
}

bool SpanBinding::gotoNextSpan(bool backward) {
    SpanContext* context = m_currentContext;
    while (context && !context->navigates()) {
        Span* parent = context->getParent();
        context = parent ? parent->getContext() : nullptr;
    }
    if (!context || context == m_root.get() || !context->hasGroups())
        return false;
    const int32_t index = backward ? context->previousPlaceholder() : context->nextPlaceholder();
    Selection* selection = m_controller->beginChangeBatch();
    Span* child = index >= 0 ? context->getIndexedChild(index) : nullptr;
    if (!child) {
        // Read before leaveSpan, which removes the context.
        const int32_t end = context->getEnd();
        leaveSpan(context);
        selection->setCaretOffset(end);
    } else {
        selection->collapse();
        setSpan(child);
        selection->selectOffsets(child->getStart(), child->getEnd(), Selection::ID_NORMAL);
        // Reaching child 0 also closes the context. It is selected first, because the child goes
        // with the context.
        if (index == 0)
            leaveSpan(context);
    }
    m_controller->endChangeBatch();
    return true;
}

// Names are pushed from the innermost context outward; contexts that do not navigate or have no
// name are passed over.
void SpanBinding::appendScopes(ScopePath& scopePath) {
    SpanContext* context = m_currentContext;
    while (context) {
        if (context->navigates() && !context->getName().empty())
            scopePath.push(context->getName().c_str(), static_cast<uint32_t>(context->getName().size()), true);
        Span* parent = context->getParent();
        context = parent ? parent->getContext() : nullptr;
    }
}

// Wraps the selection's ranges in one new context with a child span for each. Ranges 5 to 8 and 12
// to 15 give a context of length 10 at 5 with two children of length 3. The bounds come from the
// first and last range, so the ranges must be in text order.
Span* SpanBinding::createSelectionSpans(const std::wstring& name) {
    Selection* selection = m_controller->getSelection();
    const std::vector<SelectionRange> ranges = selection->getRanges();
    if (ranges.empty())
        return nullptr;
    const int32_t first = ranges.front().start();
    const int32_t last = ranges.back().end();
    Span* enclosing = findEnclosingSpan(first, last);
    enclosing->removeAllChildren();
    SpanContext* context = Span::attachWithText(nullptr, std::make_unique<SpanContext>(name, this, last - first),
                                                enclosing, first, nullptr);
    Span* primary = nullptr;
    int32_t primarySequence = 0;
    for (const SelectionRange& range : ranges) {
        std::unique_ptr<Span> made = std::make_unique<Span>(std::wstring(), range.end() - range.start());
        made->setOrder(range.sequence);
        made->setDirection(range.isForward() ? 1 : 0);
        Span* child = Span::attachWithText(nullptr, std::move(made), context, range.start(), nullptr);
        // The range with the highest sequence becomes the primary: sequences 1, 3, 2 pick the
        // second.
        if (!primary || range.sequence > primarySequence) {
            primary = child;
            primarySequence = range.sequence;
        }
    }
    return primary;
}

// The record is the span count, three numbers per span, each span's own data in the same order,
// and last the index of the current span. readState must read in exactly this order.
void SpanBinding::writeState(Stream& stream) {
    std::vector<Span*> list;
    collectPreOrder(m_root.get(), list);
    SpanTable table;
    for (Span* span : list)
        table.add(span);
    writeInt32(stream, table.size());
    for (Span* span : list) {
        const int32_t parent = span->getParent() ? table.indexOf(span->getParent()) : 0;
        const SpanContext* context = span->getContext();
        const int32_t contextIndex = context && context != span ? std::max(0, table.indexOf(context)) : 0;
        writeUInt32(stream, span->getCreator());
        writeInt32(stream, std::max(0, parent));
        writeInt32(stream, contextIndex);
    }
    for (Span* span : list)
        span->write(stream, table);
    writeInt32(stream, std::max(0, table.indexOf(m_current)));
}

bool SpanBinding::readState(Stream& stream) {
    std::vector<RecordEntry> entries;
    if (!readEntries(stream, entries))
        return false;
    // The new tree is built aside and only replaces the old one when all of it read.
    std::vector<std::unique_ptr<Span>> made;
    SpanTable table;
    for (const RecordEntry& entry : entries) {
        std::unique_ptr<Span> span = Span::create(entry.creator);
        if (!span)
            return false;
        table.add(span.get());
        made.push_back(std::move(span));
    }
    // The first entry becomes the root, so it has to be a context.
    SpanContext* root = dynamic_cast<SpanContext*>(made[0].get());
    if (!root)
        return false;
    for (size_t i = 1; i < entries.size(); ++i) {
        const RecordEntry& entry = entries[i];
        const int32_t index = static_cast<int32_t>(i);
        // A parent must come earlier in the list, so it is already in place when its child is
        // attached: entry 3 may name 0 to 2. The context check is what permits the static_cast
        // below.
        if (entry.parent < 0 || entry.parent >= index || entry.context < 0 || entry.context >= index ||
            !dynamic_cast<SpanContext*>(table.at(entry.context)))
            return false;
    }
    root->setBinding(this);
    for (size_t i = 1; i < entries.size(); ++i) {
        const RecordEntry& entry = entries[i];
        Span* span = table.at(static_cast<int32_t>(i));
        if (SpanContext* ownContext = dynamic_cast<SpanContext*>(span))
            ownContext->setBinding(this);
        else
            span->setContext(static_cast<SpanContext*>(table.at(entry.context)));
        Span::attachWithText(nullptr, std::move(made[i]), table.at(entry.parent), -1, nullptr);
    }
    // Ownership of the other spans has passed into the tree, so a failed read from here on deletes
    // the new tree whole and leaves the old one as it was.
    std::unique_ptr<Span> newRoot = std::move(made[0]);
    // Spans read their own data only once the tree is linked and the table full, so any index can
    // be looked up.
    for (int32_t i = 0; i < table.size(); ++i) {
        if (!table.at(i)->read(stream, table))
            return false;
    }
    int32_t current = 0;
    if (!readInt32(stream, current) || current < 0 || current >= table.size())
        return false;

    if (m_activeContext)
        m_activeContext->endUpdate();
    m_activeContext = nullptr;
    m_highlighter->invalidateRanges();
    m_root.reset(static_cast<SpanContext*>(newRoot.release()));
    // These still refer to the old tree, just deleted, and setSpan would use them.
    m_current = nullptr;
    m_currentContext = nullptr;
    setSpan(table.at(current));
    return true;
}

// Prints the count and the entries but not the spans' own data after them. A record cut short
// gives the lines read so far, and an unknown creator is printed as such without stopping.
void SpanBinding::dumpState(Stream& stream, const wchar_t* prefix, std::wstring& text) {
    int32_t count = 0;
    if (!readInt32(stream, count))
        return;
    text += zem::format(L"%sSpan count = %d\n", prefix, count);
    for (int32_t i = 0; i < count && i < MAX_RECORD_SPANS; ++i) {
        RecordEntry entry;
        if (!readUInt32(stream, entry.creator) || !readInt32(stream, entry.parent) || !readInt32(stream, entry.context))
            return;
        std::unique_ptr<Span> span = Span::create(entry.creator);
        text += zem::format(L"%s [%d] PI=%d CI=%d   [[ %s ]]\n", prefix, i, entry.parent, entry.context,
                            span ? span->getClassName() : L"UNKNOWN");
    }
}

} // namespace corvel
