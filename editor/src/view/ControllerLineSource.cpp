#include "ControllerLineSource.h"

#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/DocumentScopeStore.h"
#include "corvel/document/DocumentStyler.h"
#include "corvel/document/LineHeader.h"
#include "corvel/ui/afUnicode.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace corvel {

namespace {

// A line's scope runs and the styles their scopes are drawn in.
struct LineStyles {
    std::unique_ptr<LineScopeCursor> cursor;
    DocumentScopeStore* store = nullptr;
    DocumentStyler* styles = nullptr;

    // False without a document, a styler or the line's runs.
    bool read(Document* document, DocumentStyler* styler, int32_t line) {
        if (!document || !styler)
            return false;
        cursor = document->getLineScopes(line);
        store = &document->getScopeStore();
        styles = styler;
        return cursor != nullptr;
    }
    uint16_t of(uint16_t scope) const {
        DocumentScope* found = store->getScope(scope);
        return styles->resolveStyle(found ? found : store->getScope(0));
    }
    uint16_t root() const { return styles->resolveStyle(store->getScope(0)); }
};

} // namespace

ControllerLineSource::ControllerLineSource(DocumentController& controller) : m_controller(controller) {}

DocumentStyler* ControllerLineSource::styler() const {
    Document* document = m_controller.getDocument();
    return document ? document->getStyler() : nullptr;
}

int32_t ControllerLineSource::getLineCount() {
    return m_controller.getLineCount();
}

int32_t ControllerLineSource::getTabWidth() {
    return m_controller.getSettings().indentation.getWidth();
}

int32_t ControllerLineSource::getLineLength(int32_t line) {
    EditBracket bracket(m_controller, DocumentController::EDIT_READ);
    return m_controller.getLineTextLength(line);
}

void ControllerLineSource::readLine(int32_t line, afUnicode& record) {
    readRange(line, 0, INT32_MAX, record);
}

void ControllerLineSource::readRange(int32_t line, int32_t start, int32_t count, afUnicode& record) {
    EditBracket bracket(m_controller, DocumentController::EDIT_READ);
    const int32_t lineLength = m_controller.getLineTextLength(line);
    start = std::max(0, std::min(start, lineLength));
    count = std::max(0, std::min(count, lineLength - start));
    m_text.clear();
    if (start == 0 && count == lineLength)
        m_controller.getLineText(line, m_text, false);
    else if (count > 0)
        m_controller.getText(m_text, count, m_controller.positionToOffset(TextPosition(line, start)));
    record.setText(m_text);
    const size_t length = m_text.size();
    std::vector<afUnicodeStyleCell>& cells = record.cells();
    cells.assign(length, afUnicodeStyleCell());
    record.setEndOfLineColor(m_background);
    LineStyles styles;
    if (!styles.read(m_controller.getDocument(), styler(), line))
        return;
    // Runs are in line columns, sorted; the cells start at `start`, in the run that began
    // last at or before it (a stretch of a long line need not walk the runs before it).
    const ScopeRun* runs = styles.cursor->runs;
    const ScopeRun* end = runs + styles.cursor->count;
    const ScopeRun* run =
        std::upper_bound(runs, end, start, [](int32_t column, const ScopeRun& r) { return column < r.column; });
    uint16_t current = run == runs ? styles.root() : styles.of(run[-1].scope);
    size_t column = 0;
    for (; run != end; ++run) {
        const size_t runStart = static_cast<size_t>(run->column - start);
        if (runStart >= length)
            break;
        for (; column < runStart; ++column)
            cells[column].styleId = current;
        current = styles.of(run->scope);
    }
    for (; column < length; ++column)
        cells[column].styleId = current;
}

void ControllerLineSource::readText(int32_t line, int32_t start, int32_t count, std::wstring& text) {
    EditBracket bracket(m_controller, DocumentController::EDIT_READ);
    const int32_t lineLength = m_controller.getLineTextLength(line);
    start = std::max(0, std::min(start, lineLength));
    count = std::max(0, std::min(count, lineLength - start));
    Document* document = m_controller.getDocument();
    if (count <= 0 || !document) {
        text.clear();
        return;
    }
    // Copied into the caller's string, whose room a long line's reads keep from one to the
    // next: a string made for each read, filled with zeros and freed again, cost wrapping a
    // line of 10 MB as much as finding its rows did.
    text.resize(static_cast<size_t>(count));
    document->getText(m_controller.positionToOffset(TextPosition(line, start)), count, &text[0], false);
}

void ControllerLineSource::readStyleRuns(int32_t line, std::vector<StyleRun>& runs) {
    EditBracket bracket(m_controller, DocumentController::EDIT_READ);
    // As readRange gives them: style 0 without a styler or scopes, the root's before the
    // first run, each run's from its column on (the last of those at one column).
    runs.assign(1, StyleRun{0, 0});
    LineStyles styles;
    if (!styles.read(m_controller.getDocument(), styler(), line))
        return;
    runs[0].styleId = styles.root();
    // A line's runs take turns among a few scopes: their styles are kept as they are found
    // (a long line has thousands of runs, and finding a style costs more than the rest).
    const uint32_t NONE = UINT32_MAX;
    uint32_t scopes[64];
    uint16_t found[64];
    std::fill(std::begin(scopes), std::end(scopes), NONE);
    // Written through a plain pointer into room for every run: read again after every key
    // and parse of a long line (thousands of runs), the vector's own bookkeeping was most
    // of the time.
    const ScopeRun* in = styles.cursor->runs;
    const int32_t count = styles.cursor->count;
    runs.resize(static_cast<size_t>(std::max(0, count)) + 1);
    StyleRun* out = runs.data();
    size_t used = 1;
    for (int32_t i = 0; i < count; ++i) {
        const ScopeRun run = in[i];
        const unsigned slot = run.scope % 64;
        if (scopes[slot] != run.scope) {
            scopes[slot] = run.scope;
            found[slot] = styles.of(run.scope);
        }
        const uint16_t style = found[slot];
        if (used > 0 && out[used - 1].column == run.column)
            --used;
        if (used == 0 || out[used - 1].styleId != style)
            out[used++] = StyleRun{run.column, style};
    }
    runs.resize(used);
}

uint32_t ControllerLineSource::getStyleChanges() {
    Document* document = m_controller.getDocument();
    return document ? document->getParseStores() : 0;
}

const afUnicodeStyle& ControllerLineSource::styleFor(uint16_t styleId) {
    DocumentStyler* styles = styler();
    Document* document = m_controller.getDocument();
    // A style number is its scope's index: a style dropped since the line was read (new
    // theme or grammar) is computed again. Asking the styler for a missing record would
    // leave an empty one behind that later reads take as computed.
    DocumentScope* scope = document ? document->getScopeStore().getScope(styleId) : nullptr;
    if (!styles || !scope)
        return m_plain;
    TextStyle* style = styles->getStyle(styles->resolveStyle(scope));
    return style ? *style : m_plain;
}

} // namespace corvel
