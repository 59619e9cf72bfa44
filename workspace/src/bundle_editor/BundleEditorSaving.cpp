// The bundle editor's saving, its questions before modified entries close, the boxes that
// report failures, and the making of new entries.
#include "corvel/workspace/BundleEditor.h"

#include "../ClosePrompts.h"
#include "CurrentMessage.h"
#include "corvel/app/Tabs.h"
#include "corvel/bundles/Bundle.h"
#include "corvel/bundles/BundleEntry.h"
#include "corvel/bundles/BundleItem.h"
#include "corvel/bundles/BundleManager.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/afDockSlot.h"
#include "corvel/widgets/afLabel.h"
#include "corvel/widgets/afMessageBox.h"
#include "corvel/workspace/BundleEntryEditorState.h"
#include "zem/base/Exception.h"
#include "zem/log/LogManager.h"

#include <memory>

namespace corvel {

namespace {

constexpr int ERROR_ICON = 11;
constexpr int QUESTION_ICON = 14;

// Without loaded resources the box is shown without an icon rather than failing.
void giveIcon(afMessageBox* box, int index) {
    if (afResources::exists())
        box->setIcon(&afResources::getIcon(index));
}

// An empty result means that the entry reports no errors; callers use it to decide whether to add
// a label.
std::wstring firstIssue(const BundleEntry* entry) {
    const ValidationErrorList& errors = entry->getErrors();
    return errors.empty() ? std::wstring() : errors.at(0)->getMessage();
}

// The kind's name in a sentence ("snippet"): the lower-case singular the kind registered.
std::wstring kindName(const BundleEntry* entry) {
    // Kinds without type info or with an empty name fall back to "item", so the closing question
    // still reads as a sentence.
    const BundleEntryTypeInfo* info = entry->getTypeInfo();
    return info && !info->name.empty() ? info->name : std::wstring(L"item");
}

// A new entry is in the manager once it is saved.
void fileInManager(BundleManager* bundles, BundleEntry* entry) {
    // The test is for this very object: a different entry found under the same id does not count
    // as filed. This lets saveEntry call here after each successful save.
    if (!bundles || bundles->findEntry(entry->getUuid()) == entry)
        return;
    bundles->beginUpdate();
    try {
        bundles->addEntry(entry);
    } catch (...) {
        // The manager's update is closed on the failing path as well, before the exception goes on
        // to the caller.
        bundles->endUpdate();
        throw;
    }
    bundles->endUpdate();
}

} // namespace

// A message box needs an owner with a live window, so the tabs are used only while they have a
// handle.
afView* BundleEditor::promptOwner() const {
    // The boxes belong to the editor's tabs while the window exists.
    if (m_tabs && m_tabs->getHandle())
        return m_tabs;
    return const_cast<BundleEditor*>(this);
}

void BundleEditor::showOpenFailure(BundleEntry* entry, const std::wstring& reason) {
    std::unique_ptr<afMessageBox> box = afMessageBox::create(promptOwner());
    if (!box)
        return;
    box->setTitle(L"Cannot open entry");
    box->addLabel(L"An error occurred while opening this item.", 0, 2, afLabel::WRAP_WORDS);
    box->addLabel(entry->getDisplayTitle(), 1, 2, afLabel::WRAP_ELLIPSIS);
    giveIcon(box.get(), ERROR_ICON);
    // The entry's own first error is preferred as the more specific one, then the caller's reason,
    // and "Unknown error." only if both are empty.
    std::wstring issue = firstIssue(entry);
    if (issue.empty())
        issue = reason.empty() ? std::wstring(L"Unknown error.") : reason;
    box->addLabel(issue, 2, 1, afLabel::WRAP_WORDS);
    box->addButton(L"&OK", afWindow::RESULT_OK, true);
    box->runModalThenDestroy();
}

// --- Saving --------------------------------------------------------------------------------

bool BundleEditor::saveEntry(BundleEntry* entry) {
    if (!entry)
        return false;
    // The boxes run message loops: the entry stays while they do.
    entry->addRef();
    std::wstring failure;
    bool thrown = false;
    bool saved = false;
    try {
        // The open editor writes its state into the entry first, and only then is the entry saved.
        // An entry without an editing state goes straight to its own save.
        BundleEntryEditorState* record = editingStateOf(entry);
        saved = !record || record->save();
        // A save that succeeds but leaves errors on the entry still counts as failed, so the entry
        // is not filed in the manager and the box below appears.
        if (saved)
            saved = entry->save() && !entry->hasErrors();
        if (saved)
            fileInManager(m_managers.bundles, entry);
    } catch (...) {
        // The failure is only noted here and shown after the handler, so no message loop runs
        // inside the catch block.
        thrown = true;
        saved = false;
        failure = currentMessageOr(L"");
        zem::logMessage(zem::LOG_WARNING, zem::LOG_UNKNOWN_SOURCE, L"BundleEditor: %s\n", failure.c_str());
    }
    // Both ways out release the reference taken at the top; a new return in between must do so
    // too.
    if (saved) {
        updateEntryTab(entry);
        entry->release();
        return true;
    }
    // The entry's tab is brought forward so that the user sees which item the box is about.
    if (afDockSlot* slot = slotOf(entry)) {
        if (afDock* dock = slot->getDock())
            dock->setActiveSlot(slot);
    }
    std::unique_ptr<afMessageBox> box = afMessageBox::create(promptOwner());
    if (box) {
        // A refused save and a thrown one get different texts. After an exception its message
        // comes first and the entry's first error follows, if there is one.
        if (!thrown) {
            box->setTitle(L"Error while saving changes");
            box->addLabel(L"An error occurred while saving this item.", 0, 2, afLabel::WRAP_WORDS);
            box->addLabel(entry->getDisplayTitle(), 1, 2, afLabel::WRAP_ELLIPSIS);
            // Why: a fault the editor's own list does not show (a theme's bad selector) is
            // otherwise told nowhere.
            std::wstring issue = firstIssue(entry);
            if (!issue.empty())
                box->addLabel(issue, 2, 1, afLabel::WRAP_WORDS);
        } else {
            box->setTitle(L"Cannot save entry");
            box->addLabel(L"An error occurred while saving", 0, 2, afLabel::WRAP_WORDS);
            box->addLabel(entry->getDisplayTitle(), 1, 2, afLabel::WRAP_ELLIPSIS);
            if (!failure.empty())
                box->addLabel(failure, 2, 1, afLabel::WRAP_WORDS);
            std::wstring issue = firstIssue(entry);
            if (!issue.empty())
                box->addLabel(issue, 2, 1, afLabel::WRAP_WORDS);
        }
        giveIcon(box.get(), ERROR_ICON);
        box->addButton(L"&OK", afWindow::RESULT_OK, true);
        box->runModalThenDestroy();
    }
    entry->release();
    return false;
}

// Stops at the first failure. With three modified entries and the second failing, the first stays
// saved, the third is not tried, and the result is false.
bool BundleEditor::saveAllEntries() {
    for (BundleEntryEditorState* record : getRecords()) {
        BundleEntry* entry = record->getEntry();
        if (entryCountsAsModified(entry) && !saveEntry(entry))
            return false;
    }
    return true;
}

// --- Questions before closing ------------------------------------------------------------

bool BundleEditor::confirmCloseEntry(BundleEntry* entry) {
    show();
    if (afDockSlot* slot = slotOf(entry)) {
        if (afDock* dock = slot->getDock())
            dock->setActiveSlot(slot);
    }
    std::unique_ptr<afMessageBox> box = afMessageBox::create(promptOwner());
    // If the question cannot be asked, the answer is no, so unsaved changes are not dropped
    // silently.
    if (!box)
        return false;
    std::wstring kind = kindName(entry);
    box->setTitle((L"Closing modified " + kind + L"...").c_str());
    box->addLabel(L"Save this " + kind + L" before closing?", 0, 2, afLabel::WRAP_WORDS);
    box->addLabel(entry->getDisplayTitle(), 1, 1, afLabel::WRAP_ELLIPSIS);
    giveIcon(box.get(), QUESTION_ICON);
    addCloseButtons(box.get(), false);
    switch (box->runModalThenDestroy()) {
    case CLOSE_SAVE:
        // A failed save keeps the tab: closing it would lose the edit.
        return saveEntry(entry);
    case CLOSE_DISCARD:
        return true;
    // Cancelling or dismissing the box keeps the entry open.
    default:
        return false;
    }
}

// The list is both input and answer: left as it is when closing may go on, emptied when nothing
// may close. With five records of which two are modified, cancelling clears all five, so the
// unmodified ones stay open too. The return value tells whether any are left.
bool BundleEditor::confirmCloseEntries(std::vector<BundleEntryEditorState*>& records) {
    std::vector<BundleEntry*> asked;
    for (BundleEntryEditorState* record : records) {
        if (entryCountsAsModified(record->getEntry()))
            asked.push_back(record->getEntry());
    }
    if (asked.empty())
        return !records.empty();
    // A single modified entry gets the question that names its kind; its answer still decides for
    // the whole list.
    if (asked.size() == 1) {
        if (!confirmCloseEntry(asked.front()))
            records.clear();
        return !records.empty();
    }
    show();
    std::unique_ptr<afMessageBox> box = afMessageBox::create(promptOwner());
    if (!box) {
        records.clear();
        return false;
    }
    box->setTitle(L"Closing modified items...");
    box->addLabel(L"Save these " + std::to_wstring(asked.size()) + L" items before closing?", 0, 2,
                  afLabel::WRAP_WORDS);
    for (BundleEntry* entry : asked)
        box->addLabel(entry->getDisplayTitle(), 2, 1, afLabel::WRAP_ELLIPSIS);
    addCloseButtons(box.get(), true);
    switch (box->runModalThenDestroy()) {
    case CLOSE_SAVE:
        // A failed save keeps every tab open: nothing edited is lost.
        if (!saveAllEntries())
            records.clear();
        break;
    case CLOSE_DISCARD:
        break;
    default:
        records.clear();
        break;
    }
    return !records.empty();
}

// --- New entries ---------------------------------------------------------------------------

BundleEntry* BundleEditor::createEntry(const std::wstring& title, uint32_t typeId, Bundle* bundle) {
    BundleManager* bundles = m_managers.bundles;
    // A kind needs a registered entry manager, and anything except a bundle needs a bundle to go
    // into.
    if (!bundles || !bundles->getEntryManager(typeId) || (typeId != BUNDLE_TYPE_ID && !bundle))
        return nullptr;
    zem::Uuid uuid;
    uuid.create();
    BundleEntry* entry = bundles->createEntry(typeId, uuid);
    entry->initFromTemplate(title);
    if (typeId == BUNDLE_TYPE_ID) {
        fileInManager(bundles, entry);
        // The reference from creation is given up only after the manager has the entry, because
        // the pointer is still used below.
        entry->release();
        // Written at once, so that items can be filed into it.
        saveEntry(entry);
        return entry;
    }
    auto* item = dynamic_cast<BundleItem*>(entry);
    // Something that is not a BundleItem cannot be filed in a bundle, so it is released before it
    // is attached anywhere.
    if (!item) {
        entry->release();
        return nullptr;
    }
    // The item joins its bundle before the editor opens but is not yet in the manager; saveEntry
    // files it there after its first successful save. If no editor opens, the item is taken out
    // again and the caller gets null.
    bundle->addEntry(item);
    // The tab's record holds the entry from here on.
    BundleEntryEditor* editor = openEntry(entry);
    if (!editor)
        bundle->removeEntry(item);
    // Released last, after the possible removal from the bundle, so the entry stays alive through
    // both steps.
    entry->release();
    return editor ? entry : nullptr;
}

} // namespace corvel
