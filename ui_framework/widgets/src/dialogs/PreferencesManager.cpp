/*
 * Registers an action that opens the preferences dialog and runs that dialog modally, one at a
 * time. The manager owns the dialog for the length of the run.
 */
#include "corvel/widgets/PreferencesManager.h"

#include "corvel/widgets/PreferencesDialog.h"
#include "corvel/widgets/afActionRegistry.h"
#include "corvel/widgets/afActionSystem.h"

namespace corvel {

PreferencesManager::PreferencesManager(afActionRegistry* registry) : afActionHandler(L"PreferencesManager", registry) {
    if (afActionRegistry* actions = getRegistry()) {
        actions->addAction(std::make_unique<afActionSystem>(L"Open Preferences Dialog", getHandlerClass(),
                                                            L"view.dlg.preferences", L"ui.window.main",
                                                            &PreferencesManager::onOpenDialog));
    }
    activate();
}

PreferencesManager::~PreferencesManager() = default;

bool PreferencesManager::onOpenDialog(afActionEvent*) {
    openDialog();
    return true;
}

uint32_t PreferencesManager::openDialog() {
    // m_dialog is set for the whole modal run, so a second request made meanwhile, say by the same
    // action, returns RESULT_CANCEL at once.
    if (m_dialog || !m_owner)
        return afWindow::RESULT_CANCEL;
    m_dialog = std::make_unique<PreferencesDialog>(m_owner, this);
    uint32_t result = m_dialog->runModal();
    // The parent has to let go of the dialog before reset deletes it, or it would keep a pointer
    // to a dead child.
    if (afView* parent = m_dialog->getParent())
        parent->removeChild(m_dialog.get());
    m_dialog.reset();
    return result;
}

} // namespace corvel
