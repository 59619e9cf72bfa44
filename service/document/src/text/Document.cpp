/*
 * Holds the text of a document with its lines, scopes, markers, undo journal and state, and tells
 * listeners of changes. An edit runs from beginEdit through insertText and removeText to endEdit;
 * the text changes update the line table, tracked positions and parser data in step and widen
 * m_changed, which endEdit hands to the parser and listeners. State is changed between lockState
 * and unlockState, which publishes the difference. The scopes shown for a line come from the
 * parser block in its header, and setGrammar throws those blocks away together with the scopes
 * they refer to.
 */
#include "corvel/document/Document.h"

#include "UniquePointers.h"
#include "corvel/config/BgScheduler.h"
#include "corvel/document/DocumentStyler.h"
#include "corvel/document/ParserClient.h"
#include "corvel/document/ParserJob.h"
#include "corvel/document/ParserRule.h"
#include "corvel/document/UndoContext.h"
#include "corvel/document/UndoRegistry.h"
#include "zem/base/Assert.h"
#include "zem/base/Exception.h"
#include "zem/log/LogManager.h"
#include "zem/thread/Thread.h"

#include <algorithm>
#include <windows.h>

namespace corvel {

namespace {

// Incremented before use, so the first document gets id 1.
volatile LONG g_lastDocumentId = 0;

const int32_t FOR_EACH_LINE_LIMIT = 2048;
const size_t LISTENER_STEP = 8;
const int32_t SMALL_REMOVAL = 32;

} // namespace

Document::Document(DocumentManager* manager)
    : m_id((zem::checkMainThread(), InterlockedIncrement(&g_lastDocumentId))), m_manager(manager),
      m_styler(std::make_unique<DocumentStyler>()), m_scopes(this), m_stateLock(zem::DEFAULT_SPIN_COUNT),
      m_text(std::make_unique<GapBuffer>()), m_breaks(IntList::STEP) {
    m_listeners.reserve(LISTENER_STEP);
    lockEdit();
    // Forced, because without a grammar before or after the call would return early and leave the
    // document without its root scope.
    setGrammar(nullptr, 0, L"", true);
    unlockEdit();
}

Document::~Document() {
    // A job not given up through its client (a document dropped while being made) still
    // leaves its scheduler first: deleted under it, a worker could still run it.
    if (!m_parseJob)
        return;
    try {
        static_cast<ParserClient*>(m_parseJob->client())->releaseJob(std::move(m_parseJob));
    } catch (...) {
        // Nothing may be thrown out of a destructor, as that would end the process, so the failure
        // is only logged.
        zem::logMessage(zem::LOG_ERROR, zem::LOG_UNKNOWN_SOURCE, L"Document: the parse job could not be given up");
    }
}

void Document::setParseJob(std::unique_ptr<ParserJob> job) {
    m_parseJob = std::move(job);
}

// Leaves m_parseJob null: the caller now has to give the job up, and the destructor finds nothing
// to release.
std::unique_ptr<ParserJob> Document::takeParseJob() {
    return std::move(m_parseJob);
}

// The main thread may nest its calls: only the outermost takes the lock, the others just count.
// Two calls to lockEdit therefore need two to unlockEdit before another thread gets in. Other
// threads go straight to the lock and leave m_editNesting alone, so the count needs no guard of
// its own.
void Document::lockEdit() {
    if (!zem::is_main_thread()) {
        m_editLock.lock();
        return;
    }
    if (m_editNesting++ == 0)
        m_editLock.lock();
}

void Document::unlockEdit() {
    if (!zem::is_main_thread()) {
        m_editLock.unlock();
        return;
    }
    ZEM_ASSERT_MSG(m_editNesting > 0, L"the edit lock is released only by its holder");
    if (--m_editNesting == 0)
        m_editLock.unlock();
}

// Not for the main thread, whose nesting count this would bypass.
bool Document::tryLockEdit(int timeoutMs) {
    ZEM_ASSERT(!zem::is_main_thread());
    return m_editLock.tryLock(timeoutMs) == zem::WAIT_OK;
}

void Document::widenForInsert(int32_t line, int32_t breaks) {
    if (m_changed.first < 0) {
        m_changed.first = line;
        m_changed.last = line + breaks;
    } else if (m_changed.first < line) {
        m_changed.last = m_changed.last < line ? line + breaks : m_changed.last + breaks;
    } else {
        m_changed.first = line;
        m_changed.last += breaks;
    }
}

void Document::widenForRemove(int32_t line, int32_t joined) {
    if (m_changed.first < 0) {
        m_changed.first = line;
        m_changed.last = line + joined;
    } else if (m_changed.first < line) {
        m_changed.last = m_changed.last >= line ? m_changed.last - joined : line;
    } else {
        m_changed.first = line;
        m_changed.last -= joined;
    }
    m_changed.last = std::max(m_changed.first, m_changed.last);
}

// Tracks whether the whole edit stays on one line, and if so its leftmost changed column and the
// shortest length the line had. A line of 20 units cut to 12 and then grown to 22 keeps 12. A
// negative lengthAfter stands for a change of line breaks; that, or a second line, sets SPREAD,
// which lasts until the next beginEdit. Must run before m_lines changes, since it reads the line's
// start, length and header as they were.
void Document::noteLineEdit(int32_t line, int32_t offset, int32_t lengthAfter) {
    if (m_lineEdits.line == LineEdits::SPREAD)
        return;
    const int32_t column = offset - m_lines.getLineStart(line);
    if (m_lineEdits.line == LineEdits::NONE) {
        const LineHeader* header = m_lines.getHeader(line);
        m_lineEdits.line = line;
        m_lineEdits.firstColumn = column;
        m_lineEdits.shortest = getLineLength(line);
        m_lineEdits.wasParsed = header->parserBlock && !header->isDirty();
    }
    if (lengthAfter < 0 || line != m_lineEdits.line) {
        m_lineEdits.line = LineEdits::SPREAD;
        return;
    }
    m_lineEdits.firstColumn = std::min(m_lineEdits.firstColumn, column);
    m_lineEdits.shortest = std::min(m_lineEdits.shortest, lengthAfter);
}

void Document::insertText(int32_t offset, int32_t count, const wchar_t* units, uint8_t flag) {
    if (offset < 0 || offset > getLength() || count <= 0)
        return;
    ++m_textChanges;
    // Counted first, so that a paste of many lines sizes the list once.
    const int32_t breaks = static_cast<int32_t>(std::count(units, units + count, L'\n'));
    m_breaks.clear();
    if (breaks > m_breaks.capacity())
        m_breaks.reallocate(IntList::roundUp(breaks));
    for (int32_t i = 0; i < count; ++i) {
        // Offsets are relative to the inserted text and point just behind each break: "a\nb\n"
        // gives 2 and 4.
        if (units[i] == L'\n')
            m_breaks.append(i + 1);
    }
    TextChange change;
    change.flag = flag;
    change.offset = offset;
    change.count = count;
    change.text = units;
    // Line number, length and start are all taken from m_lines before it learns of the insertion,
    // so they describe the line as it was. The listeners called next also still see the old text.
    change.line = m_lines.getLineOfOffset(offset);
    change.lineBreaks = breaks;
    change.breakOffsets = m_breaks.data();
    widenForInsert(change.line, breaks);
    noteLineEdit(change.line, offset, breaks == 0 ? getLineLength(change.line) + count : -1);
    notifyListeners([this, &change](DocumentListener* l) { l->onTextInserting(this, change); });
    if (m_undo && m_undo->isRecording())
        m_undo->recordChange(true, offset, count, units, flag);
    m_positions.fixUp(offset, count);
    m_text->insert(offset, count, units);
    // Parser runs are kept by column, so an insertion within one line only has to shift them. This
    // comes before m_lines.insert, while the line's old start is still at hand.
    if (breaks == 0)
        moveParserRuns(m_lines.getHeader(change.line)->parserBlock, offset - getLineStart(change.line), count);
    m_lines.insert(change);
    m_lines.markLines(change.line, breaks + 1, true);
    if (m_parseJob && breaks > 0)
        static_cast<ParserClient*>(m_parseJob->client())->shiftLines(this, change.line, breaks);
    notifyListeners([this, &change](DocumentListener* l) { l->onTextInserted(this, change); });
}

// Follows the same order as insertText: listeners and the undo journal see the change first, then
// positions, runs and lines move, and the text goes last. A count reaching past the end is cut to
// what is there: 10 units asked for at offset 95 of 100 remove 5.
void Document::removeText(int32_t count, int32_t offset, uint8_t flag) {
    if (offset < 0 || offset >= getLength() || count <= 0)
        return;
    count = std::min(count, getLength() - offset);
    ++m_textChanges;
    const GapBuffer::View removed = m_text->read(offset, count);
    TextChange change;
    change.flag = flag;
    change.offset = offset;
    change.count = count;
    change.text = removed.data();
    change.line = m_lines.getLineOfOffset(offset);
    change.lineBreaks = m_lines.getLineOfOffset(offset + count) - change.line;
    widenForRemove(change.line, change.lineBreaks);
    noteLineEdit(change.line, offset, change.lineBreaks == 0 ? getLineLength(change.line) - count : -1);
    notifyListeners([this, &change](DocumentListener* l) { l->onTextRemoving(this, change); });
    if (m_undo && m_undo->isRecording())
        m_undo->recordChange(false, offset, count, change.text, flag);
    m_positions.fixUp(offset, -count);
    if (change.lineBreaks == 0)
        moveParserRuns(m_lines.getHeader(change.line)->parserBlock, offset - getLineStart(change.line), -count);
    m_lines.remove(change);
    m_lines.markLines(change.line, std::max(change.lineBreaks, 1), true);
    if (m_parseJob && change.lineBreaks > 0)
        static_cast<ParserClient*>(m_parseJob->client())->shiftLines(this, change.line, -change.lineBreaks);
    // The view may point into the buffer: listeners read the removed units before the
    // gap swallows them. A few units, as each match of a Replace All takes, stay off the heap.
    wchar_t few[SMALL_REMOVAL];
    std::unique_ptr<wchar_t[]> copy(count > SMALL_REMOVAL ? new wchar_t[count] : nullptr);
    wchar_t* kept = copy ? copy.get() : few;
    std::copy(removed.data(), removed.data() + count, kept);
    change.text = kept;
    m_text->remove(offset, count);
    notifyListeners([this, &change](DocumentListener* l) { l->onTextRemoved(this, change); });
}

// Includes the line break, which getLineTextLength leaves out. A line outside the document has
// length 0.
int32_t Document::getLineLength(int32_t line) const {
    if (line < 0 || line >= getLineCount())
        return 0;
    return m_lines.getLineEnd(line) - m_lines.getLineStart(line);
}

int32_t Document::getLineTextLength(int32_t line) const {
    const int32_t length = getLineLength(line);
    // The last line has no break to take off. "ab\n" has 3 units and a text length of 2, while a
    // last line "ab" has 2 for both.
    return line < getLineCount() - 1 && length > 0 ? length - 1 : length;
}

void Document::getText(int32_t offset, int32_t count, wchar_t* out, bool terminate) const {
    m_text->copy(offset, count, out, terminate);
}

std::wstring Document::getText(int32_t offset, int32_t count) const {
    std::wstring text(static_cast<size_t>(count), L'\0');
    if (count > 0)
        m_text->copy(offset, count, &text[0], false);
    return text;
}

// Widens tabs to the next multiple of the tab width: with a width of 4, a tab at column 5 leads to
// column 8. Units counted beyond the end of the line add one column each, which gives positions in
// virtual space a column too.
int32_t Document::getVisualColumn(int32_t line, int32_t count) {
    if (count <= 0)
        return 0;
    int32_t tabWidth;
    {
        // The state lock is held just long enough to copy the width, not while the text is walked.
        zem::CriticalSectionLock guard(m_stateLock);
        tabWidth = m_state.indentation.getWidth();
    }
    const int32_t lineLength = getLineLength(line);
    const int32_t inLine = std::min(count, lineLength);
    const int32_t start = getLineStart(line);
    int32_t column = 0;
    for (int32_t i = 0; i < inLine; ++i) {
        if (m_text->at(start + i) == L'\t')
            column = (column / tabWidth + 1) * tabWidth;
        else
            ++column;
    }
    return column + (count - inLine);
}

LineHeader* Document::getLineHeader(int32_t line) {
    if (line < 0 || line >= getLineCount())
        throw zem::InvalidArgumentException(L"Cannot get line header for line and chunk specified.");
    return m_lines.getHeader(line);
}

const std::vector<LineMarker>* Document::getLineMarkers(int32_t line) const {
    if (line < 0 || line >= getLineCount())
        return nullptr;
    return m_lines.getMarkers(line);
}

// Gives null for a line not parsed yet. The units point into the line's parser block without being
// copied, so the result must not outlive that block; setGrammar, for one, frees it.
std::unique_ptr<LineParserState> Document::getLineParserState(int32_t line) {
    if (line < 0 || line >= getLineCount())
        throw zem::IllegalStateException(L"Invalid line requested.");
    const LineHeader* header = m_lines.getHeader(line);
    if (header->parserBlock == nullptr)
        return nullptr;
    const ParserBlockHeader* block = header->blockHeader();
    auto state = std::make_unique<LineParserState>();
    state->units = reinterpret_cast<const uint16_t*>(header->parserBlock + block->endStateOffset);
    // The block gives the size in bytes, the caller gets 16-bit units: 10 bytes make 5.
    state->length = static_cast<int32_t>(block->endStateSize / 2);
    return state;
}

// Falls back to the root scope for an offset outside the text, a line not parsed yet, a column
// before the first run, or a run whose scope is not in the store.
DocumentScope* Document::getScopeAt(int32_t offset) {
    DocumentScope* root = m_scopes.getScope(0);
    if (offset < 0 || offset > getLength())
        return root;
    const int32_t line = getLineOfOffset(offset);
    const LineHeader* header = m_lines.getHeader(line);
    if (header->parserBlock == nullptr)
        return root;
    const ParserBlockHeader* block = header->blockHeader();
    const ScopeRun* runs = reinterpret_cast<const ScopeRun*>(header->parserBlock + block->runsOffset);
    // The runs fill the block from runsOffset up to endStateOffset, so their number follows from
    // the two offsets.
    const int32_t runCount = static_cast<int32_t>((block->endStateOffset - block->runsOffset) / sizeof(ScopeRun));
    const int32_t column = offset - getLineStart(line);
    const ScopeRun* found = nullptr;
    // Runs are ordered by column and each holds until the next begins. With runs at 0, 4 and 9,
    // column 6 belongs to the one at 4.
    for (int32_t i = 0; i < runCount && runs[i].column <= column; ++i)
        found = &runs[i];
    DocumentScope* scope = found ? m_scopes.getScope(found->scope) : nullptr;
    return scope ? scope : root;
}

// The cursor starts with the scope of the first run, or with the root scope and no runs if the
// line has none. Its runs point into the parser block, so it is valid only as long as that block.
std::unique_ptr<LineScopeCursor> Document::getLineScopes(int32_t line) {
    DocumentScope* root = m_scopes.getScope(0);
    if (root == nullptr)
        return nullptr;
    auto cursor = std::make_unique<LineScopeCursor>();
    cursor->scope = root;
    if (line < 0 || line >= getLineCount())
        return cursor;
    const LineHeader* header = m_lines.getHeader(line);
    if (header->parserBlock == nullptr)
        return cursor;
    const ParserBlockHeader* block = header->blockHeader();
    cursor->runs = reinterpret_cast<const ScopeRun*>(header->parserBlock + block->runsOffset);
    cursor->count = static_cast<int32_t>((block->endStateOffset - block->runsOffset) / sizeof(ScopeRun));
    if (cursor->count > 0) {
        DocumentScope* first = m_scopes.getScope(cursor->runs[0].scope);
        cursor->scope = first ? first : root;
    } else {
        cursor->runs = nullptr;
    }
    return cursor;
}

int32_t Document::forEachLine(LineCallback callback, void* context) {
    const int32_t last = std::min(getLineCount(), FOR_EACH_LINE_LIMIT);
    std::wstring text;
    int32_t line = 0;
    for (; line <= last; ++line) {
        const int32_t length = getLineTextLength(line);
        text = getText(getLineStart(line), length);
        if (!callback(context, text.c_str(), length))
            break;
    }
    return line;
}

// Starts with an empty changed range and no line edits, so both describe just this edit. Listeners
// are told before m_inEdit is set and before the undo transaction opens.
void Document::beginEdit(DocumentController* owner, bool noUndo, int32_t ownerId) {
    m_changed = LineRange();
    m_lineEdits = LineEdits();
    m_editOwner = owner;
    m_editOpened = true;
    m_noUndo = noUndo;
    notifyListeners([this](DocumentListener* l) { l->onEditBegin(this, m_changed); });
    m_inEdit = true;
    if (!noUndo && m_undo)
        m_undo->beginTransaction(*m_undo->registry(), ownerId);
}

// The transaction is closed first, so that isModified judges the journal with this edit in it.
// State listeners then hear of the modified flag before the parser gets the changed lines, and
// onEditEnd comes last.
void Document::endEdit() {
    if (!m_noUndo && m_undo)
        m_undo->endTransaction(*m_undo->registry());
    m_breaks.clear();
    if (m_breaks.capacity() > IntList::STEP)
        m_breaks.reallocate(IntList::STEP);
    m_inEdit = false;
    // Modified unless the journal stands where the file was saved; without a journal there is
    // no saved position to come back to, so every edit leaves the document modified.
    DocumentState& state = lockState();
    state.modified = !m_undo || m_undo->isModified();
    unlockState();
    // A negative first means that no text was changed, so there is nothing to parse. The lines are
    // requested from the parser only if parseEditedLines does not deal with them.
    if (m_parseJob && m_changed.first >= 0) {
        ParserClient* parser = static_cast<ParserClient*>(m_parseJob->client());
        if (!parser->parseEditedLines(this, m_changed.first, m_changed.last))
            parser->requestLines(this, m_changed.first, m_changed.last);
    }
    notifyListeners([this](DocumentListener* l) { l->onEditEnd(this, m_changed); });
}

void Document::addListener(DocumentListener* listener) {
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
        return;
    if (m_listeners.size() == m_listeners.capacity())
        m_listeners.reserve(m_listeners.capacity() + LISTENER_STEP);
    m_listeners.push_back(listener);
}

// The last listener takes the freed place, so the order of listeners is not kept. Once more than
// 16 places are free, the list gives 8 back: 15 listeners in room for 32 move to room for 24.
void Document::removeListener(DocumentListener* listener) {
    const auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (found == m_listeners.end())
        return;
    *found = m_listeners.back();
    m_listeners.pop_back();
    if (m_listeners.capacity() - m_listeners.size() > 2 * LISTENER_STEP) {
        std::vector<DocumentListener*> smaller;
        smaller.reserve(m_listeners.capacity() - LISTENER_STEP);
        smaller.assign(m_listeners.begin(), m_listeners.end());
        m_listeners.swap(smaller);
    }
}

// Listeners get a separate callback when the change comes from another thread than the main one.
// unlockState calls this with m_stateLock held, so m_published cannot change under them.
void Document::notifyStateChanged(uint32_t mask) {
    const bool mainThread = zem::is_main_thread();
    notifyListeners([this, mask, mainThread](DocumentListener* l) {
        if (mainThread)
            l->onStateChanged(this, m_published, mask);
        else
            l->onStateChangedAsync(this, m_published, mask);
    });
}

void Document::notifyLinesParsed(int32_t first, int32_t last, const ColumnSpan& changed) {
    notifyListeners(
        [this, first, last, &changed](DocumentListener* l) { l->onLinesParsed(this, first, last, changed); });
}

void Document::notifyFileChanged(intptr_t argument) {
    notifyListeners([this, argument](DocumentListener* l) { l->onFileChanged(this, argument); });
}

void Document::setName(const std::wstring& name) {
    if (name == m_name)
        return;
    m_name = name;
    notifyListeners([this](DocumentListener* l) { l->onNameChanged(this, m_name.c_str()); });
}

bool Document::attachController(DocumentController* controller) {
    return addUnique(m_controllers, controller);
}

bool Document::detachController(DocumentController* controller) {
    return removeKeepingOrder(m_controllers, controller);
}

// Returns with m_stateLock held. The caller changes the state through the reference and must then
// call unlockState, which also publishes the change.
DocumentState& Document::lockState() {
    m_stateLock.enter();
    return m_state;
}

// Publishes what differs between m_state and m_published. The copy is made before the listeners
// run, so they see the new values; if nothing differs, no one is called.
void Document::unlockState() {
    const uint32_t mask = m_state.diff(m_published);
    if (mask != 0) {
        m_published.assign(m_state);
        try {
            notifyStateChanged(mask);
        } catch (...) {
            // A listener that throws must not leave the lock held, or other threads would wait for
            // it forever.
            m_stateLock.leave();
            throw;
        }
    }
    m_stateLock.leave();
}

DocumentState Document::getPublishedState() {
    zem::CriticalSectionLock guard(m_stateLock);
    return m_published;
}

DocumentState Document::getState() {
    zem::CriticalSectionLock guard(m_stateLock);
    return m_state;
}

void Document::clearUndoHistory() {
    if (m_undo)
        m_undo->open();
    lockState().modified = false;
    unlockState();
}

void Document::resetForLoad() {
    lockState().codePage = CP_UTF8_PLAIN;
    // Leaves the lock without unlockState, so listeners hear nothing yet. The next unlockState
    // finds the code page in its comparison and publishes it if it still differs.
    m_stateLock.leave();
    if (m_undo)
        m_undo->open();
    m_lines.reset();
    m_breaks.clear();
    m_breaks.reallocate(IntList::STEP);
    m_text = std::make_unique<GapBuffer>();
}

void Document::installLoadedText(std::unique_ptr<GapBuffer> text, IntList& lineEnds) {
    // The line ends must belong to this text: there is at least one, and the last equals the
    // length of the text.
    ZEM_ASSERT(lineEnds.size() > 0 && lineEnds[lineEnds.size() - 1] == text->getLength());
    ++m_textChanges;
    m_text = std::move(text);
    m_lines.installLoaded(lineEnds);
}

// Without force, going from no grammar to no grammar does nothing. The job leaves its scheduler
// before the scopes and blocks are torn down, because parsing works on both.
void Document::setGrammar(const ParserRule* grammar, uint16_t grammarId, const wchar_t* rootScopeName, bool force) {
    if (!force && m_grammar == nullptr && grammar == nullptr)
        return;
    if (m_parseJob) {
        // Queued requests are dropped; the job stays on its scheduler for the next ones.
        if (BgScheduler* scheduler = m_parseJob->scheduler())
            scheduler->removeJob(m_parseJob.get());
        if (m_grammar)
            m_parseJob->reset();
    }
    ++m_textChanges;
    m_grammar = grammar;
    m_scopes.clear();
    for (int32_t line = 0; line < getLineCount(); ++line) {
        LineHeader* header = m_lines.getHeader(line);
        freeParserBlock(header->parserBlock);
        // A null block marks the line as not parsed, so getScopeAt and getLineScopes answer with
        // the root scope until it is parsed again. The old runs could not stay: they name scopes
        // by index, and those indices are about to be reused.
        header->parserBlock = nullptr;
    }
    m_scopes.createRoot(grammarId, grammar ? rootScopeName : L"");
    // Style numbers are scope indices, which the new grammar hands out afresh.
    m_styler->clearStyles();
}

void Document::setGrammar(const ParserRule* grammar, bool force) {
    if (grammar == nullptr) {
        setGrammar(nullptr, 0, L"", force);
        return;
    }
    setGrammar(grammar, grammar->getId(), grammar->getScopeName().c_str(), force);
}

void Document::addLineMarker(int32_t line, const wchar_t* text, int32_t value, int32_t kind) {
    if (line < 0 || line >= getLineCount())
        return;
    m_lines.getMarkers(line, true)->push_back({kind, value, text ? text : L""});
    notifyListeners([this, line](DocumentListener* l) { l->onLineMarkersChanged(this, line, 1); });
}

bool Document::removeMarkersOfLine(int32_t line, int32_t kind) {
    std::vector<LineMarker>* markers = m_lines.getMarkers(line);
    if (markers == nullptr)
        return false;
    const size_t before = markers->size();
    markers->erase(std::remove_if(markers->begin(), markers->end(),
                                  [kind](const LineMarker& marker) { return marker.kind == kind; }),
                   markers->end());
    // Listeners are told only if a marker really went away.
    if (markers->size() == before)
        return false;
    notifyListeners([this, line](DocumentListener* l) { l->onLineMarkersChanged(this, line, 1); });
    return true;
}

void Document::removeLineMarkers(int32_t line, int32_t kind) {
    if (line < 0 || line >= getLineCount())
        return;
    removeMarkersOfLine(line, kind);
}

void Document::removeAllLineMarkers(int32_t kind) {
    for (int32_t line = 0; line < getLineCount(); ++line)
        removeMarkersOfLine(line, kind);
}

// Starts beside from and not on it, so repeated searches move on from the marker last found. Gives
// -1 when no line is found.
int32_t Document::searchMarkedLine(int32_t from, bool forward) {
    const int32_t count = getLineCount();
    const int32_t step = forward ? 1 : -1;
    for (int32_t line = from + step; line >= 0 && line < count; line += step) {
        const std::vector<LineMarker>* markers = m_lines.getMarkers(line);
        if (markers != nullptr && !markers->empty())
            return line;
    }
    return -1;
}

int32_t Document::findMarkedLine(int32_t from, bool forward, bool wrap) {
    const int32_t found = searchMarkedLine(from, forward);
    if (found >= 0 || !wrap)
        return found;
    return searchMarkedLine(forward ? -1 : getLineCount(), forward);
}

} // namespace corvel
