/*
 * Shows a project as a tree and turns the user's commands into calls on the project manager. Each
 * project item carries its tree entry as a tag under this window's key, and each entry carries its
 * item as data, so either can be found from the other. Once setProject has attached the window,
 * the project's notifications add, remove and rename entries. Large changes in an open folder hold
 * back drawing and sorting until a short timer fires. Commands work on the selected item, and the
 * tree follows through the notifications.
 */
#include "corvel/projects/ProjectWindow.h"

#include "corvel/document/ScopePath.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectFolder.h"
#include "corvel/projects/ProjectItemNames.h"
#include "corvel/projects/ProjectManager.h"
#include "corvel/projects/ProjectPrompts.h"
#include "corvel/projects/ProjectTreeState.h"
#include "corvel/projects/ProjectVirtualFolder.h"
#include "corvel/ui/afIcon.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/ui/afLayoutParams.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/ToolStripStatus.h"
#include "corvel/widgets/afActionRegistry.h"
#include "corvel/widgets/afActionTable.h"
#include "corvel/widgets/afControlTree.h"
#include "corvel/widgets/afControlTreeState.h"
#include "corvel/widgets/afImageList.h"
#include "zem/base/Crc.h"
#include "zem/base/Exception.h"
#include "zem/log/LogManager.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <vector>

namespace corvel {

namespace {

const wchar_t TYPE_NAME[] = L"ui.container.project";
constexpr uint32_t RESULT_DELETE = projectprompts::RESULT_YES;
constexpr uint32_t RESULT_REMOVE = 0x8e3e0f1bu; // "remove"
// An open folder of up to this many children is sorted again at once for a new one; a
// bigger one once, when the burst of new children is over (the timer's first tick comes
// when the message loop runs again).
constexpr size_t SORT_AT_ONCE_LIMIT = 256;
constexpr uint32_t SORT_DELAY_MS = 10;

// The key is made from the window's address, so several windows can show the same project, each
// with its own tag on every item. A failed snprintf gives a negative length, which is taken as
// zero.
uint32_t tagKeyFor(const void* window) {
    char text[64];
    int length = std::snprintf(text, sizeof(text), "project_window_%p", window);
    return zem::crc32(static_cast<size_t>(length > 0 ? length : 0), text);
}

// The order of the groups in a sorted folder: virtual folders, then real folders, then everything
// else.
int kindRank(const ProjectItem* item) {
    switch (item->getKind()) {
    case ProjectItem::KIND_VIRTUAL_FOLDER:
        return 0;
    case ProjectItem::KIND_FOLDER:
        return 1;
    default:
        return 2;
    }
}

// Gives null for a null entry and for one whose data is not a TreeItemData.
ProjectItem* itemOf(const afControlTreeItem* entry) {
    auto* data = entry ? dynamic_cast<ProjectWindow::TreeItemData*>(entry->getData()) : nullptr;
    return data ? data->item : nullptr;
}

std::wstring shownName(const ProjectItem* item) {
    std::wstring name = item->getName();
    return name.empty() ? L"<Untitled>" : name;
}

} // namespace

ProjectWindow::ProjectWindow(afView* parent, ProjectManager* manager)
    : afContainer(parent), afActionHandler(L"ProjectWindow"), m_manager(manager), m_tagKey(tagKeyFor(this)) {
    const afActionTableRow rows[] = {
        {L"project.item.new.file", L"Create New File", TYPE_NAME, L"Ctrl+N", nullptr, &ProjectWindow::onNewFile},
        {L"project.item.new.folder.real", L"Create New Folder", TYPE_NAME, L"Ctrl+Shift+N", nullptr,
         &ProjectWindow::onNewFolder},
        {L"project.item.new.folder.virtual", L"Create New Virtual Folder", TYPE_NAME, L"Ctrl+Shift+Alt+N", nullptr,
         &ProjectWindow::onNewVirtualFolder},
        {L"project.item.rename", L"Rename Selected Project Item", TYPE_NAME, L"F2", nullptr, &ProjectWindow::onRename},
        {L"project.item.delete", L"Delete Selected Project Item", TYPE_NAME, L"Del", nullptr, &ProjectWindow::onDelete},
        {L"project.item.remove", L"Remove Selected Project Item", TYPE_NAME, L"Ctrl+Del", nullptr,
         &ProjectWindow::onRemove},
        {L"project.item.edit", L"Edit Selected Project Item in Editor", TYPE_NAME, L"Enter", nullptr,
         &ProjectWindow::onEdit},
        {L"project.menu.project", L"Project Menu", L"ui.container.project ui.menu.project", nullptr, nullptr,
         &ProjectWindow::onProjectMenu},
        {L"project.menu.file", L"Project File Menu", L"ui.container.project project.item.file ui.menu.project", nullptr,
         nullptr, &ProjectWindow::onFileMenu},
        {L"project.menu.folder", L"Project Folder Menu",
         L"ui.container.project project.item.folder.real ui.menu.project", nullptr, nullptr,
         &ProjectWindow::onFolderMenu},
        {L"project.menu.virtual_folder", L"Project Virtual Folder Menu",
         L"ui.container.project project.item.folder.virtual ui.menu.project", nullptr, nullptr,
         &ProjectWindow::onVirtualFolderMenu},
        {L"project.menu.new_items", L"Project New Item Menu", L"ui.container.project project.item ui.menu.project",
         nullptr, nullptr, &ProjectWindow::onNewItemsMenu},
    };
    // Every window plays the role; the actions are registered once for the class.
    if (getRegistry() && !getRegistry()->findAction(rows[0].name))
        registerActionTable(*this, rows);
    activate();
}

// Detaching takes the window's handlers and tags off the project, which would otherwise keep
// pointers to a window that is gone. Exceptions are swallowed because one that leaves a destructor
// ends the program.
ProjectWindow::~ProjectWindow() {
    try {
        setProject(nullptr);
        if (m_manager)
            m_manager->forgetWindow(this);
    } catch (...) {
    }
}

const wchar_t* ProjectWindow::getTypeName() const {
    return TYPE_NAME;
}

void ProjectWindow::onChildFocus(afView* view, bool gained) {
    if (gained)
        activate();
    afContainer::onChildFocus(view, gained);
}

// These names are the ones used in the scopes of the action table, which is how the same command
// can bring up the file, folder or virtual folder menu depending on the selection.
void ProjectWindow::addScopeEntries(ScopePath& path) {
    ProjectItem* item = getSelectedItem();
    if (!item) {
        path.push(L"project.item.root");
        return;
    }
    switch (item->getKind()) {
    case ProjectItem::KIND_VIRTUAL_FOLDER:
        path.push(L"project.item.folder.virtual");
        break;
    case ProjectItem::KIND_FOLDER:
        path.push(L"project.item.folder.real");
        break;
    default:
        path.push(L"project.item.file");
        break;
    }
}

void ProjectWindow::onCreated() {
    afContainer::onCreated();
    auto* layout = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    setContentView(layout);
    // Until this point m_tree is null, and for that reason many methods test it before use.
    m_tree = afControlTree::create(this);
    m_tree->setVisible(true);
    m_tree->setEmptyText(L"Drop some files or folders here.");
    m_tree->onItemExpanding.set(this, &ProjectWindow::onExpanding);
    m_tree->onItemActivated.set(this, &ProjectWindow::onActivated);
    // Items get new names only through the rename dialog.
    m_tree->canRename.set(this, &ProjectWindow::refuseRename);
    m_tree->onRenamed.set(this, &ProjectWindow::refuseName);
    m_tree->onNewItemNamed.set(this, &ProjectWindow::refuseName);
    m_tree->onContextMenu.set(this, &ProjectWindow::onContextMenu);
    m_tree->onBeginDrag.set(this, &ProjectWindow::onBeginDrag);
    m_tree->onDragEnded.set(this, &ProjectWindow::onDragEnded);
    makeImages();
    makeDropTarget();
    layout->addChild(m_tree,
                     std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, afLayoutParams::FILL_PARENT));
    // A project set before the window was created could not be shown by setProject, so its entries
    // are made here.
    if (m_project)
        addEntries(m_project->getRoot(), nullptr);
}

void ProjectWindow::makeImages() {
    if (!afResources::exists())
        return;
    afImageList images;
    if (!images.create())
        return;
    // By kind: file, folder, virtual folder.
    const wchar_t* const names[3] = {L"file", L"folder", L"folder_virtual"};
    // The position in names equals the item's kind, and imageOf relies on that when it indexes
    // m_images by kind. A missing icon leaves that slot as it was.
    for (int kind = 0; kind < 3; ++kind) {
        if (const afIcon* icon = afResources::find(zem::symbolId(names[kind])))
            m_images[kind] = images.addIcon(icon->getHandle());
    }
    m_tree->setImageList(std::move(images));
}

int ProjectWindow::imageOf(const ProjectItem* item) const {
    // A null item or a kind outside the table gives -1, for which callers set no image.
    int kind = item ? item->getKind() : -1;
    return kind >= 0 && kind < 3 ? m_images[kind] : -1;
}

// --- attaching ---

void ProjectWindow::setProject(Project* project) {
    // Everything tied to the old project ends first. m_sortPending holds bare pointers to its
    // items, and a tree state kept for after its scan would otherwise be applied to the next
    // project.
    popUpdateNote();
    m_stateAfterScan.reset();
    m_sortPending.clear();
    m_sortTimer.stop();
    // The stopped timer would have resumed the drawing; without this call the tree would stay
    // frozen.
    releaseRedraw();
    if (m_project) {
        m_project->itemAdded().remove(&ProjectWindow::onItemAdded, this);
        m_project->itemRemoving().remove(&ProjectWindow::onItemRemoving, this);
        m_project->itemNameChanged().remove(&ProjectWindow::onItemNameChanged, this);
        m_project->updateStarted().remove(&ProjectWindow::onUpdateStarted, this);
        m_project->updateFinished().remove(&ProjectWindow::onUpdateFinished, this);
        if (m_project->getRoot())
            dropTags(m_project->getRoot());
        if (m_tree)
            m_tree->clear();
    }
    m_project = project;
    if (!project)
        return;
    // The tree is filled before the handlers are added, so the items already there are entered
    // once, by this walk.
    if (m_tree && project->getRoot())
        addEntries(project->getRoot(), nullptr);
    project->itemAdded().add(&ProjectWindow::onItemAdded, this);
    project->itemRemoving().add(&ProjectWindow::onItemRemoving, this);
    project->itemNameChanged().add(&ProjectWindow::onItemNameChanged, this);
    project->updateStarted().add(&ProjectWindow::onUpdateStarted, this);
    project->updateFinished().add(&ProjectWindow::onUpdateFinished, this);
}

// Takes this window's tags off the item and everything below it. The tree entries themselves are
// not touched.
void ProjectWindow::dropTags(ProjectItem* item) {
    item->removeTag(m_tagKey);
    if (!item->isFolder())
        return;
    auto* folder = static_cast<ProjectFolder*>(item);
    for (size_t i = 0; i < folder->childCount(); ++i)
        dropTags(folder->childAt(i));
}

// Makes entries for the children of item and none for item itself. Called with the root and a null
// parent, it puts the root's children at the top level.
void ProjectWindow::addEntries(ProjectItem* item, afControlTreeItem* parent) {
    if (!item || !item->isFolder())
        return;
    auto* folder = static_cast<ProjectFolder*>(item);
    for (size_t i = 0; i < folder->childCount(); ++i)
        addEntry(folder->childAt(i), parent);
}

afControlTreeItem* ProjectWindow::addEntry(ProjectItem* item, afControlTreeItem* parent) {
    afControlTreeItem* entry = m_tree->insertItem(parent, item->getName());
    if (!entry)
        return nullptr;
    entry->setData(new TreeItemData(item), true);
    if (imageOf(item) >= 0)
        entry->setImage(imageOf(item));
    // From here on entryOf finds the entry, and onItemAdded knows the item as shown.
    item->setTag(m_tagKey, entry);
    // Together with addEntries this builds the whole subtree. If the project later reports one of
    // these children as added, its tag makes onItemAdded pass over it.
    addEntries(item, entry);
    return entry;
}

afControlTreeItem* ProjectWindow::entryOf(const ProjectItem* item) const {
    return item ? static_cast<afControlTreeItem*>(item->getTag(m_tagKey)) : nullptr;
}

// --- notifications ---

void ProjectWindow::onItemAdded(void* self, ProjectItem* item) {
    auto* me = static_cast<ProjectWindow*>(self);
    if (!me->m_tree || me->entryOf(item))
        return;
    ProjectItem* parent = item->getParent();
    // The root has no entry of its own, so children of the root go under a null parent entry.
    bool topLevel = !parent || parent == me->m_project->getRoot();
    afControlTreeItem* parentEntry = topLevel ? nullptr : me->entryOf(parent);
    // The parent is not shown in this tree, so there is no place to hang the item.
    if (!topLevel && !parentEntry)
        return;
    me->addEntry(item, parentEntry);
    if (!parentEntry)
        return; // the top level keeps the project's own order
    auto* data = dynamic_cast<TreeItemData*>(parentEntry->getData());
    // A closed folder is just marked. onExpanding sorts it once when it is opened, however many
    // items have come by then.
    if (!me->m_tree->isExpanded(parentEntry)) {
        if (data)
            data->needsSorting = true;
        return;
    }
    // Each sort makes the tree measure every child again: a checkout that brought thousands
    // of files into an open folder held the window for a minute, sorting them all for each.
    if (data && static_cast<ProjectFolder*>(parent)->childCount() > SORT_AT_ONCE_LIMIT) {
        data->needsSorting = true;
        me->holdRedraw();
        me->sortLater(parent);
        return;
    }
    me->m_tree->sortChildren(parentEntry, me->sorter());
}

// Stops drawing until the timer fires. The flag sees to it that a burst of calls suspends the tree
// once, to be matched by the one resume in releaseRedraw.
void ProjectWindow::holdRedraw() {
    // An open tree measures and draws itself again for every entry that comes or goes in
    // it: with thousands of them that alone took a minute and a half.
    if (!m_redrawHeld && m_tree) {
        m_redrawHeld = true;
        m_tree->suspendRedraw();
    }
    // Null adds no folder to the list but starts the timer, whose handler turns the drawing on
    // again. Removals need this, as they leave nothing to sort.
    sortLater(nullptr);
}

void ProjectWindow::releaseRedraw() {
    if (m_redrawHeld && m_tree)
        m_tree->resumeRedraw();
    m_redrawHeld = false;
}

// A folder is listed once, however many items it receives. A timer already running is not started
// anew, so a steady stream of changes cannot put off the sort and the redraw.
void ProjectWindow::sortLater(ProjectItem* folder) {
    if (folder && std::find(m_sortPending.begin(), m_sortPending.end(), folder) == m_sortPending.end())
        m_sortPending.push_back(folder);
    if (!m_sortTimer.isRunning()) {
        m_sortTimer.setHandler(this, &ProjectWindow::sortPending);
        m_sortTimer.setInterval(SORT_DELAY_MS);
        m_sortTimer.start();
    }
}

bool ProjectWindow::sortPending(afTimer*) {
    try {
        std::vector<ProjectItem*> folders;
        // Swapped out before the loop, so a folder listed while sorting goes into the fresh list
        // instead of changing the one being walked.
        folders.swap(m_sortPending);
        for (ProjectItem* folder : folders) {
            afControlTreeItem* entry = entryOf(folder);
            auto* data = entry ? dynamic_cast<TreeItemData*>(entry->getData()) : nullptr;
            // Things may have changed since the folder was listed. One that was closed keeps its
            // mark for onExpanding, and one sorted in the meantime has lost it.
            if (!data || !data->needsSorting || !m_tree->isExpanded(entry))
                continue;
            data->needsSorting = false;
            m_tree->sortChildren(entry, sorter());
        }
    } catch (const zem::Exception& e) {
        zem::logMessage(zem::LOG_ERROR, zem::LOG_UNKNOWN_SOURCE, L"ProjectWindow: sort: %s\n", e.message().c_str());
    } catch (...) {
        zem::logMessage(zem::LOG_ERROR, zem::LOG_UNKNOWN_SOURCE, L"ProjectWindow: sort: unknown exception\n");
    }
    // Drawn again whatever happened above: a tree left without drawing would look frozen.
    releaseRedraw();
    return false;
}

void ProjectWindow::onItemRemoving(void* self, ProjectItem* item) {
    auto* me = static_cast<ProjectWindow*>(self);
    me->forgetDragged(item);
    afControlTreeItem* entry = me->entryOf(item);
    if (!entry)
        return;
    // Walks up from the highlighted entry to the top. Meeting the removed entry on the way means
    // that the highlight is that entry or lies inside it, and the pointer would soon dangle.
    for (afControlTreeItem* up = me->m_dropHighlight; up; up = me->m_tree->getParentItem(up)) {
        if (up == entry) {
            me->m_dropHighlight = nullptr;
            break;
        }
    }
    // Thousands of entries leaving an open folder cost what thousands coming do.
    afControlTreeItem* parentEntry = me->m_tree ? me->m_tree->getParentItem(entry) : nullptr;
    if (parentEntry && item->getParent() && item->getParent()->childCount() > SORT_AT_ONCE_LIMIT &&
        me->m_tree->isExpanded(parentEntry))
        me->holdRedraw();
    // Done while the item's subtree is still whole, so that no item in it keeps a tag to an entry
    // that removeItem takes away.
    me->dropTags(item);
    me->m_sortPending.erase(std::remove(me->m_sortPending.begin(), me->m_sortPending.end(), item),
                            me->m_sortPending.end());
    if (me->m_tree)
        me->m_tree->removeItem(entry);
}

void ProjectWindow::onItemNameChanged(void* self, ProjectItem* item) {
    auto* me = static_cast<ProjectWindow*>(self);
    // An item that this tree does not show is ignored.
    if (afControlTreeItem* entry = me->entryOf(item)) {
        me->m_tree->setItemText(entry, item->getName());
        if (me->imageOf(item) >= 0)
            entry->setImage(me->imageOf(item));
    }
}

void ProjectWindow::onUpdateStarted(void* self, Project* project) {
    auto* me = static_cast<ProjectWindow*>(self);
    ToolStripStatus* status = me->m_manager ? me->m_manager->getStatusStrip() : nullptr;
    // A note already on the strip is kept and not doubled, so the single pop in popUpdateNote is
    // enough.
    if (!status || me->m_updateNote)
        return;
    me->m_updateNote = status->pushStatus(L"Updating project " + project->getTitle() + L"...");
}

void ProjectWindow::onUpdateFinished(void* self, Project*) {
    auto* me = static_cast<ProjectWindow*>(self);
    me->popUpdateNote();
    // Moved out of the member, so the kept state is applied after the first finished update and
    // later ones leave the tree as the user has it.
    if (std::unique_ptr<ProjectTreeState> state = std::move(me->m_stateAfterScan))
        me->restoreTreeState(*state);
}

void ProjectWindow::popUpdateNote() {
    ToolStripStatus* status = m_manager ? m_manager->getStatusStrip() : nullptr;
    if (status && m_updateNote)
        status->popStatus(static_cast<ToolStripStatus::Entry*>(m_updateNote));
    // Cleared even without a status strip, or onUpdateStarted would take the old note for one
    // still showing.
    m_updateNote = nullptr;
}

bool ProjectWindow::onExpanding(void* self, afControlTree* tree, afControlTreeItem* entry, bool expanding) {
    auto* data = entry ? dynamic_cast<TreeItemData*>(entry->getData()) : nullptr;
    // The mark is left by onItemAdded for folders that were closed or too large at the time.
    // Clearing it spares the next opening another sort.
    if (expanding && data && data->needsSorting) {
        data->needsSorting = false;
        tree->sortChildren(entry, static_cast<ProjectWindow*>(self)->sorter());
    }
    return true;
}

// Kind decides first: a folder src comes before a file a.txt, as 1 - 2 is negative. Within a kind
// the names are compared in lower case, so Beta comes after alpha. ab comes before abc because its
// closing zero is less than c, and names that differ in case alone compare as equal.
int ProjectWindow::compareItems(const ProjectItem* a, const ProjectItem* b) {
    int rank = kindRank(a) - kindRank(b);
    if (rank != 0)
        return rank;
    for (const wchar_t *p = a->getName(), *q = b->getName();; ++p, ++q) {
        wchar_t x = static_cast<wchar_t>(std::towlower(*p));
        wchar_t y = static_cast<wchar_t>(std::towlower(*q));
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
}

afCallback<afControlTree::CompareFunction> ProjectWindow::sorter() {
    afCallback<afControlTree::CompareFunction> callback;
    callback.set(this, &ProjectWindow::compareEntries);
    return callback;
}

int ProjectWindow::compareEntries(void*, afControlTreeItem* a, afControlTreeItem* b) {
    ProjectItem* x = itemOf(a);
    ProjectItem* y = itemOf(b);
    // An entry without an item counts as equal to any other.
    if (!x || !y)
        return 0;
    return compareItems(x, y);
}

bool ProjectWindow::refuseRename(void*, afControlTree*, afControlTreeItem*) {
    return false;
}

bool ProjectWindow::refuseName(void*, afControlTree*, afControlTreeItem*, const std::wstring&, bool) {
    return false;
}

void ProjectWindow::onActivated(void* self, afControlTree*, afControlTreeItem*) {
    // Works through the selection, not through the entry passed in: a file is opened, and a folder
    // is opened or closed.
    static_cast<ProjectWindow*>(self)->onEdit(nullptr);
}

// --- state ---

void ProjectWindow::storeTreeState(ProjectTreeState& state) const {
    // Without a project or a tree the caller's state stays unchanged.
    if (!m_project || !m_tree)
        return;
    afControlTreeState saved;
    m_tree->saveState(saved);
    state.selected = saved.selected;
    state.first = saved.firstVisible;
    state.expanded = saved.expanded;
}

void ProjectWindow::restoreTreeState(const ProjectTreeState& state, bool untilScanned) {
    if (!m_project || !m_tree)
        return;
    // While a scan is under way, folders named in the state may not be in the tree yet. A copy is
    // kept for onUpdateFinished to apply once more, besides the restore done now.
    if (untilScanned)
        m_stateAfterScan.reset(new ProjectTreeState(state));
    afControlTreeState saved;
    saved.selected = state.selected;
    saved.firstVisible = state.first;
    saved.expanded = state.expanded;
    m_tree->restoreState(saved);
}

bool ProjectWindow::showPath(const std::wstring& path) {
    if (!m_project || !m_tree)
        return false;
    std::vector<ProjectItem*> found;
    if (!m_project->findByPath(path.c_str(), found) || found.empty())
        return false;
    // One path can belong to several items; the first one found is shown.
    afControlTreeItem* entry = entryOf(found.front());
    if (!entry)
        return false;
    m_tree->selectItem(entry);
    m_tree->ensureVisible(entry);
    return true;
}

ProjectItem* ProjectWindow::getSelectedItem() const {
    return m_tree ? itemOf(m_tree->getSelectedItem()) : nullptr;
}

// The place for a new item: the selected folder, the folder that holds the selected file, or the
// root when nothing is selected.
ProjectItem* ProjectWindow::getCurrentFolder() const {
    ProjectItem* item = getSelectedItem();
    if (!item)
        return m_project ? m_project->getRoot() : nullptr;
    return item->isFolder() ? item : item->getParent();
}

// --- commands ---

void ProjectWindow::newItem(int kind) {
    ProjectItem* folder = getCurrentFolder();
    if (!folder || !m_manager)
        return;
    bool virtualKind = kind == ProjectItem::KIND_VIRTUAL_FOLDER;
    // The kinds do not mix: a virtual folder is created just inside another virtual one, files and
    // real folders just outside of them. Any other pairing ends here without a message.
    if (virtualKind != folder->isVirtualFolder())
        return;
    const wchar_t* title = L"Create a new file";
    const wchar_t* prompt = L"Enter a new name for the file:";
    if (kind == ProjectItem::KIND_FOLDER) {
        title = L"Create a new folder";
        prompt = L"Enter a new name for the folder:";
    } else if (virtualKind) {
        title = L"Create a new virtual folder";
        prompt = L"Enter a new name for the virtual folder:";
    }
    std::wstring name;
    // No message for an empty text is passed to the dialog, so an empty name is sorted out here
    // and counts as a cancel.
    if (!projectprompts::askString(m_manager->getOwner(), title, prompt, name, nullptr, true) || name.empty())
        return;
    ProjectItem* item = m_manager->createItem(folder, kind, name);
    // entryOf takes a null item, so without a created item the selection stays where it was.
    if (afControlTreeItem* entry = entryOf(item))
        m_tree->selectItem(entry);
}

bool ProjectWindow::onNewFile(afActionEvent*) {
    newItem(ProjectItem::KIND_FILE);
    return true;
}

bool ProjectWindow::onNewFolder(afActionEvent*) {
    newItem(ProjectItem::KIND_FOLDER);
    return true;
}

bool ProjectWindow::onNewVirtualFolder(afActionEvent*) {
    newItem(ProjectItem::KIND_VIRTUAL_FOLDER);
    return true;
}

bool ProjectWindow::onRename(afActionEvent*) {
    ProjectItem* item = getSelectedItem();
    if (!item || !m_manager)
        return true;
    std::wstring name = item->getName();
    if (!projectprompts::askString(m_manager->getOwner(), L"Renaming a file", L"Enter a new name for the file:", name,
                                   nullptr, true))
        return true;
    // An unchanged name is no rename, and testing that first keeps canRename from being asked
    // about the name the item already has.
    if (name != item->getName() && m_manager->canRename(item, name))
        m_manager->renameItem(item, name);
    return true;
}

bool ProjectWindow::onDelete(afActionEvent*) {
    ProjectItem* item = getSelectedItem();
    if (!item || !m_manager)
        return true;
    afView* owner = m_manager->getOwner();
    std::vector<ProjectItem*> items{item};
    // A virtual folder has nothing on disk to delete, so taking it out of the project is the one
    // choice offered.
    if (item->isVirtualFolder()) {
        uint32_t answer = projectprompts::ask(
            owner, L"Removing a folder", {{L"Do you really want to remove this folder?", 0}, {shownName(item), 1}},
            {{L"&Remove from Project", RESULT_REMOVE, false, 0}, {L"&Cancel", projectprompts::RESULT_CANCEL, true, 0}});
        if (answer == RESULT_REMOVE)
            m_manager->removeItems(items);
        return true;
    }
    // An item placed directly in a virtual folder is there by the project's choice, so it can
    // leave the project and stay on disk, or be deleted as well.
    if (item->parentIsVirtual()) {
        uint32_t answer = projectprompts::ask(
            owner, L"What do you want to do?",
            {{L"Do you want to delete this item or just remove it from project?", 0}, {shownName(item), 1}},
            {{L"&Delete", RESULT_DELETE, false, 'Y'},
             {L"&Remove from Project", RESULT_REMOVE, false, 0},
             {L"&Cancel", projectprompts::RESULT_CANCEL, true, 0}});
        if (answer == RESULT_DELETE)
            m_manager->deleteItems(items);
        else if (answer == RESULT_REMOVE)
            m_manager->removeItems(items);
        return true;
    }
    // What remains lies in a real folder, which mirrors the disk. Removing the entry alone is not
    // offered, since the next scan would find the file again. As in the questions above, Cancel is
    // the default button, so a hasty Enter deletes nothing.
    uint32_t answer = projectprompts::ask(
        owner, L"Deleting item(s)...", {{L"Do you really want to delete this item?", 0}, {shownName(item), 1}},
        {{L"&Delete", RESULT_DELETE, false, 'Y'}, {L"&Cancel", projectprompts::RESULT_CANCEL, true, 0}});
    if (answer == RESULT_DELETE)
        m_manager->deleteItems(items);
    return true;
}

bool ProjectWindow::onRemove(afActionEvent*) {
    return true;
}

bool ProjectWindow::onEdit(afActionEvent*) {
    ProjectItem* item = getSelectedItem();
    if (!item)
        return true;
    if (item->isFolder()) {
        afControlTreeItem* entry = entryOf(item);
        // A folder has no editor, so the command switches it between open and closed.
        m_tree->expandItem(entry, !m_tree->isExpanded(entry));
        return true;
    }
    if (m_manager)
        m_manager->openFile(item->getPath());
    return true;
}

} // namespace corvel
