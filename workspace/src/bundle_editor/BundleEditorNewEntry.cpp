// New entries: the new-entry dialog behind "New item", Ctrl+N and the "Add item" menus.
#include "corvel/workspace/BundleEditor.h"

#include "corvel/bundles/Bundle.h"
#include "corvel/bundles/BundleManager.h"
#include "corvel/ui/afIcon.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/afMenu.h"
#include "corvel/workspace/BundleEntryDialog.h"

#include <algorithm>
#include <memory>

namespace corvel {

namespace {

// An "Add item" entry: a new entry of its kind in its bundle, selected in the item list.
class AddItemEntry : public afMenuItem {
public:
    // The base constructor takes a non-const icon pointer, hence the cast.
    AddItemEntry(const std::wstring& text, const afIcon* icon, BundleEditor* editor, Bundle* bundle, uint32_t typeId)
        : afMenuItem(text, ITEM, std::wstring(), const_cast<afIcon*>(icon)), m_editor(editor), m_bundle(bundle),
          m_typeId(typeId) {}
    // Bundle and kind are only the dialog's starting values. The row selected is therefore that of
    // the entry newEntry returns, and a cancelled dialog selects nothing.
    void activate(void*) override {
        if (BundleEntry* entry = m_editor->newEntry(m_bundle, m_typeId))
            m_editor->selectInAllItems(entry);
    }

private:
    BundleEditor* m_editor;
    Bundle* m_bundle;
    uint32_t m_typeId;
};

} // namespace

BundleEntry* BundleEditor::newEntry(Bundle* bundle, uint32_t typeId) {
    std::unique_ptr<BundleEntryDialog> dialog = BundleEntryDialog::create(this, m_managers.bundles, typeId, bundle);
    if (!dialog)
        return nullptr;
    uint32_t result = dialog->runModal();
    // The user's choices are read before the window is destroyed and the dialog freed. createEntry
    // runs only after that, so no box it opens competes with this dialog.
    std::wstring title = dialog->getEntryTitle();
    uint32_t chosenType = dialog->getEntryType();
    Bundle* chosenBundle = dialog->getBundle();
    if (HWND handle = dialog->getHandle())
        DestroyWindow(handle);
    dialog.reset();
    if (result != RESULT_OK)
        return nullptr;
    return createEntry(title, chosenType, chosenBundle);
}

// Gives null if the popup cannot be created, so the caller must check.
std::unique_ptr<afMenu> BundleEditor::buildAddItemMenu(Bundle* bundle) {
    std::unique_ptr<afMenu> menu = afMenu::createPopup(L"Add item");
    if (menu)
        addItemEntries(bundle, *menu, false, false);
    return menu;
}

// Adds one command per registered kind, and none without a manager. separatorFirst steers both the
// sort and the side of the bundle entry on which the separator goes. With prefix, the label
// "Snippet" becomes "Add Snippet".
void BundleEditor::addItemEntries(Bundle* bundle, afMenu& menu, bool separatorFirst, bool prefix) {
    std::vector<BundleEntryTypeInfo> types;
    if (m_managers.bundles)
        m_managers.bundles->getEntryTypes(types);
    std::sort(types.begin(), types.end(), TypeInfoLess{separatorFirst});
    for (const BundleEntryTypeInfo& type : types) {
        bool isBundle = type.typeId == BUNDLE_TYPE_ID;
        if (isBundle && separatorFirst)
            menu.addSeparator();
        std::wstring text = prefix ? L"Add " + type.label : type.label;
        // Without loaded resources the command goes in without an icon.
        const afIcon* icon = afResources::exists() ? afResources::find(type.typeId) : nullptr;
        menu.addItem(std::make_unique<AddItemEntry>(text, icon, this, bundle, type.typeId));
        if (isBundle && !separatorFirst)
            menu.addSeparator();
    }
}

} // namespace corvel
