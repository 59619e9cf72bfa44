/*
 * Shows a tabbed preferences window whose pages and behaviour come from a PreferencesManager. Once
 * the window exists it lays out the tabs and the button row, then has the manager's page builders
 * run, which can hand in pages through addPage. Apply, OK and Cancel ask the manager's handlers,
 * and a false answer keeps the dialog open. The page closers run when the window is destroyed.
 * Without a manager the dialog still opens, with no pages, and OK and Cancel simply close it.
 */
#include "corvel/widgets/PreferencesDialog.h"

#include "corvel/widgets/createControl.h"
#include "../controls/takeFocus.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/ui/afLayoutParams.h"
#include "corvel/widgets/PreferencesManager.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/afControlTabs.h"

namespace corvel {

namespace {

constexpr int PADDING = 10;
constexpr int BUTTON_SPACING = 4;
constexpr int ROW_GRAVITY = 21; // right, vertically centred
// 530 by 620 pixels, before centring over the owner.
constexpr RECT INITIAL_FRAME = {20, 20, 550, 640};

} // namespace

PreferencesDialog::PreferencesDialog(afView* owner, PreferencesManager* manager) : afWindow(owner), m_manager(manager) {
    m_title = L"Preferences";
}

bool PreferencesDialog::buildSeed(Seed& seed) {
    // Static, so the flag is shared by every instance and outlives them, as the window class does.
    static bool registered = false;
    registerOwnClass(*this, registered, L"PreferencesDialog");
    seed.className = L"PreferencesDialog";
    seed.style = WS_CAPTION | WS_SYSMENU; // 0x00C80000
    seed.exStyle = WS_EX_DLGMODALFRAME;
    seed.windowName = getTitle();
    return true;
}

void PreferencesDialog::onCreated() {
    auto* root = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    root->setPadding(PADDING);
    setContentView(root);
    m_tabs = afControlTabs::create(this);
    root->addChild(m_tabs, std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, 0, 1.0));
    auto* row = new afLayoutLinear(this, afLayoutLinear::HORIZONTAL);
    row->setGravity(ROW_GRAVITY);
    row->setPadding(0, PADDING, 0, 0);
    root->addChild(row,
                   std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, afLayoutParams::WRAP_CONTENT));
    // The three buttons share one callback; onClick tells them apart by comparing pointers with
    // the members set below.
    auto addButton = [&](const wchar_t* text) {
        afControlButton* button = afControlButton::create(this);
        button->setText(text);
        button->clickCallback.set(this, &PreferencesDialog::onClick);
        auto params =
            std::make_unique<afLayoutParamsLinear>(afLayoutParams::WRAP_CONTENT, afLayoutParams::WRAP_CONTENT);
        params->setMargins(BUTTON_SPACING, 0, 0, 0);
        row->addChild(button, std::move(params));
        return button;
    };
    m_apply = addButton(L"&Apply");
    m_ok = addButton(L"&OK");
    m_cancel = addButton(L"&Cancel");
    m_ok->makeDefault();
    afWindow::onCreated();

    // The builders run after the tabs exist, because addPage drops a page while m_tabs is null.
    // The first tab can be selected only once they have finished.
    if (m_manager)
        m_manager->pageBuilders.invoke(this);
    m_tabs->setCurrentTab(0);
    afRect frame(INITIAL_FRAME);
    // An owner without a native window cannot be centred over, so the frame is then just kept
    // within the work area.
    if (auto* owner = dynamic_cast<afViewPlatform*>(getOwner()); owner && owner->getHandle())
        owner->centerRect(frame);
    else
        clampToWorkArea(frame);
    setWindowFrame(frame);
    takeFocus(m_ok);
}

void PreferencesDialog::addPage(afViewPlatform* page) {
    // The tab's caption is read from the page here, so the page needs its text before it is added.
    if (m_tabs && page)
        m_tabs->addTab(page->getText(), page);
}

void PreferencesDialog::onClick(void* self, afControlButton* button) {
    auto* dialog = static_cast<PreferencesDialog*>(self);
    PreferencesManager* manager = dialog->m_manager;
    if (button == dialog->m_apply) {
        // The result is ignored because Apply leaves the dialog open whether or not the handlers
        // succeed.
        if (manager)
            manager->applyHandlers.invokeWhileTrue();
    } else if (button == dialog->m_ok) {
        if (!manager || manager->applyHandlers.invokeWhileTrue())
            dialog->close(RESULT_OK);
    } else if (button == dialog->m_cancel) {
        if (!manager || manager->cancelHandlers.invokeWhileTrue())
            dialog->close(RESULT_CANCEL);
    }
}

void PreferencesDialog::onDestroy() {
    // The closers come before the base class's destruction step, while the dialog can still be
    // passed to them as a working window.
    if (m_manager)
        m_manager->pageClosers.invoke(this);
    afWindow::onDestroy();
}

} // namespace corvel
