// Drags out of and drops into the project tree. An item dragged out carries its drag for
// this window (the private "CorvelProjectItems" format) and, unless it is a virtual
// folder, its file for everyone else. A drop lands in the folder under the cursor (a file
// stands for its folder, empty space for the root): real folders take copies and moves on
// disk, virtual folders and the root take links.
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectFolder.h"
#include "corvel/projects/ProjectItem.h"
#include "corvel/projects/ProjectManager.h"
#include "corvel/projects/ProjectVirtualFolder.h"
#include "corvel/projects/ProjectWindow.h"
#include "corvel/ui/afEvent.h"
#include "corvel/widgets/afControlTree.h"
#include "corvel/widgets/afDataObjectComposite.h"
#include "corvel/widgets/afDataObjectFiles.h"
#include "corvel/widgets/afDataObjectScalar.h"
#include "corvel/widgets/afDataObjectText.h"
#include "corvel/widgets/afDropAction.h"
#include "corvel/widgets/afDropTarget.h"
#include "zem/log/LogManager.h"

namespace corvel {

namespace {

const wchar_t ITEMS_FORMAT[] = L"CorvelProjectItems";
// The private format carries the number of a drag, never an address: it means something
// only to the window whose drag has that number, while the drag runs.
typedef afDataObjectScalar<uint32_t> ItemsObject;
// Shared by all project windows: onBeginDrag sets the source, onDragEnded clears it, and
// makeDragData counts the number up. onDropData needs both to match before it uses m_dragItems.
ProjectWindow* s_dragSource = nullptr;
uint32_t s_dragNumber = 0;

// Gives null for no entry and for an entry whose data is of another type, so callers can pass
// whatever the tree found under the cursor.
ProjectItem* itemOfEntry(const afControlTreeItem* entry) {
    auto* data = entry ? dynamic_cast<ProjectWindow::TreeItemData*>(entry->getData()) : nullptr;
    return data ? data->item : nullptr;
}

// An item counts as within itself. The walk follows the parent links, so these must still be
// intact when it is called.
bool isWithin(const ProjectItem* item, const ProjectItem* ancestor) {
    for (const ProjectItem* up = item; up; up = up->getParent()) {
        if (up == ancestor)
            return true;
    }
    return false;
}

} // namespace

// m_tree must exist before this runs. The three part pointers are kept for onDropData although the
// composite moves into the target and the target into the tree, so they are of use while the tree
// holds this target.
void ProjectWindow::makeDropTarget() {
    auto composite = std::make_unique<afDataObjectComposite>();
    // The items come first: a drag inside the window carries a file list too.
    m_dropItems = composite->addPart(std::make_unique<ItemsObject>(ITEMS_FORMAT, 0), true);
    m_dropFiles = composite->addPart(std::make_unique<afDataObjectFiles>(), false);
    m_dropText = composite->addPart(std::make_unique<afDataObjectText>(), false);
    auto target = std::make_unique<afDropTarget>(std::move(composite));
    target->setView(m_tree);
    target->enterCallback = afDropTarget::ActionCallback(this, &ProjectWindow::onDragDecide);
    target->overCallback = afDropTarget::ActionCallback(this, &ProjectWindow::onDragDecide);
    target->dropCallback = afDropTarget::ActionCallback(this, &ProjectWindow::onDropData);
    target->leaveCallback = afDropTarget::LeaveCallback(this, &ProjectWindow::onDragGone);
    m_tree->setDropTarget(std::move(target));
}

// --- dragging out ---

std::unique_ptr<afDataObject> ProjectWindow::makeDragData(afControlTreeItem* entry) {
    ProjectItem* item = itemOfEntry(entry);
    if (!item)
        return nullptr;
    m_dragItems.assign(1, item);
    auto data = std::make_unique<afDataObjectComposite>();
    auto items = std::make_unique<ItemsObject>(ITEMS_FORMAT, 0);
    // Numbers start at 1: 0 is what an empty object holds.
    if (++s_dragNumber == 0)
        s_dragNumber = 1;
    // After 4294967295 the counter wraps to 0 and is moved on to 1, so the number sent differs
    // from an empty object's.
    items->setScalar(s_dragNumber);
    data->addPart(std::move(items), true);
    if (!item->isVirtualFolder()) {
        auto files = std::make_unique<afDataObjectFiles>();
        files->addPath(item->getPath());
        data->addPart(std::move(files), false);
    }
    return data;
}

std::unique_ptr<afDataObject> ProjectWindow::onBeginDrag(void* self, afControlTree*, afControlTreeItem* entry, int, int,
                                                         int&) {
    auto* me = static_cast<ProjectWindow*>(self);
    std::unique_ptr<afDataObject> data = me->makeDragData(entry);
    if (data)
        s_dragSource = me;
    return data;
}

// The source is cleared just when it is still this window, so the end of one window's drag does
// not cancel another's.
void ProjectWindow::onDragEnded(void* self, afControlTree*, afControlTreeItem*, afDataObject*, int) {
    auto* me = static_cast<ProjectWindow*>(self);
    me->m_dragItems.clear();
    if (s_dragSource == me)
        s_dragSource = nullptr;
}

void ProjectWindow::forgetDragged(ProjectItem* item) {
    // Runs from the back so that an erase shifts just elements already visited: with two items it
    // looks at index 1, then 0, and with none it ends at once. Forgetting a folder also drops
    // dragged items below it, so m_dragItems keeps no pointer to them.
    for (size_t i = m_dragItems.size(); i-- > 0;) {
        if (isWithin(m_dragItems[i], item))
            m_dragItems.erase(m_dragItems.begin() + static_cast<ptrdiff_t>(i));
    }
}

// --- dropping in ---

ProjectItem* ProjectWindow::dropTargetOf(afControlTreeItem* entry) const {
    // Null means nothing can be dropped. With a project, an entry without an item falls back to
    // the root.
    if (!m_project)
        return nullptr;
    ProjectItem* item = itemOfEntry(entry);
    if (!item)
        return m_project->getRoot();
    if (item->isFolder())
        return item;
    return item->getParent();
}

int ProjectWindow::decideDrop(afControlTreeItem* entry, int allowed, const afEvent& event) const {
    ProjectItem* target = dropTargetOf(entry);
    if (!target)
        return afDropAction::NONE;
    // The link bit is masked off before the choice: a source that allows copy and link leaves pick
    // with copy alone.
    if (target->isRealFolder())
        return afDropAction::pick(allowed & (afDropAction::NONE | afDropAction::COPY | afDropAction::MOVE), event);
    // A virtual folder needs a source that allows links; one offering just copy and move gets
    // NONE.
    if (target->isVirtualFolder() && (allowed & afDropAction::LINK))
        return afDropAction::LINK;
    return afDropAction::NONE;
}

int ProjectWindow::dropItems(afControlTreeItem* entry, int action, const std::vector<ProjectItem*>& items) {
    ProjectItem* target = dropTargetOf(entry);
    if (!target || !m_manager || items.empty())
        return afDropAction::NONE;
    // Copy and link both end in copyItems. If the manager reports failure, or the action does not
    // fit the target, done stays false and the caller is told NONE instead of the action.
    bool done = false;
    if (action == afDropAction::COPY || (action == afDropAction::LINK && target->isVirtualFolder()))
        done = m_manager->copyItems(target, items);
    else if (action == afDropAction::MOVE)
        done = m_manager->moveItems(target, items);
    return done ? action : afDropAction::NONE;
}

int ProjectWindow::dropPaths(afControlTreeItem* entry, int action, const std::vector<std::wstring>& paths) {
    ProjectItem* target = dropTargetOf(entry);
    if (!target || !m_manager || paths.empty())
        return afDropAction::NONE;
    zem::logMessage(zem::LOG_INFO, Project::LOG_SOURCE,
                    L"ProjectWindow::onDropTargetData(): File(s) dropped to `%s`.\n", target->getPath().c_str());
    bool done = false;
    // Copy and move need a real folder without the error flag; a link needs a virtual one. Any
    // other pairing leaves done false and returns NONE.
    bool usable = target->isRealFolder() && !target->hasFlag(ProjectItem::FLAG_ERROR);
    if (action == afDropAction::COPY && usable)
        done = m_manager->copyPathsInto(target, paths);
    else if (action == afDropAction::MOVE && usable)
        done = m_manager->movePathsInto(target, paths);
    else if (action == afDropAction::LINK && target->isVirtualFolder())
        done = m_manager->addPaths(target, paths);
    return done ? action : afDropAction::NONE;
}

// A text drop is written to the log and changes nothing in the project, hence NONE even when there
// is a target.
int ProjectWindow::dropText(afControlTreeItem* entry) {
    if (ProjectItem* target = dropTargetOf(entry))
        zem::logMessage(zem::LOG_INFO, Project::LOG_SOURCE,
                        L"ProjectWindow::onDropTargetData(): Text dropped to `%s`.\n", target->getName());
    return afDropAction::NONE;
}

afControlTreeItem* ProjectWindow::entryAtScreen(int x, int y) const {
    if (!m_tree || !m_tree->getHandle())
        return nullptr;
    // The drag events carry screen coordinates, while itemAt takes them relative to the tree's
    // client area.
    POINT point{x, y};
    ScreenToClient(m_tree->getHandle(), &point);
    return m_tree->itemAt(point.x, point.y);
}

// Over events can repeat on the same row, so an unchanged entry sends no message. Null clears the
// highlight, and m_dropHighlight changes just when the tree is there to show it.
void ProjectWindow::highlightDropEntry(afControlTreeItem* entry) {
    if (entry == m_dropHighlight || !m_tree || !m_tree->getHandle())
        return;
    m_dropHighlight = entry;
    SendMessageW(m_tree->getHandle(), TVM_SELECTITEM, TVGN_DROPHILITE,
                 reinterpret_cast<LPARAM>(entry ? entry->getHandle() : nullptr));
}

int ProjectWindow::onDragDecide(void* self, afDropTarget*, afEvent* event, int allowed, int) {
    auto* me = static_cast<ProjectWindow*>(self);
    afControlTreeItem* entry = me->entryAtScreen(event->x, event->y);
    me->highlightDropEntry(entry);
    return me->decideDrop(entry, allowed, *event);
}

int ProjectWindow::onDropData(void* self, afDropTarget* target, afEvent* event, int, int last) {
    auto* me = static_cast<ProjectWindow*>(self);
    afControlTreeItem* entry = me->entryAtScreen(event->x, event->y);
    me->highlightDropEntry(nullptr);
    // The highlight is cleared before this test, so each early return below leaves the tree
    // unmarked.
    if (last <= afDropAction::NONE || !me->dropTargetOf(entry) || !target->getData())
        return afDropAction::NONE;
    // Items are tested before files because a drag from this window can carry both. A foreign or
    // outdated number returns here and does not fall through to the file list.
    if (!me->m_dropItems->isEmpty()) {
        // Only this window's own drag: another's pointer means nothing here.
        if (s_dragSource != me || me->m_dropItems->getValue() != s_dragNumber)
            return afDropAction::NONE;
        // A copy, since forgetDragged and onDragEnded change m_dragItems in place and the manager
        // may still be walking the list it was given.
        std::vector<ProjectItem*> items = me->m_dragItems;
        return me->dropItems(entry, last, items);
    }
    if (!me->m_dropFiles->isEmpty()) {
        std::vector<std::wstring> paths = me->m_dropFiles->getPaths();
        return me->dropPaths(entry, last, paths);
    }
    if (!me->m_dropText->isEmpty())
        return me->dropText(entry);
    return afDropAction::NONE;
}

void ProjectWindow::onDragGone(void* self, afDropTarget*) {
    static_cast<ProjectWindow*>(self)->highlightDropEntry(nullptr);
}

} // namespace corvel
