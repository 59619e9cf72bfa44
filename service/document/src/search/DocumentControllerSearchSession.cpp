/*
 * Tracks where a search stands and shows its matches as numbered masters in a SpanContext placed
 * in the document's span tree. Listeners on the selection and on that context keep the stored
 * offsets and m_matchContext up to date. Because the context can also vanish without a callback,
 * the code goes through liveMatchContext before it dereferences the stored pointer. showMatches
 * builds the context, and setMode leaves it and resets the offsets.
 */
#include "corvel/document/DocumentControllerSearchSession.h"

#include "corvel/document/DocumentController.h"
#include "corvel/document/Finder.h"
#include "corvel/document/Replacer.h"
#include "corvel/document/Selection.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/SpanContext.h"

#include <algorithm>

namespace corvel {

// Compares addresses only and never dereferences wanted, so it can be asked about a span that may
// already be gone. The node itself must not be null.
bool DocumentControllerSearchSession::inTree(const Span* node, const Span* wanted) {
    if (node == wanted)
        return true;
    for (const Span* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        if (inTree(child, wanted))
            return true;
    }
    return false;
}

DocumentControllerSearchSession::DocumentControllerSearchSession(DocumentController* controller)
    : m_controller(controller) {
    (void)m_words;
    m_controller->getSelection()->selectionChanged.add(&onSelectionChanged, this);
    m_startOffset = m_controller->getSelection()->getCaretOffset();
    if (m_anchorOffset == ANCHOR_UNSET)
        m_anchorOffset = m_startOffset;
}

DocumentControllerSearchSession::~DocumentControllerSearchSession() {
    // Both listener lists hold this as a raw pointer, so the session must be out of them before it
    // goes.
    dropMatchContextListener();
    if (m_controller->getSelection())
        m_controller->getSelection()->selectionChanged.remove(&onSelectionChanged, this);
}

// A selection moved by anything but a search restarts searching at the caret.
void DocumentControllerSearchSession::onSelectionChanged(void* self, Selection* selection,
                                                         const SelectionBehaviorRange*) {
    DocumentControllerSearchSession* session = static_cast<DocumentControllerSearchSession*>(self);
    // While m_busy is set the selection change is ignored, which keeps the last match; otherwise
    // (-1, -1) records that there is none.
    if (session->m_busy || !selection)
        return;
    session->m_lastPosition = selection->getCaretOffset();
    session->m_currentStart = session->m_lastPosition;
    session->m_lastMatch = std::make_pair(-1, -1);
}

void DocumentControllerSearchSession::onMatchContextRemoved(void* self, Span* span) {
    DocumentControllerSearchSession* session = static_cast<DocumentControllerSearchSession*>(self);
    if (session->m_matchContext == span)
        session->m_matchContext = nullptr;
}

// A tree read back from the undo journal replaces every span without notice: the
// pointer is only trusted while the context is still in the tree.
SpanContext* DocumentControllerSearchSession::liveMatchContext() const {
    const SpanBinding* binding = m_controller->spans();
    if (!m_matchContext || !binding || !inTree(binding->getRoot(), m_matchContext))
        return nullptr;
    return m_matchContext;
}

void DocumentControllerSearchSession::dropMatchContextListener() {
    // The listener can be removed only from a context still in the tree. A stale pointer is simply
    // forgotten, since using it could touch a destroyed span.
    SpanContext* context = liveMatchContext();
    if (context)
        context->removalListeners().remove(&onMatchContextRemoved, this);
    m_matchContext = nullptr;
}

void DocumentControllerSearchSession::setMode(uint32_t mode) {
    if (mode == m_mode)
        return;
    SpanContext* context = liveMatchContext();
    if (context) {
        SpanBinding* binding = m_controller->getSpanBinding();
        // Unhooked before leaveSpan, so that leaving the context cannot call back into this
        // session.
        context->removalListeners().remove(&onMatchContextRemoved, this);
        m_matchContext = nullptr;
        binding->leaveSpan(context);
        m_controller->endChangeBatch();
    }
    m_matchContext = nullptr;
    m_anchorOffset = ANCHOR_UNSET;
    m_currentStart = ANCHOR_UNSET;
    m_mode = mode;
}

SpanContext* DocumentControllerSearchSession::showMatches(const Ranges& ranges) {
    if (ranges.empty())
        return liveMatchContext();
    Selection* selection = m_controller->beginChangeBatch();
    SpanBinding* binding = m_controller->getSpanBinding();
    selection->collapse();
    // The outer bounds come from the first and last ranges alone, so ranges must be in document
    // order. A pair may be reversed: (12, 8) followed by (20, 25) gives 8 to 25.
    const std::pair<int32_t, int32_t>& first = ranges.front();
    const std::pair<int32_t, int32_t>& last = ranges.back();
    const int32_t from = std::min(first.first, first.second);
    const int32_t to = std::max(last.first, last.second);
    // Must precede removeAllChildren, which may remove the previous match context while this
    // session still listens to it.
    dropMatchContextListener();
    Span* enclosing = binding->findEnclosingSpan(from, to);
    enclosing->removeAllChildren();
    // The new context covers the whole enclosing span, not just the matches. The tree takes
    // ownership, and the session keeps a plain pointer that the removal listener clears.
    SpanContext* context =
        Span::attachWithText(nullptr, std::make_unique<SpanContext>(std::wstring(), binding, enclosing->getLength()),
                             enclosing, enclosing->getStart(), nullptr);
    context->removalListeners().add(&onMatchContextRemoved, this);
    m_matchContext = context;
    // Numbering starts at 1 because SpanContext treats 0 as the final stop of the tour.
    int32_t index = 1;
    for (const std::pair<int32_t, int32_t>& range : ranges) {
        const int32_t start = std::min(range.first, range.second);
        const int32_t length = std::abs(range.second - range.first);
        // Empty matches get no span and use up no number: (3, 6), (9, 9), (14, 12) give master 1
        // at 3 with length 3 and master 2 at 12 with length 2.
        if (length == 0)
            continue;
        Span* span = Span::attachWithText(nullptr, std::make_unique<Span>(std::wstring(), length), context,
                                          start < 0 ? -1 : start, nullptr);
        context->setMaster(index++, span);
    }
    m_controller->endChangeBatch();
    m_controller->endChangeBatch();
    return context;
}

} // namespace corvel
