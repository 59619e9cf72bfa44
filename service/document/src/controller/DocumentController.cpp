/*
 * Ties a document to the state of one view of it: selection, spans, mirrors, highlighters and an
 * attached editor. Edits run inside nested brackets that hold the document's lock and, for a
 * recorded write, put the carets and spans into the undo group; applyRecord reads them back during
 * a replay. Changes to what is drawn are gathered in nested batches, and the outermost one sends a
 * single event. The document reports back through the listener methods, which pass text, state and
 * parse results on to subscribers or to the editor.
 */
#include "corvel/document/DocumentController.h"

#include "corvel/document/Document.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentControllerSearchSession.h"
#include "corvel/document/DocumentControllerUndoIO.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/document/DocumentState.h"
#include "corvel/document/FacePreset.h"
#include "corvel/document/IEditor.h"
#include "corvel/document/MirrorHighlighter.h"
#include "corvel/document/Selection.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/SpanContext.h"
#include "corvel/document/UndoContext.h"
#include "zem/base/Exception.h"
#include "zem/files/Path.h"
#include "zem/thread/Thread.h"

#include <algorithm>

namespace corvel {

namespace {

const uint32_t ALL_STATE_FLAGS = 255;
const uint32_t FILE_EVENT_MODIFIED = 3;

} // namespace

DocumentController::DocumentController(DocumentControllerManager* manager, Document* document, int32_t id)
    : m_manager(manager), m_id(id), m_facePreset(new FacePreset()), m_document(document) {
    m_selection.reset(new Selection(this));
    m_selection->caretChanged.add(&DocumentController::onSelectionCaretChanged, this);
    m_selection->selectionChanged.add(&DocumentController::onSelectionChanged, this);
    addHighlighter(m_selection.get());
    m_document->lockEdit();
    m_document->addListener(this);
    m_document->unlockEdit();
    // The listener hears only of changes from now on, so the present state is fed in by hand with
    // the flags set, to fill the settings, path and title.
    onStateChanged(m_document, m_document->getState(), ALL_STATE_FLAGS);
    m_languageName = m_document->getName();
    beginEdit(EDIT_READ);
    // The selection's callbacks are connected before the spans and mirrors exist;
    // onSelectionCaretChanged and endChangeBatch test for null, so a caret event in between does
    // no harm.
    m_spans = std::make_unique<SpanBinding>(
        this, std::make_unique<SpanContext>(std::wstring(), nullptr, m_document->getLength()));
    m_mirrors = std::make_unique<MirrorHighlighter>(this);
    m_selection->collapse();
    endEdit();
}

// A destructor must not throw: whatever fails while taking the controller apart is
// reported the way thread failures are.
DocumentController::~DocumentController() {
    zem::runGuarded([](void* self) { static_cast<DocumentController*>(self)->teardown(); }, this);
}

// The order matters: the editor and highlighters go while events still have subscribers, so these
// hear of it; then the events are emptied, the document stops calling in, and the members are
// freed, with the mirrors before the spans and the selection after both.
void DocumentController::teardown() {
    {
        setEditor(nullptr);
        // The list holds bare pointers, the selection's among them, so it is emptied long before
        // the selection is freed.
        while (!m_highlighters.empty())
            removeHighlighter(m_highlighters.back());
        beginEdit(EDIT_READ);
        beginChangeBatch();
        m_selection->collapse();
        endChangeBatch();
        endEdit();
        formatChanged.clear();
        languageChanged.clear();
        modifiedChanged.clear();
        titleChanged.clear();
        fileChangedOnDisk.clear();
        textInserted.clear();
        textRemoved.clear();
        editBegun.clear();
        editEnded.clear();
        editorAttached.clear();
        editorDetached.clear();
        highlightersChanged.clear();
        caretMoved.clear();
        changed.clear();
        onFacePresetChanged.clear();
        beginEdit(EDIT_READ);
        m_document->removeListener(this);
        endEdit();
        m_searchSession.reset();
        m_mirrors.reset();
        m_spans.reset();
        m_highlighters.clear();
        m_selection.reset();
        m_facePreset.reset();
    }
}

// --- Edit brackets ---------------------------------------------------------------------

Document* DocumentController::beginEdit(int32_t mode) {
    // Inner brackets only count: the outermost one's mode holds for all, so a recorded write
    // inside an unrecorded one leaves no undo. The throw comes before the count changes, so a
    // refused call must not be paired with endEdit.
    if (m_editDepth > 0) {
        // A write inside a read bracket would change text the reader holds no undo for.
        if (m_editMode == EDIT_READ && (mode == EDIT_WRITE || mode == EDIT_WRITE_NO_UNDO))
            throw zem::IllegalStateException(L"Unexpected state");
        ++m_editDepth;
        return m_text;
    }
    zem::checkMainThread();
    m_editMode = mode;
    m_document->lockEdit();
    if (mode == EDIT_WRITE || mode == EDIT_WRITE_NO_UNDO) {
        // m_text is set only for a write, so the pointer a caller gets back comes from a write
        // bracket; endEdit clears it again.
        m_document->beginEdit(this, mode == EDIT_WRITE_NO_UNDO, m_id);
        m_text = m_document;
        m_selection->beginUpdate();
        // Written right after the group opens, so it starts with the carets and spans from before
        // the change; endEdit adds those from after it.
        if (mode == EDIT_WRITE)
            recordViewState();
    }
    m_editDepth = 1;
    return m_text;
}

void DocumentController::endEdit() {
    if (m_editDepth <= 0)
        return;
    if (--m_editDepth > 0)
        return;
    const int32_t mode = m_editMode;
    // The closing state must be written while the document's edit, and with it the undo group, is
    // still open.
    if (mode == EDIT_WRITE)
        recordViewState();
    if (mode == EDIT_WRITE || mode == EDIT_WRITE_NO_UNDO) {
        m_selection->flushPendingCaret();
        m_document->endEdit();
        m_text = nullptr;
    }
    zem::checkMainThread();
    m_document->unlockEdit();
    m_editMode = EDIT_NONE;
}

// Splits the running write into two undo groups without leaving the bracket: depth, mode and lock
// stay as they are. Does nothing outside a bracket or when the outermost one is not a recorded
// write.
void DocumentController::commitUndoGroup() {
    if (m_editDepth <= 0 || m_editMode != EDIT_WRITE)
        return;
    recordViewState();
    m_document->endEdit();
    // Typed units next to each other join one undo group; what follows a commit must not.
    if (UndoContext* undo = m_document->getUndoContext())
        undo->breakTypingRun();
    m_document->beginEdit(this, false, m_id);
    m_text = m_document;
    // The second group needs an opening state of its own, as the first one was closed with its own
    // above.
    recordViewState();
}

void DocumentController::recordViewState() {
    UndoContext* undo = m_document->getUndoContext();
    DocumentControllerUndoIO* io = m_manager ? m_manager->getUndoIO() : nullptr;
    if (!undo || !io || !undo->isRecording())
        return;
    beginChangeBatch();
    if (undo->beginRecord(io->spansId())) {
        m_spans->writeState(*undo);
        undo->endRecord();
    }
    endChangeBatch();
    // Tested again because the spans were written and a batch closed since the first test, and
    // closing a batch can run subscribers.
    if (!undo->isRecording())
        return;
    beginChangeBatch();
    if (undo->beginRecord(io->selectionId())) {
        m_selection->save(*undo);
        undo->endRecord();
    }
    endChangeBatch();
}

// The reading side of recordViewState. A record with a foreign id, or no manager to tell the ids,
// counts as handled and gives true; the other results come from the restoring calls themselves.
bool DocumentController::applyRecord(int32_t operation, Stream& stream) {
    DocumentControllerUndoIO* io = m_manager ? m_manager->getUndoIO() : nullptr;
    if (!io)
        return true;
    if (static_cast<uint32_t>(operation) == io->selectionId())
        return m_selection->restore(stream);
    if (static_cast<uint32_t>(operation) == io->lineMarkersId())
        return restoreLineMarkers(stream);
    if (static_cast<uint32_t>(operation) != io->spansId())
        return true;
    beginChangeBatch();
    const bool read = m_spans->readState(stream);
    endChangeBatch();
    return read;
}

// --- Change batches ------------------------------------------------------------------------

Selection* DocumentController::beginChangeBatch() {
    // Only the outermost batch starts a new record; inner ones add to the one that is open.
    if (m_changeDepth == 0) {
        m_changeRecord = ChangeRecord();
        m_changePending = false;
    }
    ++m_changeDepth;
    return m_selection.get();
}

void DocumentController::endChangeBatch() {
    if (m_changeDepth <= 0)
        return;
    // Once all of a change is made, the kept carets are drawn where it left them.
    if (m_changeDepth == 1 && m_mirrors && m_spans)
        m_mirrors->refresh();
    // The refresh above ran at depth 1, so what it marks still joins this batch's record instead
    // of starting another event.
    if (--m_changeDepth > 0 || !m_changePending)
        return;
    m_changePending = false;
    // A copy, because the depth is 0 by now: a subscriber that opens a batch of its own resets
    // m_changeRecord while the event is still going out.
    const ChangeRecord record = m_changeRecord;
    changed.invoke(this, &record);
}

// Grows one range that covers all marks of the batch: offsets 9 and 4, then 12 and 15, give the
// positions of 4 to 15, with the gap included. A negative offset is ignored.
void DocumentController::markChanged(int32_t a, int32_t b) {
    if (a < 0 || b < 0)
        return;
    if (a > b)
        std::swap(a, b);
    // A batch of its own, so that a mark made outside any batch still goes out as an event.
    beginChangeBatch();
    const TextPosition from = offsetToPosition(a);
    const TextPosition to = offsetToPosition(b);
    if (m_changePending) {
        if (from.before(m_changeRecord.from))
            m_changeRecord.from = from;
        if (m_changeRecord.to.before(to))
            m_changeRecord.to = to;
    } else {
        m_changeRecord.from = from;
        m_changeRecord.to = to;
        m_changePending = true;
    }
    endChangeBatch();
}

// Leaves a change batch open: the caller has to close it with endChangeBatch once it is done with
// the spans, or no later change is sent out.
SpanBinding* DocumentController::getSpanBinding() {
    beginChangeBatch();
    return m_spans.get();
}

// --- View ------------------------------------------------------------------------------------

void DocumentController::setEditor(IEditor* editor) {
    // The event goes out first, while m_editor still names the old editor and that editor has not
    // yet been told to let go.
    if (m_editor) {
        IEditor* old = m_editor;
        editorDetached.invoke(this, old);
        old->setDocumentController(nullptr);
        if (m_manager && m_manager->getActiveController() == this)
            m_manager->setActiveController(nullptr);
    }
    m_editor = editor;
    if (!editor) {
        setParseJobActive(false);
        return;
    }
    DocumentController* owner = editor->getDocumentController();
    if (owner == this)
        return;
    // An editor shows one controller at a time, so its former owner detaches it first, with that
    // controller's own event and its parse job switched off.
    if (owner)
        owner->setEditor(nullptr);
    editor->setDocumentController(this);
    editorAttached.invoke(this, editor);
    setParseJobActive(true);
}

void DocumentController::setParseJobActive(bool active) {
    DocumentManager* documents = m_manager ? m_manager->getDocumentManager() : nullptr;
    if (documents)
        documents->setDocumentActive(m_document, active);
}

// Null and repeated pointers are ignored, so one removal is enough to take a highlighter out. The
// event's last argument is 1 for added and 0 for removed.
void DocumentController::addHighlighter(TextHighlighter* highlighter) {
    if (!highlighter || std::find(m_highlighters.begin(), m_highlighters.end(), highlighter) != m_highlighters.end())
        return;
    m_highlighters.push_back(highlighter);
    highlightersChanged.invoke(this, highlighter, 1);
}

void DocumentController::removeHighlighter(TextHighlighter* highlighter) {
    const auto found = std::find(m_highlighters.begin(), m_highlighters.end(), highlighter);
    if (found == m_highlighters.end())
        return;
    // Erased before the event, so subscribers find the list without it.
    m_highlighters.erase(found);
    highlightersChanged.invoke(this, highlighter, 0);
}

void DocumentController::onSelectionCaretChanged(void* self, Selection*, const TextPosition* caret, uint32_t options) {
    DocumentController* controller = static_cast<DocumentController*>(self);
    // The batch spans the subscribers too, so what they mark while the caret moves goes out with
    // it as one event.
    controller->beginChangeBatch();
    if (controller->m_spans) {
        const int32_t offset = controller->positionToOffset(*caret);
        controller->m_spans->findEnclosingSpan(offset, offset);
    }
    controller->caretMoved.invoke(controller, caret, options);
    controller->endChangeBatch();
}

void DocumentController::onSelectionChanged(void*, Selection*, const SelectionBehaviorRange*) {}

// --- Document ----------------------------------------------------------------------------------

void DocumentController::setFacePreset(const FacePreset& preset) {
    if (*m_facePreset == preset)
        return;
    m_facePreset->assign(preset);
    onFacePresetChanged.invoke(this, m_facePreset.get());
}

// m_languageName is not touched here; it changes, with its event, when the document calls
// onNameChanged.
void DocumentController::setLanguage(const std::wstring& name) {
    beginEdit(EDIT_READ);
    DocumentManager* documents = m_manager ? m_manager->getDocumentManager() : nullptr;
    if (documents)
        documents->setDocumentLanguage(m_document, name);
    else
        m_document->setName(name);
    endEdit();
}

bool DocumentController::isModified() const {
    return m_document->getState().modified;
}

void DocumentController::clearModified() {
    // The end of every write bracket takes the flag from the journal again: unless the
    // journal's saved place moves here too, the next bracket, even one that changes no text
    // (a marker, a caret), sets the flag again.
    if (UndoContext* undo = m_document->getUndoContext())
        undo->markSaved();
    DocumentState& state = m_document->lockState();
    state.modified = false;
    m_document->unlockState();
}

bool DocumentController::undo() {
    return replayGroup(true);
}

bool DocumentController::redo() {
    return replayGroup(false);
}

// The bracket is unrecorded, so replaying adds no records to the history it reads, and the batch
// turns the restored carets, spans and text into one change event. Inside an open read bracket
// beginEdit throws.
bool DocumentController::replayGroup(bool undoing) {
    UndoContext* undo = m_document->getUndoContext();
    if (!undo)
        return false;
    beginEdit(EDIT_WRITE_NO_UNDO);
    beginChangeBatch();
    bool replayed = false;
    if (undoing ? undo->canUndo() : undo->canRedo()) {
        const uint32_t before = undo->currentPosition();
        if (undoing)
            undo->undo(*undo->registry());
        else
            undo->redo(*undo->registry());
        // Success is judged by the journal's position, so a replay that was allowed but moved
        // nothing gives false.
        replayed = undo->currentPosition() != before;
    }
    endChangeBatch();
    endEdit();
    return replayed;
}

// Made on first use and dropped by resetViewState, so a pointer to it must not be kept across a
// reload.
DocumentControllerSearchSession* DocumentController::getSearchSession() {
    if (!m_searchSession)
        m_searchSession.reset(new DocumentControllerSearchSession(this));
    return m_searchSession.get();
}

// --- DocumentListener ------------------------------------------------------------------------------

void DocumentController::onTextInserted(Document*, const TextChange& change) {
    textInserted.invoke(this, &change);
}

void DocumentController::onTextRemoved(Document*, const TextChange& change) {
    textRemoved.invoke(this, &change);
}

// The batch opened here is closed by onEditEnd, so the marks of a whole edit are merged into one
// range.
void DocumentController::onEditBegin(Document*, const LineRange&) {
    editBegun.invoke(this);
    beginChangeBatch();
}

void DocumentController::onEditEnd(Document*, const LineRange&) {
    // The selection's change goes out while the edit's listeners still hold their update
    // open: an editor then repaints what the edit and the caret's move changed at once,
    // where it asked the window system twice a keystroke.
    endChangeBatch();
    editEnded.invoke(this);
}

void DocumentController::onStateChanged(Document*, const DocumentState& state, uint32_t mask) {
    if (mask & DocumentState::CHANGED_FORMAT) {
        Settings settings;
        settings.codePage = state.codePage;
        settings.lineEnding = state.lineEnding;
        settings.indentation = state.indentation;
        // The mask says only that the format may have changed; the event goes out if a value
        // really differs, with the old settings beside the new.
        if (settings != m_settings) {
            const Settings previous = m_settings;
            m_settings = settings;
            formatChanged.invoke(this, &m_settings, &previous);
        }
    }
    if (mask & DocumentState::CHANGED_MODIFIED)
        modifiedChanged.invoke(this, state.modified);
    if (mask & (DocumentState::CHANGED_MODIFIED | DocumentState::CHANGED_PATH)) {
        const std::wstring path = state.path.c_str();
        const std::wstring title =
            state.untitled ? std::wstring(L"Untitled") : std::wstring(zem::getFileName(state.path));
        // Fires when either the path or the title differs, so a file moved to another folder under
        // the same name is reported too.
        if (path != m_filePath || title != m_title) {
            m_filePath = path;
            m_title = title;
            titleChanged.invoke(this, m_filePath.c_str());
        }
    }
}

void DocumentController::onNameChanged(Document*, const wchar_t* name) {
    m_languageName = name ? name : L"";
    languageChanged.invoke(this, m_languageName.c_str());
}

// Repaints what a parse changed: just the changed columns for a single line, whole lines for a
// range.
void DocumentController::onLinesParsed(Document*, int32_t first, int32_t last, const ColumnSpan& changed) {
    if (!m_editor)
        return;
    beginEdit(EDIT_READ);
    m_editor->beginUpdate();
    const int32_t lastLine = m_document->getLineCount() - 1;
    // Decided before the clamping: in a document of 10 lines, 12..15 is clamped to 9..9 and would
    // look like one line, though the columns given are not that line's.
    const bool oneLine = first == last && first >= 0 && first <= lastLine;
    last = std::min(last, lastLine);
    first = std::max(std::min(first, lastLine), 0);
    // Comes after first is clamped, so the range never runs backwards, even when last was below
    // first or negative.
    last = std::max(last, first);
    if (oneLine)
        m_editor->invalidateStyledColumns(first, changed.first, changed.end);
    else
        m_editor->invalidateLines(first, last, true, 0);
    m_editor->endUpdate();
    endEdit();
}

void DocumentController::onLineMarkersChanged(Document*, int32_t line, int32_t kind) {
    if (kind != 1 || !m_editor)
        return;
    beginEdit(EDIT_READ);
    m_editor->beginUpdate();
    m_editor->invalidateLine(line);
    m_editor->endUpdate();
    endEdit();
}

// Further notices are swallowed while one is pending, until clearFileChanged or a finished reload
// takes the flag down.
void DocumentController::onFileChanged(Document*, intptr_t argument) {
    if (argument != FILE_EVENT_MODIFIED || m_fileChangedPending)
        return;
    m_fileChangedPending = true;
    fileChangedOnDisk.invoke(this);
}

void DocumentController::clearFileChanged() {
    if (!m_fileChangedPending)
        return;
    m_fileChangedPending = false;
    // The same event marks the flag going up and going down, and carries no value to tell which.
    fileChangedOnDisk.invoke(this);
}

// Offset 0 exists in any text, even an empty one, so the caret can go there whatever the reload
// does. The batch holds the change event back until the search session and spans are reset as
// well.
void DocumentController::resetViewState() {
    beginEdit(EDIT_READ);
    beginChangeBatch();
    beginChangeBatch();
    m_selection->setCaretOffset(0);
    m_selection->collapse();
    m_searchSession.reset();
    m_spans->reset();
    endChangeBatch();
    endChangeBatch();
    endEdit();
}

// The editor is taken off for the length of the reload, so onLinesParsed and onLineMarkersChanged
// find none and repaint nothing; onReloadEnd puts it back.
void DocumentController::onReloadBegin(Document*) {
    m_savedEditor = m_editor;
    setEditor(nullptr);
    resetViewState();
}

void DocumentController::onReloadEnd(Document*) {
    resetViewState();
    IEditor* editor = m_savedEditor;
    // Cleared before the editor is attached, so subscribers to that event find no reload state
    // left over.
    m_savedEditor = nullptr;
    if (editor)
        setEditor(editor);
    // The reload has read the file, so a pending notice of a change on disk is settled, and
    // subscribers hear of it after the editor is back.
    if (m_fileChangedPending) {
        m_fileChangedPending = false;
        fileChangedOnDisk.invoke(this);
    }
}

} // namespace corvel
