// Typed characters and the keys the command tables leave to the view: Escape, Tab
// (indenting, snippet fields and tab triggers).
#include "corvel/editor/Editor.h"

#include "EditorBrackets.h"
#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/ScopePath.h"
#include "corvel/document/Selection.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/SpanContext.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/editor/EditorContext.h"
#include "corvel/editor/LineCommands.h"
#include "corvel/ui/afApp.h"
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afKey.h"
#include "corvel/widgets/afAction.h"
#include "corvel/widgets/afActionChooser.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afActionInvokerKey.h"
#include "corvel/widgets/afActionInvokerTab.h"
#include "corvel/widgets/afActionMatch.h"
#include "corvel/widgets/afActionRegistry.h"

#include <algorithm>

namespace corvel {

namespace {

// A burst of typing shows at least this often, in milliseconds.
const uint32_t TYPING_PAINT_INTERVAL_MS = 25;
// How much of the line before the caret a tab trigger is looked for in.
const int32_t TRIGGER_CONTEXT_UNITS = 1024;

} // namespace

// --- Characters ------------------------------------------------------------------------------

bool Editor::onCharNotice(void* self, afViewPlatform*, afEvent* event) {
    return static_cast<Editor*>(self)->onChar(event->character);
}

bool Editor::onChar(wchar_t code) {
    if (!m_controller || code < 32)
        return false;
    holdParseWake();
    {
        EditBracket write(*m_controller, DocumentController::EDIT_WRITE);
        auto* keys = dynamic_cast<afActionInvokerKey*>(afApp::getKeyInvoker());
        // Without an application (tests, tools) the registry's character invoker serves.
        afActionRegistry* registry = afActionRegistry::getInstance();
        if (!keys && registry)
            keys = dynamic_cast<afActionInvokerKey*>(registry->getInvoker(afActionEventType::CHARACTER));
        if (!keys || !keys->invokeChar(getScopePath(), code))
            m_controller->insertText(1, &code);
    }
    paintWhileTyping();
    if (!m_paintAwaited)
        releaseParseWake();
    return true;
}

void Editor::paintWhileTyping() {
    // A paint comes only once no input is queued: keys that arrive faster than they are
    // handled would show all at once at the end of the burst. While more input waits, the
    // typed text is painted at a steady rate instead.
    const uint32_t now = GetTickCount();
    if (!m_hwnd || now - m_lastPaintTick < TYPING_PAINT_INTERVAL_MS)
        return;
    if (HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE)) == 0)
        return;
    UpdateWindow(m_hwnd);
}

// --- Keys ----------------------------------------------------------------------------------------

bool Editor::onKeyDown(afEvent* event) {
    if (!m_controller)
        return false;
    const int code = event->getKeyCode();
    const int key = code & afKey::KEY;
    const bool modifierOnly =
        key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN || key == VK_RWIN;
    // The key's command runs after this, when the key is not taken here: its parse waits for
    // the paint, or for the focus to leave.
    if (!modifierOnly)
        holdParseWake();
    bool handled = false;
    if (key == VK_TAB)
        handled = handleTabKey(code);
    else if (key == VK_ESCAPE)
        handled = handleEscape();
    if (!modifierOnly)
        hideCaretPopup();
    if (handled && !m_paintAwaited)
        releaseParseWake();
    return handled;
}

bool Editor::handleEscape() {
    if (m_caretPopup && m_caretPopup->isVisible())
        return true;
    if (!m_escapeCollapses)
        return false;
    GestureScope scope(*this, *m_controller);
    Selection& selection = scope.selection();
    bool done = false;
    if (!selection.isEmpty() || !selection.getFurtherRanges().empty()) {
        const TextPosition caret = selection.getCaret();
        selection.select(caret, caret, SELECT_RESET_X, Selection::ID_START_OVER);
        done = true;
    }
    if (SpanBinding* spans = m_controller->spans()) {
        if (spans->getActiveContext() && spans->getActiveContext() != spans->getRoot()) {
            spans->reset();
            done = true;
        }
    }
    return done;
}

bool Editor::handleTabKey(int keyCode) {
    const bool ctrl = (keyCode & afKey::CTRL) != 0;
    if (ctrl != m_tabNeedsCtrl)
        return false;
    const bool backward = (keyCode & afKey::SHIFT) != 0;
    if (navigateSnippetField(backward))
        return true;
    if (indentOrInsertTab(backward))
        return true;
    return !backward && expandTabTrigger();
}

bool Editor::navigateSnippetField(bool backward) {
    EditBracket write(*m_controller, DocumentController::EDIT_WRITE);
    SpanBinding* spans = m_controller->getSpanBinding();
    const SpanContext* active = spans ? spans->getActiveContext() : nullptr;
    // The carets typing goes on at after a deletion at several are a context of their own, with
    // no field but its end: Tab there went to that end, left one caret and inserted nothing.
    const bool snippet =
        active && active != spans->getRoot() && active->getName() != DocumentController::REFLECT_CONTEXT;
    const bool moved = snippet && spans->gotoNextSpan(backward);
    m_controller->endChangeBatch();
    return moved;
}

bool Editor::indentOrInsertTab(bool backward) {
    EditBracket write(*m_controller, DocumentController::EDIT_WRITE);
    Selection* selection = m_controller->getSelection();
    const std::vector<SelectionRange>& ranges = selection->getRanges();
    bool allEmpty = true;
    for (const SelectionRange& range : ranges)
        allEmpty = allEmpty && range.isEmpty();
    if (!backward && allEmpty && ranges.size() <= 1)
        return false;
    if (!backward && allEmpty) {
        std::wstring tab;
        m_controller->getTabInsertText(m_controller->getCaretOffset(), tab);
        m_controller->insertString(tab);
        return true;
    }
    // The lines the line commands take: the selection a shift leaves ends at the start of the
    // next line, and a second Tab or Shift+Tab must not take that line too.
    const Selection::LineIntervals lines = LineCommands::selectedLineIntervals(*m_controller);
    if (allEmpty) {
        unindentAtCarets(lines);
        return true;
    }
    m_controller->shiftLineIndent(backward ? -1 : 1, lines);
    selection->selectLineRanges(lines, false);
    return true;
}

void Editor::unindentAtCarets(const DocumentController::LineRanges& lines) {
    // Shift+Tab at a caret selected its whole line, line break and all, and the next key
    // typed replaced the line: each caret stays where it stood in its line's text.
    Selection* selection = m_controller->getSelection();
    // The carets typing at several keeps are where the keys go: each of them stays too.
    std::vector<SelectionRange> ranges = m_controller->mirrorSelection();
    if (ranges.empty())
        ranges = selection->getRanges();
    std::vector<std::pair<int32_t, int32_t>> kept; // line, units before the line's end
    for (const SelectionRange& range : ranges) {
        const TextPosition at = m_controller->offsetToPosition(range.caret);
        kept.emplace_back(at.line, m_controller->getLineTextLength(at.line) - at.offset);
    }
    m_controller->shiftLineIndent(-1, lines);
    std::vector<SelectionRange> carets;
    for (const std::pair<int32_t, int32_t>& caret : kept) {
        const int32_t column = std::max(0, m_controller->getLineTextLength(caret.first) - caret.second);
        const int32_t offset = m_controller->positionToOffset(TextPosition(caret.first, column));
        carets.emplace_back(offset, offset, static_cast<int32_t>(carets.size() + 1));
    }
    if (carets.size() == 1)
        selection->setCaretOffset(carets.front().caret);
    else
        selection->selectRanges(carets);
}

bool Editor::expandTabTrigger() {
    EditBracket write(*m_controller, DocumentController::EDIT_WRITE);
    std::wstring before;
    textBeforeCaret(before);
    afActionMatchList matches;
    afActionInvokerTab* tabs = EditorContext::get().tabInvoker;
    if (tabs)
        tabs->invoke(matches, getScopePath(), before.c_str(), before.size());
    std::vector<std::wstring> names;
    for (const afActionMatch& match : matches)
        names.push_back(match.action->getName());
    const int chosen = chooseAction(matches, this);
    if (chosen == -2)
        return true;
    // Bundles may reload while the chooser is open: a named action is looked up again.
    afAction* action = nullptr;
    if (chosen >= 0 && static_cast<size_t>(chosen) < names.size()) {
        const std::wstring& name = names[static_cast<size_t>(chosen)];
        afActionRegistry* registry = tabs->getRegistry();
        action = name.empty() || !registry ? matches[static_cast<size_t>(chosen)].action
                                           : registry->findAction(name.c_str());
    }
    const int32_t caretBefore = m_controller->getCaretOffset();
    std::wstring tab;
    m_controller->getTabInsertText(caretBefore, tab);
    m_controller->insertString(tab);
    if (!action)
        return true;
    // The word ends where the caret stood; everything from its start to the caret after the
    // Tab text goes, counted in the document's own offsets, whatever the Tab text was.
    const int32_t wordStart = caretBefore - static_cast<int32_t>(matches[static_cast<size_t>(chosen)].secondary);
    m_controller->deleteBackwardOrSelection(wordStart - m_controller->getCaretOffset());
    afActionEventTab event;
    event.action = action;
    event.trigger = action->findTrigger(afActionEventType::TAB);
    event.context = &getScopePath();
    action->execute(&event);
    return true;
}

void Editor::textBeforeCaret(std::wstring& before) {
    const TextPosition caret = m_controller->getSelection()->getCaret();
    const int32_t column = std::max(0, caret.offset);
    const int32_t end = std::min(column, m_controller->getLineTextLength(caret.line));
    // A trigger is a short word: the text just before the caret holds it, however long
    // the line is.
    const int32_t from = std::max(0, end - TRIGGER_CONTEXT_UNITS);
    before.clear();
    if (end > from)
        m_controller->getText(before, end - from, m_controller->positionToOffset(TextPosition(caret.line, from)));
    // A caret in virtual space has blanks before it, which end no word.
    if (column > end)
        before.append(static_cast<size_t>(column - end), L' ');
}

} // namespace corvel
