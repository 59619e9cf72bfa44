/*
 * Keeps a tree of text ranges in step with the document they cover, and copies the text of a
 * group's master into its mirrors. A parent owns its first child and each span owns its next
 * sibling; the links to parent, previous sibling and last child are plain pointers, mended at each
 * link and unlink. A new length travels up to the parents and shifts later siblings, while a new
 * start travels down to the children. Edits change the document first, then the spans, and then
 * climb through updateMirrors, which reads the master's text back by its offsets.
 */
#include "corvel/document/Span.h"

#include "corvel/config/StreamFields.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/SpanContext.h"
#include "zem/base/Assert.h"
#include "zem/base/Crc.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>

namespace corvel {

// The key under which factories() finds this class; another string here would give another tag.
const uint32_t Span::CLASS_TAG = zem::crc32String(L"Span");
bool Span::s_siblingMirrorsInOnePass = true;

namespace {

// Bits of the written flags: an active master writes 3.
enum : uint32_t { FIELD_ACTIVE = 1, FIELD_MASTER = 2 };

std::unique_ptr<Span> makeSpan() {
    return std::make_unique<Span>();
}
std::unique_ptr<Span> makeSpanContext() {
    return std::make_unique<SpanContext>();
}

// Built at the first call, with both built-in classes already in it.
std::map<uint32_t, Span::Factory>& factories() {
    static std::map<uint32_t, Span::Factory> table{{Span::CLASS_TAG, &makeSpan},
                                                   {SpanContext::CLASS_TAG, &makeSpanContext}};
    return table;
}

// Gives the text at [start, start + length) the new text by changing only what differs
// between the two: a unit typed at several carets then reaches each mirror as that one unit,
// as it reaches the field typed into, and the keystrokes are undone as one caret's are.
void rewriteChanged(Document* document, int32_t start, int32_t length, const std::wstring& text) {
    const std::wstring old = length > 0 ? document->getText(start, length) : std::wstring();
    const size_t shorter = std::min(old.size(), text.size());
    size_t head = 0;
    while (head < shorter && old[head] == text[head])
        ++head;
    size_t tail = 0;
    // The tail stops where the head ended, or repeated units would count twice: "aa" to "aaa" has
    // head 2 and tail 0, so one unit goes in at start + 2. "cat" to "cart" has head 2 and tail 1,
    // and just the "r" is inserted.
    while (tail < shorter - head && old[old.size() - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;
    const int32_t removed = static_cast<int32_t>(old.size() - head - tail);
    const int32_t inserted = static_cast<int32_t>(text.size() - head - tail);
    const int32_t at = start + static_cast<int32_t>(head);
    if (removed > 0)
        document->removeText(removed, at, 0);
    if (inserted > 0)
        document->insertText(at, inserted, text.c_str() + head, 0);
}

} // namespace

// A span's index is its place in the order of adding, so the vector and the map must grow
// together.
void SpanTable::add(Span* span) {
    m_indices[span] = static_cast<int32_t>(m_spans.size());
    m_spans.push_back(span);
}

Span* SpanTable::at(int32_t index) const {
    return index >= 0 && index < size() ? m_spans[static_cast<size_t>(index)] : nullptr;
}

int32_t SpanTable::indexOf(const Span* span) const {
    const auto found = m_indices.find(span);
    return found == m_indices.end() ? -1 : found->second;
}

Span::Span(const std::wstring& name, int32_t length) : m_length(length), m_name(name) {}

Span::~Span() {
    // The spans below end in pre-order, as a recursion would end them, so that a context
    // still finds the masters under it; but each is stripped of its children and siblings
    // first, which go to the front of the spans still to end, so no destructor nests.
    std::unique_ptr<Span> pending = std::move(m_firstChild);
    m_lastChild = nullptr;
    while (pending) {
        std::unique_ptr<Span> span = std::move(pending);
        pending = std::move(span->m_next);
        if (span->m_firstChild) {
            // The siblings still to end are hung behind the last child. With A holding B and C,
            // and D after A, what is pending once A is taken becomes B, C, D.
            span->m_lastChild->m_next = std::move(pending);
            pending = std::move(span->m_firstChild);
            span->m_lastChild = nullptr;
        }
        span->m_parent = nullptr;
        span->m_previous = nullptr;
    }
}

// A tag registered again takes the new factory in place of the old one.
void Span::registerClass(uint32_t tag, Factory factory) {
    factories()[tag] = factory;
}

std::unique_ptr<Span> Span::create(uint32_t tag) {
    const auto found = factories().find(tag);
    return found == factories().end() ? nullptr : found->second();
}

// Listeners hear of the removal while the children are still in place. The span itself is not
// freed here; whoever holds it does that.
void Span::remove() {
    ZEM_ASSERT_MSG(!m_parent, L"a span is unlinked from its parent before it is removed");
    m_removed.invoke(this);
    removeAllChildren();
}

void Span::replaceText(DocumentController* controller, int32_t length, const wchar_t* text) {
    const std::wstring shown = length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
    // The document is edited while m_length still tells the old extent; setLength then moves
    // parents and siblings, and the mirrors come last since they read by the new offsets.
    rewriteChanged(controller->getDocument(), m_start, m_length, shown);
    setLength(length);
    updateMirrors(controller, false);
}

// Takes ownership and returns the linked span, or null when the span or the parent is missing. An
// offset of -1 means behind the last child, or at the parent's start when it has none. Without a
// controller neither the document nor the parent's length changes.
Span* Span::attachWithText(DocumentController* controller, std::unique_ptr<Span> span, Span* parent, int32_t offset,
                           const wchar_t* text) {
    if (!span || !parent)
        return nullptr;
    ZEM_ASSERT_MSG(!span->m_parent, L"a span held outside a tree has no parent");
    if (offset == -1)
        offset = parent->m_lastChild ? parent->m_lastChild->getEnd() : parent->m_start;
    if (controller) {
        if (span->m_length > 0 && text)
            controller->getDocument()->insertText(offset, span->m_length, text, 0);
        // Text put inside the parent widens it; text put at or past its end stretches it
        // to end after the new span.
        if (offset < parent->getEnd())
            parent->setLength(parent->m_length + span->m_length);
        else
            parent->setLength(offset + span->m_length - parent->m_start);
    }
    if (!span->m_context)
        span->m_context = parent->m_context;
    // Done before linking; children the span already has move along with it.
    span->setStart(offset);
    Span* linked = span.get();
    linked->m_parent = parent;
    linked->m_previous = parent->m_lastChild;
    // The new span is linked last whatever its offset, and link order decides which siblings a
    // later change of length moves.
    std::unique_ptr<Span>& tail = parent->m_lastChild ? parent->m_lastChild->m_next : parent->m_firstChild;
    tail = std::move(span);
    parent->m_lastChild = linked;
    ++parent->m_childCount;
    return linked;
}

std::unique_ptr<Span> Span::removeChild(Span* child) {
    return unlinkChild(child, true);
}

std::unique_ptr<Span> Span::detachChild(Span* child) {
    return unlinkChild(child, false);
}

// Hands the child to the caller, or returns null when it is not a child of this span. The parent's
// length stays as it is in both modes; moveSiblings only closes the gap in the later siblings'
// starts.
std::unique_ptr<Span> Span::unlinkChild(Span* child, bool moveSiblings) {
    if (!child || child->m_parent != this)
        return nullptr;
    // Must come before the unlinking, which takes away the child's m_next that this walk follows.
    if (moveSiblings)
        moveFollowingSiblings(child, -child->m_length);
    std::unique_ptr<Span>& holder = child->m_previous ? child->m_previous->m_next : m_firstChild;
    std::unique_ptr<Span> taken = std::move(holder);
    holder = std::move(child->m_next);
    if (holder)
        holder->m_previous = child->m_previous;
    else
        m_lastChild = child->m_previous;
    child->m_parent = nullptr;
    child->m_previous = nullptr;
    --m_childCount;
    // The context is told once the links are mended, so it sees the child already outside the
    // tree.
    if (child->m_context)
        child->m_context->onSpanRemoved(child);
    return taken;
}

void Span::removeAllChildren() {
    // Depth first, each span unlinked and told before its own children go and ended after
    // them, as remove() on each child would do; the spans being emptied are held here
    // rather than on the call stack, so that a deep tree cannot use it up.
    std::vector<std::unique_ptr<Span>> emptying;
    Span* span = this;
    for (;;) {
        if (span->m_firstChild) {
            std::unique_ptr<Span> child = span->removeChild(span->m_firstChild.get());
            child->m_removed.invoke(child.get());
            emptying.push_back(std::move(child));
            span = emptying.back().get();
            continue;
        }
        if (emptying.empty())
            return;
        // Ends the emptied span; its parent is now the last one held, or this span, and goes on
        // with its next child.
        emptying.pop_back();
        span = emptying.empty() ? this : emptying.back().get();
    }
}

void Span::moveFollowingSiblings(Span* from, int32_t delta) {
    if (delta == 0)
        return;
    for (Span* sibling = from->m_next.get(); sibling; sibling = sibling->m_next.get())
        sibling->setStart(sibling->m_start + delta);
}

// With A at 0 of length 3 and B at 3, setting A to 5 adds 2 to the parent and moves B to 5. The
// parent does the same in turn, so spans behind it shift too. Listeners get the old length, with
// the new one already set.
void Span::setLength(int32_t length) {
    if (length == m_length)
        return;
    const int32_t oldLength = m_length;
    const int32_t delta = length - oldLength;
    m_length = length;
    m_changed.invoke(this, m_start, oldLength);
    if (m_parent)
        m_parent->setLength(m_parent->m_length + delta);
    moveFollowingSiblings(this, delta);
}

// Children keep their distance from the start: moving a span from 4 to 9 takes a child at 6 to 11.
// Parent and siblings are not touched.
void Span::setStart(int32_t start) {
    if (start == m_start)
        return;
    const int32_t oldStart = m_start;
    const int32_t delta = start - oldStart;
    m_start = start;
    m_changed.invoke(this, oldStart, m_length);
    for (Span* child = m_firstChild.get(); child; child = child->m_next.get())
        child->setStart(child->m_start + delta);
}

bool Span::isMasterOfGroup() const {
    if (!m_context || m_placeholder < 0)
        return false;
    const SpanContext::Group* group = m_context->findGroup(m_placeholder, false);
    return group && group->master == this;
}

void Span::updateMirrors(DocumentController* controller, bool skipActive) {
    if (isMasterOfGroup()) {
        SpanContext::Group* group = m_context->findGroup(m_placeholder, false);
        // A mirror inside its own master would start this update again: once is enough.
        if (!group->updating) {
            group->updating = true;
            // Read once before any mirror changes, since an edit ahead of the master would move
            // its offsets.
            const std::wstring text = controller->getDocument()->getText(m_start, m_length);
            std::vector<Span*> mirrors;
            mirrors.reserve(group->mirrors.size());
            for (Span* mirror : group->mirrors) {
                if (!skipActive || !mirror->isActive())
                    mirrors.push_back(mirror);
            }
            if (!s_siblingMirrorsInOnePass || !replaceSiblingMirrors(controller, mirrors, text)) {
                for (Span* mirror : mirrors)
                    mirror->replaceText(controller, static_cast<int32_t>(text.size()), text.c_str());
            }
            group->updating = false;
        }
    }
    // The parent's text holds this span's, so a parent that is itself a master has mirrors to
    // renew as well.
    if (m_parent)
        m_parent->updateMirrors(controller, skipActive);
}

// Handles mirrors that share one parent and need no updates of their own below them. Each refusal
// comes before the first edit, so that after false the caller can still replace them one by one.
bool Span::replaceSiblingMirrors(DocumentController* controller, const std::vector<Span*>& mirrors,
                                 const std::wstring& text) {
    if (mirrors.size() < 2)
        return false;
    Span* parent = mirrors.front()->m_parent;
    if (!parent)
        return false;
    // Each mirror's own text: a transformation's differs from the field's.
    std::unordered_map<const Span*, std::wstring> chosen;
    chosen.reserve(mirrors.size());
    for (const Span* mirror : mirrors) {
        if (mirror == this || mirror->m_parent != parent || mirror->m_firstChild || mirror->isMasterOfGroup())
            return false;
        chosen[mirror] = mirror->textFor(text);
    }
    // From the last to the first, so that each edit leaves the offsets of those still to
    // come as they are; the spans then move once, in one pass over the siblings.
    Document* document = controller->getDocument();
    for (Span* child = parent->m_lastChild; child; child = child->m_previous) {
        const auto found = chosen.find(child);
        if (found == chosen.end())
            continue;
        rewriteChanged(document, child->m_start, child->m_length, found->second);
    }
    int32_t shift = 0;
    for (Span* child = parent->m_firstChild.get(); child; child = child->m_next.get()) {
        // Each sibling first moves by what the mirrors before it gained. Mirrors of length 1 at 2
        // and 5 that grow to 3 end at 2 and 7, and the parent gains 4.
        child->setStart(child->m_start + shift);
        const auto found = chosen.find(child);
        if (found == chosen.end())
            continue;
        const int32_t length = static_cast<int32_t>(found->second.size());
        if (child->m_length == length)
            continue;
        const int32_t oldLength = child->m_length;
        // Set directly, as setLength would move all later siblings and the parents again for each
        // mirror.
        child->m_length = length;
        child->m_changed.invoke(child, child->m_start, oldLength);
        shift += length - oldLength;
    }
    parent->setLength(parent->m_length + shift);
    parent->updateMirrors(controller, false);
    return true;
}

// readSpanFields takes the fields in this same order, so both must change together. The master bit
// is worked out from the group at the time of writing.
void Span::writeSpanFields(Stream& stream) const {
    uint32_t flags = m_active ? uint32_t(FIELD_ACTIVE) : 0u;
    if (isMasterOfGroup())
        flags |= FIELD_MASTER;
    writeText(stream, m_name);
    writeInt32(stream, m_start);
    writeInt32(stream, m_length);
    writeInt32(stream, m_order);
    writeInt32(stream, m_direction);
    writeInt32(stream, m_placeholder);
    writeUInt32(stream, flags);
}

// Stops at the first field that fails, and refuses a negative start or length.
bool Span::readSpanFields(Stream& stream, Fields& fields) {
    return readText(stream, fields.name) && readInt32(stream, fields.start) && readInt32(stream, fields.length) &&
           readInt32(stream, fields.order) && readInt32(stream, fields.direction) &&
           readInt32(stream, fields.placeholder) && readUInt32(stream, fields.flags) && fields.start >= 0 &&
           fields.length >= 0;
}

// Sets the offsets without telling listeners or moving other spans. The context must be set
// beforehand, or the master bit has no effect.
void Span::applySpanFields(const Fields& fields) {
    m_name = fields.name;
    m_start = fields.start;
    m_length = fields.length;
    m_order = fields.order;
    m_direction = fields.direction;
    m_active = (fields.flags & FIELD_ACTIVE) ? 1 : 0;
    m_placeholder = fields.placeholder < 0 ? -1 : fields.placeholder;
    if ((fields.flags & FIELD_MASTER) && m_placeholder >= 0 && m_context)
        m_context->setMaster(m_placeholder, this);
}

void Span::write(Stream& stream, const SpanTable& table) const {
    (void)table;
    writeSpanFields(stream);
}

bool Span::read(Stream& stream, const SpanTable& table) {
    (void)table;
    // Read in full before being applied, so a failed read leaves the span as it was.
    Fields fields;
    if (!readSpanFields(stream, fields))
        return false;
    applySpanFields(fields);
    return true;
}

} // namespace corvel
