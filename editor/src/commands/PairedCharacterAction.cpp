/*
 * Ties a typed opening or closing character to the pair editing in PairedCharacters. Creation runs
 * from make, which builds an action around one of two handler functions, to add, which gives it to
 * the registry and binds its character. When the action fires, the handler finds the document
 * controller, reads the pair back from the event's action and passes both characters on. The type
 * tag links the two halves: the constructor sets it and the handlers check it before they cast.
 */
#include "corvel/editor/PairedCharacterAction.h"

#include "EditorCommandTable.h"
#include "corvel/document/CharPairSpan.h"
#include "corvel/editor/EditorCmd.h"
#include "corvel/editor/PairedCharacters.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afActionInvokerKey.h"
#include "corvel/widgets/afActionRegistry.h"

#include <memory>

namespace corvel {

namespace {

// The pair the event's action carries; null for an action of another kind.
const PairedCharacterAction* pairOf(afActionEvent* event) {
    // The tag has to match before the static_cast below, which does no check of its own.
    if (!event || !event->action || event->action->getTypeTag() != PairedCharacterAction::TYPE_TAG)
        return nullptr;
    return static_cast<const PairedCharacterAction*>(event->action);
}

bool typeOpening(afActionHandler& handler, afActionEvent* event) {
    // The cast relies on make, which creates these actions for the handler class of EditorCmd.
    DocumentController* controller = commandController(static_cast<EditorCmd&>(handler));
    if (!controller)
        return false;
    if (const PairedCharacterAction* pair = pairOf(event))
        PairedCharacters::typeOpening(*controller, pair->getOpening(), pair->getClosing(), pair->isBlock());
    // True whenever there is a controller, even if the action carried no pair and nothing was
    // typed.
    return true;
}

bool typeClosing(afActionHandler& handler, afActionEvent* event) {
    DocumentController* controller = commandController(static_cast<EditorCmd&>(handler));
    if (!controller)
        return false;
    // The closing side needs the opening character too: the span's name is built from both, and
    // when they are equal, as with quotes, the key may have to open a pair.
    if (const PairedCharacterAction* pair = pairOf(event))
        PairedCharacters::typeClosing(*controller, pair->getOpening(), pair->getClosing(), pair->isBlock());
    return true;
}

} // namespace

// Leaves m_side alone; make fills it in afterwards.
PairedCharacterAction::PairedCharacterAction(afActionHandlerClass* handlerClass, const std::wstring& scopeText,
                                             afActionMethod method, wchar_t opening, wchar_t closing, bool block)
    : afAction(1, handlerClass, nullptr, scopeText.c_str(), 2, std::move(method)), m_opening(opening),
      m_closing(closing), m_block(block) {
    setTypeTag(TYPE_TAG);
}

const std::wstring& PairedCharacterAction::getSource() const {
    static const std::wstring unknown(L"<Unknown>");
    return unknown;
}

// Builds the action without registering it, so that a caller can make several and still drop them
// all.
std::unique_ptr<PairedCharacterAction> PairedCharacterAction::make(Side side, wchar_t opening, wchar_t closing,
                                                                   bool block, const std::wstring& scopeText,
                                                                   afActionRegistry& registry) {
    afActionHandlerClass* handlerClass = registry.getHandlerClass(EditorCmd::HANDLER_CLASS);
    afActionMethod method(side == Side::OPENING ? &typeOpening : &typeClosing);
    std::unique_ptr<PairedCharacterAction> made(
        new PairedCharacterAction(handlerClass, scopeText, std::move(method), opening, closing, block));
    // Has to be set before add, which chooses the character to bind by it.
    made->m_side = side;
    return made;
}

// The registry takes ownership; the pointer returned is for use only. Without a character invoker
// of the expected type the action is still registered, but no key is bound to it.
PairedCharacterAction* PairedCharacterAction::add(std::unique_ptr<PairedCharacterAction> action,
                                                  afActionRegistry& registry) {
    PairedCharacterAction* added = registry.addAction(std::move(action));
    if (auto* keys = dynamic_cast<afActionInvokerKey*>(registry.getInvoker(afActionEventType::CHARACTER)))
        keys->bindChar(added, added->m_side == Side::OPENING ? added->m_opening : added->m_closing);
    return added;
}

PairedCharacterAction* PairedCharacterAction::create(Side side, wchar_t opening, wchar_t closing, bool block,
                                                     const std::wstring& scopeText, afActionRegistry* registry) {
    if (!registry)
        registry = afActionRegistry::getInstance();
    if (!registry)
        return nullptr;
    return add(make(side, opening, closing, block, scopeText, *registry), *registry);
}

// Mind the parameter order: the closing character comes first and the opening one third, while the
// result holds the opening action first.
std::pair<PairedCharacterAction*, PairedCharacterAction*>
PairedCharacterAction::createPair(wchar_t closing, const std::wstring& selectorText, wchar_t opening, bool block,
                                  afActionRegistry* registry) {
    if (!registry)
        registry = afActionRegistry::getInstance();
    if (!registry)
        return {nullptr, nullptr};
    // A selector that does not compile throws from either constructor: neither is kept.
    std::unique_ptr<PairedCharacterAction> opener =
        make(Side::OPENING, opening, closing, block, selectorText, *registry);
    std::unique_ptr<PairedCharacterAction> closer =
        make(Side::CLOSING, opening, closing, block, charPairClosingSelector(selectorText, opening, closing, block),
             *registry);
    // Registration starts only once both actions exist. If the two characters are equal, both
    // actions are bound to that one character.
    PairedCharacterAction* open = add(std::move(opener), *registry);
    PairedCharacterAction* close = add(std::move(closer), *registry);
    return {open, close};
}

} // namespace corvel
