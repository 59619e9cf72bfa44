/*
 * Finds the actions whose trigger word stands at the very end of a text, for TAB events. bindWord
 * keeps m_triggers ordered from the longest word to the shortest, and invoke relies on that order
 * to prefer longer words among equal scope scores. The list owns the triggers, while the actions
 * hold plain pointers to them.
 */
#include "corvel/widgets/afActionInvokerTab.h"

#include "corvel/document/ScopeSelector.h"
#include "corvel/widgets/afAction.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afActionTriggerTab.h"
#include "zem/base/CharClass.h"

#include <algorithm>

namespace corvel {
namespace {

const uint16_t WORD_CLASS_MASK = zem::CHAR_WORD | zem::CHAR_SPACE;

// Class flags of a code point; the table knows the basic plane only, and the
// supplementary planes are almost all letters and ideographs.
uint16_t classOf(uint32_t codePoint) {
    if (codePoint >= 0x10000)
        return zem::CHAR_WORD;
    // A character with neither flag gives 0, which startsAtBoundary accepts as a boundary on
    // either side.
    return zem::getCharFlags(static_cast<wchar_t>(codePoint)) & WORD_CLASS_MASK;
}

bool isHigh(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLow(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

uint32_t combine(wchar_t high, wchar_t low) {
    // For example 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((static_cast<uint32_t>(high) - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
}

// A word may start at start unless the code points on both sides are of one word class.
bool startsAtBoundary(const wchar_t* text, size_t length, size_t start) {
    if (start == 0)
        return true;
    uint32_t before = text[start - 1];
    // A low half at start - 1 is joined with its high half, so the pair is classed as one code
    // point; a lone half is classed as it is.
    if (isLow(text[start - 1]) && start >= 2 && isHigh(text[start - 2]))
        before = combine(text[start - 2], text[start - 1]);
    uint32_t at = text[start];
    if (isHigh(text[start]) && start + 1 < length && isLow(text[start + 1]))
        at = combine(text[start], text[start + 1]);
    uint16_t classBefore = classOf(before);
    uint16_t classAt = classOf(at);
    // In "foobar" the word "bar" is refused, since "o" and "b" share a class; after a character of
    // class 0 it is accepted.
    return !(classBefore != 0 && classAt != 0 && classBefore == classAt);
}

} // namespace

afActionInvokerTab::afActionInvokerTab(afActionRegistry* registry) : afActionInvoker(registry) {}

afActionInvokerTab::~afActionInvokerTab() = default;

afAction* afActionInvokerTab::bindWord(const wchar_t* word, afAction* action) {
    if (!word || !*word || !action)
        return action;
    auto made = std::make_unique<afActionTriggerTab>(action, word);
    size_t length = made->getWord().size();
    // Inserting before the first strictly shorter word keeps the order, and words of equal length
    // stay in the order they were bound.
    auto shorter =
        std::find_if(m_triggers.begin(), m_triggers.end(), [length](const std::unique_ptr<afActionTriggerTab>& listed) {
            return listed->getWord().size() < length;
        });
    afActionTriggerTab* trigger = m_triggers.insert(shorter, std::move(made))->get();
    action->addTrigger(trigger);
    return action;
}

void afActionInvokerTab::removeTrigger(afAction* action, afActionTrigger* trigger) {
    if (!action || !trigger || trigger->getAction() != action || trigger->getEventType() != afActionEventType::TAB)
        return;
    auto it =
        std::find_if(m_triggers.begin(), m_triggers.end(),
                     [trigger](const std::unique_ptr<afActionTriggerTab>& listed) { return listed.get() == trigger; });
    if (it == m_triggers.end())
        return;
    // The action must drop its pointer first, because the erase destroys the trigger.
    action->removeTrigger(trigger);
    m_triggers.erase(it);
}

size_t afActionInvokerTab::invoke(afActionMatchList& matches, ScopePath& context, const wchar_t* text, size_t length) {
    if (!text)
        length = 0;
    ScopeSelectorMatcher matcher(context);
    // Starting at 1 turns away matches with a score of 0.
    uint64_t best = 1;
    afActionMatchList candidates;
    size_t lastLength = static_cast<size_t>(-1);
    bool lengthFailed = false;
    for (const std::unique_ptr<afActionTriggerTab>& listed : m_triggers) {
        afActionTriggerTab* trigger = listed.get();
        const std::wstring& word = trigger->getWord();
        size_t wordLength = word.size();
        if (wordLength > length)
            continue;
        // Words of one length are neighbours in the list and start at the same place, so the
        // boundary is tested once per length.
        if (wordLength != lastLength) {
            lastLength = wordLength;
            lengthFailed = !startsAtBoundary(text, length, length - wordLength);
        }
        if (lengthFailed || word.compare(0, wordLength, text + length - wordLength, wordLength) != 0)
            continue;
        ScopeMatch result;
        if (!matcher.match(trigger->getAction()->getSelector(), result, false) || result.score < best)
            continue;
        // Scope outranks length: a short word scoring 9 throws out a longer one scoring 5.
        if (result.score > best) {
            candidates.clear();
            best = result.score;
        }
        candidates.push_back(afActionMatch{result.score, wordLength, trigger->getAction(), trigger});
    }
    size_t appended = 0;
    for (const afActionMatch& candidate : candidates) {
        // Candidates share the best score and run from long to short, so the first shorter one
        // ends the result.
        if (candidate.secondary != candidates.front().secondary)
            break;
        matches.push_back(candidate);
        ++appended;
    }
    return appended;
}

} // namespace corvel
