/*
 * Turns rows of a command table into registered actions and binds their keys. Each action wraps
 * the row's plain function in a method that receives the generic handler as an EditorCmd, which is
 * why all rows are registered under that handler class.
 */
#include "EditorCommandTable.h"

#include "corvel/editor/Editor.h"
#include "corvel/editor/EditorCmd.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afActionInvokerKey.h"
#include "corvel/widgets/afActionRegistry.h"
#include "corvel/widgets/afActionSystem.h"

namespace corvel {

void registerEditorCommands(afActionRegistry* registry, const EditorCommandRow* rows, size_t count) {
    if (!registry)
        return;
    afActionHandlerClass* handlerClass = registry->getHandlerClass(EditorCmd::HANDLER_CLASS);
    // Without a key invoker the actions are still registered, just without shortcuts.
    auto* keys = dynamic_cast<afActionInvokerKey*>(registry->getInvoker(afActionEventType::KEY));
    for (size_t i = 0; i < count; ++i) {
        const EditorCommandRow& row = rows[i];
        // Copied out so that the stored call holds the function pointer itself, not a reference to
        // the row.
        const EditorCommandRow::Handler handler = row.handler;
        afActionMethod method(afActionMethod::Call([handler](afActionHandler& target, afActionEvent* event) {
            return handler(static_cast<EditorCmd&>(target), event);
        }));
        afAction* action =
            registry->addAction(std::make_unique<afActionSystem>(row.title, handlerClass, row.name, row.scope, method));
        if (!keys)
            continue;
        for (const EditorCommandKey& key : row.keys) {
            // Unused places in the row's key array hold null and are skipped.
            if (key.text && *key.text)
                keys->bindShortcut(action, key.text, key.priority);
        }
    }
}

DocumentController* commandController(EditorCmd& cmd) {
    return cmd.getEditor().getDocumentController();
}

} // namespace corvel
