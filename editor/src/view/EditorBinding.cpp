// Binding the editor to a document controller and unbinding it: the view state kept in
// the controller, the notifications, the style layers of the controller's highlighters.
#include "corvel/editor/Editor.h"

#include "ControllerLineSource.h"
#include "EditorBrackets.h"
#include "HighlighterLayer.h"
#include "corvel/config/BgScheduler.h"
#include "corvel/document/Document.h"
#include "corvel/document/ParserJob.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/editor/LineCache.h"
#include "corvel/ui/afUnicodeContext.h"

#include <algorithm>

namespace corvel {

// --- Binding ---------------------------------------------------------------------------------

void Editor::setDocumentController(DocumentController* controller) {
    if (controller == m_controller)
        return;
    // The controller records its view first; it calls back here.
    if (controller && controller->getEditor() != this) {
        controller->setEditor(this);
        return;
    }
    if (!m_caret)
        return; // no window yet
    const bool hadController = m_controller != nullptr;
    if (m_controller)
        unbind();
    if (controller) {
        bind(controller);
        return;
    }
    if (hadController && hasFocus())
        onFocusOut();
    notifySearchFocus(false);
}

void Editor::unbind() {
    releaseParseWake();
    DocumentController* controller = m_controller;
    DocumentController::ViewState state;
    state.line = m_top.line;
    state.subLine = m_top.subLine;
    state.column = m_hscroll;
    state.range = m_hrange;
    controller->setViewState(state);
    removeLayers();
    m_cache->setSource(nullptr);
    m_context->setStyleProvider(nullptr);
    m_source.reset();
    controller->formatChanged.remove(&Editor::onFormatChanged, this);
    controller->caretMoved.remove(&Editor::onCaretNotice, this);
    controller->editBegun.remove(&Editor::onEditBegun, this);
    controller->editEnded.remove(&Editor::onEditEnded, this);
    controller->textInserted.remove(&Editor::onTextInserted, this);
    controller->textRemoved.remove(&Editor::onTextRemoved, this);
    controller->highlightersChanged.remove(&Editor::onHighlightersChanged, this);
    controller->changed.remove(&Editor::onSelectionNotice, this);
    controller->onFacePresetChanged.remove(&Editor::onFacePresetNotice, this);
    charCallback.set(nullptr, nullptr);
    hScrollCallback.set(nullptr, nullptr);
    vScrollCallback.set(nullptr, nullptr);
    m_controller = nullptr;
    m_depth = 0;
    m_rowsToCompare = -1;
    m_lineCount = 0;
    m_top = m_cache->makeIterator(0, 0);
    m_bottom = m_top;
    m_context->setNoDocumentMark(true);
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, FALSE);
}

namespace {

// The document's parse job while a scheduler runs it; null otherwise. The job lives as long as
// its document, which outlives the controller's binding.
ParserJob* scheduledParseJob(DocumentController* controller) {
    ParserJob* job = controller ? controller->getDocument()->getParseJob() : nullptr;
    return job && job->scheduler() ? job : nullptr;
}

} // namespace

void Editor::holdParseWake() {
    // A window not shown is not painted: nothing would let the hold go.
    if (m_parseWakeHeld || !m_hwnd || !IsWindowVisible(m_hwnd))
        return;
    if (ParserJob* job = scheduledParseJob(m_controller)) {
        job->scheduler()->holdWake(job);
        m_parseWakeHeld = true;
    }
}

void Editor::releaseParseWake() {
    if (!m_parseWakeHeld)
        return;
    m_parseWakeHeld = false;
    if (ParserJob* job = scheduledParseJob(m_controller))
        job->scheduler()->releaseWake(job);
}

UINT Editor::paintShownMessage() {
    static const UINT message = RegisterWindowMessageW(L"CorvelEditorPaintShown");
    return message;
}

void Editor::releaseParseWakeAfterPaint() {
    // The window system's part of ending a paint (EndPaint, the rest of UpdateWindow) took
    // several times as long with the parse running beside it: the hold goes from the queue,
    // which the thread reads again only once the paint has returned. Each paint that ends
    // held posts its own notice: one lost then holds nothing back for good.
    if (!m_parseWakeHeld)
        return;
    const UINT message = paintShownMessage();
    if (!m_hwnd || !message || !PostMessageW(m_hwnd, message, 0, 0))
        releaseParseWake();
}

void Editor::onPaintShown() {
    // A key handled since then holds on until its own paint.
    if (!m_paintAwaited)
        releaseParseWake();
}

void Editor::bind(DocumentController* controller) {
    m_controller = controller;
    ReadScopeGuard read(controller);
    beginUpdate();
    controller->highlightersChanged.add(&Editor::onHighlightersChanged, this);
    controller->changed.add(&Editor::onSelectionNotice, this);
    for (TextHighlighter* highlighter : controller->getHighlighters())
        addLayer(highlighter);
    hScrollCallback.set(this, &Editor::onHScrollNotice);
    vScrollCallback.set(this, &Editor::onVScrollNotice);
    m_source.reset(new ControllerLineSource(*controller));
    m_context->setStyleProvider(m_source.get());
    m_context->setTabWidth(controller->getSettings().indentation.getWidth());
    m_cache->setSource(m_source.get());
    onThemeLoaded(m_theme);
    // The stored view state, pulled into the document. The widest line seen comes with it:
    // the lines are laid out only as they are painted, and without it the restored column
    // would be pulled back to 0 (or the previous document's widest line would stand).
    const DocumentController::ViewState state = controller->getViewState();
    m_cache->setWidestLine(state.range);
    m_hrange = std::max(0, state.range);
    const int32_t lines = controller->getLineCount();
    m_top = m_cache->makeIterator(state.line, state.subLine);
    if (state.line < 0) {
        m_top = m_cache->makeIterator(0, 0);
    } else if (state.line >= lines) {
        m_top = m_cache->makeIterator(lines - 1, 0);
        m_top.subLine = m_cache->getSubLineCount(lines - 1, true) - 1;
    } else {
        m_top.subLine = std::max(0, std::min(state.subLine, m_cache->getSubLineCount(state.line, true) - 1));
    }
    m_hscroll = std::max(0, state.column);
    m_lineCount = -1;
    setLineCount(lines);
    controller->onFacePresetChanged.add(&Editor::onFacePresetNotice, this);
    applyFacePreset(controller->getFacePreset());
    controller->formatChanged.add(&Editor::onFormatChanged, this);
    onTabSettingsChanged();
    controller->caretMoved.add(&Editor::onCaretNotice, this);
    onCaretMoved(controller->getSelection()->getCaret(), true);
    controller->editBegun.add(&Editor::onEditBegun, this);
    controller->editEnded.add(&Editor::onEditEnded, this);
    controller->textInserted.add(&Editor::onTextInserted, this);
    controller->textRemoved.add(&Editor::onTextRemoved, this);
    updatePageSize(true);
    charCallback.set(this, &Editor::onCharNotice);
    m_fullRepaint = true;
    endUpdate();
    if (hasFocus())
        onFocusIn();
}

void Editor::addLayer(TextHighlighter* highlighter) {
    if (!highlighter)
        return;
    for (const auto& layer : m_layers) {
        if (&layer->highlighter() == highlighter)
            return;
    }
    if (m_layers.size() >= afUnicodeContext::MAX_LAYERS)
        return;
    m_layers.emplace_back(new HighlighterLayer(*highlighter));
    m_context->addStyleLayer(m_layers.back().get());
}

void Editor::removeLayer(TextHighlighter* highlighter) {
    for (auto it = m_layers.begin(); it != m_layers.end(); ++it) {
        if (&(*it)->highlighter() == highlighter) {
            m_context->removeStyleLayer(it->get());
            m_layers.erase(it);
            return;
        }
    }
}

void Editor::removeLayers() {
    for (const auto& layer : m_layers)
        m_context->removeStyleLayer(layer.get());
    m_layers.clear();
}

} // namespace corvel
