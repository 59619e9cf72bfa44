/*
 * Turns key presses and typed characters into actions before their window handles them. A press
 * goes to the view's own dispatchKeyDown() first, then to invokeKey(); a character goes to
 * invokeChar(); both match the bound actions' selectors against the view's scope path.
 * m_keyHandled carries the outcome of a press to the character message that follows, and
 * m_altChordConsumed carries it to Alt's release, so messages have to pass through here in the
 * order they arrive. Returning true means the message is used up.
 */
#include "corvel/widgets/afActionInvokerKey.h"

#include "corvel/document/ScopeSelector.h"
#include "corvel/ui/afApp.h"
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afKey.h"
#include "corvel/ui/afViewPlatform.h"
#include "corvel/ui/afWindow.h"
#include "corvel/widgets/afAction.h"
#include "corvel/widgets/afActionChooser.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afActionTriggerKey.h"

#include <iterator>

namespace corvel {

afActionInvokerKey::afActionInvokerKey(afActionRegistry* registry) : afActionInvoker(registry) {}

afActionInvokerKey::~afActionInvokerKey() = default;

// The table owns the trigger and the action only points at it. One key code may hold several
// triggers, which invokeKey() tells apart by scope.
afAction* afActionInvokerKey::bindKey(afAction* action, int keyCode, bool priority) {
    if (!action || keyCode == 0)
        return action;
    afActionTriggerKey* trigger =
        m_keys.emplace(keyCode, std::make_unique<afActionTriggerKey>(action, keyCode, priority))->second.get();
    action->addTrigger(trigger);
    return action;
}

// Null text gives key code 0, for which bindKey() adds nothing and still returns the action.
afAction* afActionInvokerKey::bindShortcut(afAction* action, const wchar_t* keyText, bool priority) {
    int keyCode = keyText ? afKey::parse(std::wstring(keyText)) : 0;
    return bindKey(action, keyCode, priority);
}

afAction* afActionInvokerKey::bindChar(afAction* action, wchar_t character) {
    if (!action || character == 0)
        return action;
    afActionTriggerKey* trigger =
        m_chars.emplace(static_cast<int>(character), std::make_unique<afActionTriggerKey>(action, character))
            ->second.get();
    action->addTrigger(trigger);
    return action;
}

std::unique_ptr<afActionTriggerKey> afActionInvokerKey::takeFrom(Table& table, int key, afActionTriggerKey* trigger) {
    auto range = table.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.get() == trigger) {
            // Ownership moves out before the erase, which would otherwise destroy the trigger
            // while its action still points at it.
            std::unique_ptr<afActionTriggerKey> taken = std::move(it->second);
            table.erase(it);
            return taken;
        }
    }
    return nullptr;
}

void afActionInvokerKey::removeTrigger(afAction* action, afActionTrigger* trigger) {
    // A trigger that belongs to another action is left alone, so a mismatched pair changes neither
    // the tables nor the action.
    if (!action || !trigger || trigger->getAction() != action)
        return;
    std::unique_ptr<afActionTriggerKey> taken;
    if (trigger->getEventType() == afActionEventType::KEY) {
        // The cast relies on the event type just tested; the key code then narrows the search to
        // the triggers bound to that key.
        auto* keyTrigger = static_cast<afActionTriggerKey*>(trigger);
        taken = takeFrom(m_keys, keyTrigger->getKeyCode(), keyTrigger);
    } else if (trigger->getEventType() == afActionEventType::CHARACTER) {
        auto* keyTrigger = static_cast<afActionTriggerKey*>(trigger);
        taken = takeFrom(m_chars, keyTrigger->getCharacter(), keyTrigger);
    }
    if (!taken)
        return;
    action->removeTrigger(trigger); // before the trigger goes with taken
}

// Collects the best-scoring matches twice, once for all triggers and once for priority ones, and
// runs one of them. Unlike invokeChar(), it accepts a score of 0.
bool afActionInvokerKey::invokeKey(ScopePath& context, afView* widget, int keyCode) {
    ScopeSelectorMatcher matcher(context);
    uint64_t best = 0;
    uint64_t priorityBest = 0;
    // The lists borrow the capacity of earlier presses (a press on the typing path should
    // not allocate); a nested press from a handler or the chooser gets fresh ones.
    afActionMatchList all = std::move(m_spareAll);
    afActionMatchList priority = std::move(m_sparePriority);
    all.clear();
    priority.clear();
    auto range = m_keys.equal_range(keyCode);
    size_t bound = static_cast<size_t>(std::distance(range.first, range.second));
    for (auto it = range.first; it != range.second; ++it) {
        afActionTriggerKey* trigger = it->second.get();
        ScopeMatch result;
        if (!matcher.match(trigger->getAction()->getSelector(), result, false) || result.score < best)
            continue;
        afActionMatch match{result.score, 0, trigger->getAction(), trigger};
        if (trigger->isPriority()) {
            if (priority.empty())
                priority.reserve(bound);
            if (result.score > priorityBest) {
                priority.clear();
                priorityBest = result.score;
            }
            priority.push_back(match);
        }
        if (all.empty())
            all.reserve(bound);
        if (result.score > best) {
            all.clear();
            best = result.score;
        }
        all.push_back(match);
    }
    // A lone priority match wins without a choice: one priority and two plain triggers, all
    // scoring 5, run the priority one. With two priority triggers at 5 and one plain, all three
    // become candidates.
    afActionMatchList& candidates = priority.size() == 1 ? priority : all;
    // Any match uses up the key, even if the chooser then picks nothing or execute() returns
    // false.
    bool consumed = !candidates.empty();
    if (consumed)
        runChosen(candidates, context, widget);
    // Given back only after runChosen(), because candidates refers to one of these two lists.
    m_spareAll = std::move(all);
    m_sparePriority = std::move(priority);
    return consumed;
}

void afActionInvokerKey::runChosen(afActionMatchList& candidates, ScopePath& context, afView* widget) {
    if (candidates.size() > 1)
        sortActionMatchesByScore(candidates);
    // The index refers to the list as sorted above, so sorting has to come first. A negative or
    // too large answer runs nothing.
    int picked = chooseAction(candidates, widget);
    if (picked >= 0 && static_cast<size_t>(picked) < candidates.size()) {
        afActionMatch match = candidates[picked];
        afActionEventKey event(afActionEventType::KEY);
        event.action = match.action;
        event.trigger = match.trigger;
        event.context = &context;
        match.action->execute(&event);
    }
}

bool afActionInvokerKey::invokeChar(ScopePath& context, wchar_t character) {
    ScopeSelectorMatcher matcher(context);
    afActionEventKey event(afActionEventType::CHARACTER);
    uint64_t best = 0;
    auto range = m_chars.equal_range(static_cast<int>(character));
    for (auto it = range.first; it != range.second; ++it) {
        ScopeMatch result;
        if (!matcher.match(it->second->getAction()->getSelector(), result, false) || result.score == 0)
            continue;
        // The best score wins; among equals the last bound, so a later pair of the same
        // scope overrides an earlier one while a language's own pair beats a general one.
        if (result.score < best)
            continue;
        best = result.score;
        event.action = it->second->getAction();
        event.trigger = it->second.get();
    }
    if (!event.action)
        return false;
    // The result is the action's own, so a character whose action is disabled or declines is not
    // used up.
    return event.action->execute(&event);
}

} // namespace corvel

namespace corvel {
namespace {

// Without a target, falls back to the view of the foreground window and then to the main window;
// null when there is no application object either.
afView* widgetFor(afView* target) {
    if (target)
        return target;
    afView* foreground = afViewPlatform::viewFromHandle(GetForegroundWindow());
    if (foreground)
        return foreground;
    afApp* app = afApp::getInstance();
    return app ? app->m_mainWindow : nullptr;
}

bool isAltKey(WPARAM key) {
    return key == VK_MENU || key == VK_LMENU || key == VK_RMENU;
}

bool isMousePress(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

} // namespace

bool afActionInvokerKey::preTranslateMessage(afView* target, const MSG& message) {
    if (isMousePress(message.message)) {
        // As the system does: a mouse action between Alt's press and release cancels the
        // menu bar that the release would activate.
        if (GetKeyState(VK_MENU) < 0)
            m_altChordConsumed = true;
        return false;
    }
    // Other messages leave here before the view lookup, which may have to ask for the foreground
    // window.
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
        break;
    default:
        return false;
    }
    afView* widget = widgetFor(target);
    if (!widget)
        return false;
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return onKeyDown(widget, message);
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return onKeyUp(widget, message);
    default:
        // The character produced by a press that was already handled is swallowed, so a shortcut
        // does not also type its letter.
        if (m_keyHandled)
            return true;
        wchar_t character = static_cast<wchar_t>(message.wParam & 0xFFFF);
        if (character == 0)
            return false;
        return invokeChar(widget->getScopePath(), character);
    }
}

bool afActionInvokerKey::onKeyDown(afView* widget, const MSG& message) {
    // A fresh press of Alt starts over: what ended an earlier one must not swallow this release.
    bool repeat = (message.lParam & (1 << 30)) != 0;
    if (isAltKey(message.wParam) && !repeat)
        m_altChordConsumed = false;
    afEvent event(message, static_cast<unsigned>(message.wParam & 0xFF));
    if (widget->dispatchKeyDown(&event)) {
        m_keyHandled = 1;
        // The window never sees a key taken here (Alt+1 switching tabs): as for a mouse
        // press, Alt's release must not then start the menu bar, which would eat the keys
        // that follow.
        if (!isAltKey(message.wParam) && GetKeyState(VK_MENU) < 0)
            m_altChordConsumed = true;
        return true;
    }
    int keyCode = event.getKeyCode();
    // A modifier pressed alone returns before the flags are reset, so it leaves the state of the
    // previous key as it was.
    if (afKey::isModifier(keyCode))
        return false;
    m_keyHandled = 0;
    m_altChordConsumed = false;
    // The flags are already cleared here, so the character of a press without a key code can still
    // reach invokeChar().
    if (keyCode == 0)
        return false;
    if (!invokeKey(widget->getScopePath(), widget, keyCode))
        return false;
    m_keyHandled = 1;
    // With Alt+F bound, F sets this flag, F's release leaves it set, and Alt's release is then
    // swallowed in onKeyUp(). An unbound key pressed in between clears it again.
    m_altChordConsumed = (keyCode & (afKey::ALT | afKey::RIGHT_ALT)) != 0;
    return true;
}

bool afActionInvokerKey::onKeyUp(afView* widget, const MSG& message) {
    afEvent event(message, static_cast<unsigned>(message.wParam & 0xFF));
    if (widget->dispatchKeyUp(&event)) {
        m_keyHandled = 1;
        return true;
    }
    if (m_altChordConsumed && isAltKey(message.wParam)) {
        // Cleared on use, so one chord swallows a single release of Alt.
        m_altChordConsumed = false;
        return true;
    }
    return false;
}

} // namespace corvel
