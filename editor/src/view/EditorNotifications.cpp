// What the editor does when its controller reports a change: text inserted or removed,
// lines counted anew, the caret or the selection moved, highlighters and tabs changed.
#include "corvel/editor/Editor.h"

#include "corvel/document/Selection.h"
#include "corvel/document/TextChange.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/editor/LineCache.h"
#include "corvel/ui/afUnicodeContext.h"

#include <algorithm>

namespace corvel {

// --- Controller notifications ----------------------------------------------------------------

void Editor::onFormatChanged(void* self, DocumentController*, const DocumentController::Settings*,
                             const DocumentController::Settings*) {
    static_cast<Editor*>(self)->onTabSettingsChanged();
}

void Editor::onTabSettingsChanged() {
    if (!m_controller)
        return;
    const int width = m_controller->getSettings().indentation.getWidth();
    if (width == m_context->tabWidth())
        return;
    m_context->setTabWidth(width);
    beginUpdate();
    updateWrapLayout();
    invalidateLines(-1, -1, false, 1);
    endUpdate();
}

void Editor::onCaretNotice(void* self, DocumentController*, const TextPosition* caret, uint32_t options) {
    if (caret)
        static_cast<Editor*>(self)->onCaretMoved(*caret, (options & SELECT_RESET_X) != 0);
}

void Editor::onCaretMoved(const TextPosition& position, bool resetX) {
    // Inside an edit that changed text the view follows the caret once the update closes: the
    // edit's parse, which ends it, may restyle a long line, and following the caret before it
    // laid out the line's rows in view once for the styles the edit moved and once more for
    // the parsed ones.
    const bool deferFollow = m_depth > 0 && m_textChanged;
    beginUpdate();
    const int32_t oldLine = m_caret->getPosition().line;
    if (!position.samePlace(m_caret->getPosition()))
        m_caretMoved = true;
    if (oldLine != position.line) {
        invalidateLines(oldLine, oldLine, false, 0);
        invalidateLines(position.line, position.line, false, 0);
    }
    m_caret->setPosition(position, resetX);
    if (m_followCaret && deferFollow)
        m_followCaretPending = true;
    else if (m_followCaret)
        scrollToCaret();
    endUpdate();
}

void Editor::onEditBegun(void* self, DocumentController*) {
    static_cast<Editor*>(self)->beginUpdate();
}

void Editor::onEditEnded(void* self, DocumentController*) {
    Editor* editor = static_cast<Editor*>(self);
    if (editor->m_depth > 0)
        editor->endUpdate();
}

void Editor::onTextInserted(void* self, DocumentController* controller, const TextChange* change) {
    Editor* editor = static_cast<Editor*>(self);
    editor->beginUpdate();
    editor->tellLineCache(*change, true);
    editor->onLinesInserted(change->line, change->lineBreaks);
    editor->invalidateLines(change->line, change->line, true, 0);
    if (change->lineBreaks > 0)
        editor->onLineCountChanged(change->line);
    (void)controller;
    editor->endUpdate();
}

void Editor::onTextRemoved(void* self, DocumentController*, const TextChange* change) {
    Editor* editor = static_cast<Editor*>(self);
    editor->beginUpdate();
    editor->tellLineCache(*change, false);
    editor->onLinesRemoved(change->line + 1, change->lineBreaks);
    editor->invalidateLines(change->line, change->line, true, 0);
    if (change->lineBreaks > 0)
        editor->onLineCountChanged(change->line);
    editor->endUpdate();
}

void Editor::tellLineCache(const TextChange& change, bool inserted) {
    // A long line's measured chunks follow an edit inside it; a line break ends them.
    if (change.lineBreaks != 0) {
        m_cache->forgetLongLine(change.line);
        if (change.line == m_topAnchorLine)
            m_topAnchorLine = -1;
        return;
    }
    const int32_t column = change.offset - m_controller->positionToOffset(TextPosition(change.line, 0));
    anchorTop(change.line, column, inserted ? change.count : -change.count);
    if (inserted)
        m_cache->textInserted(change.line, column, change.count);
    else
        m_cache->textRemoved(change.line, column, change.count);
}

void Editor::anchorTop(int32_t line, int32_t column, int32_t delta) {
    // Rows before the top one flow again after an edit among them (an indent at the line's
    // start with the caret at its end): the top row's number may then hold text thousands of
    // rows further on, and the view jumped there.
    if (!m_context->wrapEnabled() || line != m_top.line || m_top.subLine <= 0)
        return;
    if (m_topAnchorLine != line) {
        // The rows as they stand: the document holds the edit already, the cache not yet.
        const int32_t start = m_cache->knownRowStart(line, m_top.subLine);
        if (start < 0)
            return;
        m_topAnchorLine = line;
        m_topAnchorColumn = start;
        m_topAnchorMoved = false;
    }
    if (column >= m_topAnchorColumn)
        return;
    m_topAnchorMoved = true;
    m_topAnchorColumn = delta > 0 ? m_topAnchorColumn + delta : std::max(column, m_topAnchorColumn + delta);
}

void Editor::restoreTopAnchor() {
    const int32_t line = m_topAnchorLine;
    m_topAnchorLine = -1;
    if (line < 0 || !m_topAnchorMoved || line != m_top.line || line >= m_lineCount)
        return;
    // Settles the rows up to there once for the whole update, not once an edit (a replace
    // of every match before the top).
    const int32_t row = m_cache->longLineRowAt(line, m_topAnchorColumn);
    if (row < 0 || row == m_top.subLine)
        return;
    scrollKeepingText(m_hscroll, line, row);
    // A caret the update moved stays in view (an undo puts it back at the line's end, whose
    // row the text put back before the top may push below the view).
    if (m_caretMoved && m_followCaret)
        scrollToCaret();
}

void Editor::onLinesInserted(int32_t line, int32_t count) {
    // Text within the line: the caller invalidates the line, as far as the text changed it.
    if (count <= 0)
        return;
    m_cache->insertLines(line, count);
    if (line < m_top.line)
        scrollKeepingText(m_hscroll, m_top.line + count, m_top.subLine);
}

void Editor::onLinesRemoved(int32_t line, int32_t count) {
    if (count > 0) {
        m_cache->removeLines(line, count);
        if (line < m_top.line)
            scrollKeepingText(m_hscroll, std::max(line, m_top.line - count), m_top.subLine);
    }
    invalidateLine(line);
}

void Editor::onLineCountChanged(int32_t firstChangedLine) {
    invalidateLines(firstChangedLine, -1, false, 0);
    setLineCount(m_controller->getLineCount());
}

void Editor::onHighlightersChanged(void* self, DocumentController*, TextHighlighter* highlighter, int32_t added) {
    Editor* editor = static_cast<Editor*>(self);
    if (added) {
        editor->addLayer(highlighter);
        return;
    }
    editor->beginUpdate();
    editor->removeLayer(highlighter);
    editor->m_relayoutPending = true;
    editor->invalidateLines(-1, -1, false, 0);
    editor->endUpdate();
}

void Editor::onSelectionNotice(void* self, DocumentController*, const DocumentController::ChangeRecord* record) {
    if (record)
        static_cast<Editor*>(self)->onSelectionChanged(record->from, record->to);
}

void Editor::onSelectionChanged(const TextPosition& first, const TextPosition& second) {
    const int32_t from = std::min(first.line, second.line);
    const int32_t to = std::max(first.line, second.line);
    beginUpdate();
    m_cache->markDirty(from, to);
    if (!invalidateRowsAround(first, second))
        invalidateLines(from, to, false, 0);
    endUpdate();
}

void Editor::onWidestLine(void* self, int32_t columns) {
    static_cast<Editor*>(self)->setMaxColumns(columns);
}

} // namespace corvel
