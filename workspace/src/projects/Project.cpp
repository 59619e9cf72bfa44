/*
 * Keeps a project's tree of files and folders together with an index from path key to item, and
 * tells listeners about changes. Items enter through attachItem and leave through takeOut, which
 * keep tree, index, events and updater in step. A folder scan comes back through mergeSubTree,
 * which brings the existing tree in line with the scanned one by the same two routes. The index is
 * used without a lock, so these methods check that they run on the main thread.
 */
#include "corvel/projects/Project.h"

#include "PathKey.h"
#include "corvel/projects/ProjectFolder.h"
#include "corvel/projects/ProjectUpdater.h"
#include "corvel/projects/ProjectVirtualFolder.h"
#include "zem/base/Assert.h"
#include "zem/files/FileIO.h"
#include "zem/log/LogManager.h"
#include "zem/thread/Thread.h"

#include <unordered_map>
#include <unordered_set>

namespace corvel {

Project::Project(ProjectManager* manager, ProjectUpdater* updater) : m_manager(manager), m_updater(updater) {
    zem::LogManager_Impl::instance().registerSource(L"project");
}

Project::~Project() {
    // The updater's record of this project would outlive it otherwise.
    if (m_updater && m_updateState)
        m_updater->stopUpdate(this);
    // The index holds plain pointers to items the tree owns, so its entries are taken out before
    // the tree is destroyed.
    if (m_root)
        unindexTree(m_root.get());
    m_root.reset();
    m_index.clear();
}

// Gives null for an unknown kind. A null name leaves the new item unnamed.
std::unique_ptr<ProjectItem> Project::createItem(int kind, const wchar_t* name) {
    std::unique_ptr<ProjectItem> item;
    switch (kind) {
    case ProjectItem::KIND_FILE:
        item = std::make_unique<ProjectItem>(this);
        break;
    case ProjectItem::KIND_FOLDER:
        item = std::make_unique<ProjectFolder>(this);
        break;
    case ProjectItem::KIND_VIRTUAL_FOLDER:
        item = std::make_unique<ProjectVirtualFolder>(this);
        break;
    default:
        return nullptr;
    }
    if (name)
        item->setName(name);
    return item;
}

// Gives null when there is no folder or the path's attributes cannot be read. It does not look for
// an item with the same path, so adding a path twice makes two items.
ProjectItem* Project::addPath(const std::wstring& path, ProjectFolder* folder) {
    zem::checkMainThread();
    zem::FileInfo info;
    if (!folder || !zem::fileGetAttributes(path.c_str(), &info))
        return nullptr;
    std::unique_ptr<ProjectItem> item =
        createItem(info.isDirectory() ? ProjectItem::KIND_FOLDER : ProjectItem::KIND_FILE, info.name);
    // A file put into a real folder keeps only its name and follows the folder.
    if (item->isFolder() || folder->isVirtualFolder())
        item->setPath(path);
    if (!info.isDirectory() && !(info.flags & zem::FileInfo::WRITABLE))
        item->setFlags(ProjectItem::FLAG_READ_ONLY);
    return attachItem(std::move(item), folder);
}

// The item joins its parent first, because the index may need its path and listeners may ask for
// its place in the tree. Listeners hear of it before the updater is given a folder to scan. A
// change marks the project modified when the item or its parent is a virtual folder; a file
// appearing in a real folder does not.
ProjectItem* Project::attachItem(std::unique_ptr<ProjectItem> owned, ProjectFolder* folder) {
    zem::checkMainThread();
    ZEM_ASSERT_MSG(owned && folder, L"item && folder");
    ProjectItem* item = folder->appendChild(std::move(owned));
    indexItem(item, true, false);
    raiseAddedTree(item);
    handToUpdater(item);
    if (item->isVirtualFolder() || folder->isVirtualFolder())
        markModified();
    return item;
}

void Project::handToUpdater(ProjectItem* item) {
    // What a merge brings in comes from a scan already: a second scan would only repeat it.
    if (m_merging > 0) {
        item->clearFlags(ProjectItem::FLAG_NEW_COPY);
        return;
    }
    // A new copy may be a virtual folder with real folders somewhere below it, so the subtree is
    // searched for them. Other items are handed over just when they are real folders themselves.
    if (item->hasFlag(ProjectItem::FLAG_NEW_COPY)) {
        std::vector<ProjectFolder*> folders;
        collectRealFolders(item, folders);
        if (m_updater) {
            for (ProjectFolder* folder : folders)
                m_updater->scanFolder(folder, folder->parentIsVirtual());
        }
        item->clearFlags(ProjectItem::FLAG_NEW_COPY);
        return;
    }
    if (m_updater && item->isRealFolder())
        m_updater->scanFolder(static_cast<ProjectFolder*>(item), item->parentIsVirtual());
}

// Undoes attachItem in reverse: listeners are told while the item still has its parent, key and
// index entry, and the link to the parent is cut last. virtualInvolved is worked out before that
// cut, since it asks about the parent, and is false for an item that was not indexed. An item
// without a parent, such as the root, gives null and is not destroyed here.
std::unique_ptr<ProjectItem> Project::takeOut(ProjectItem* item, bool& virtualInvolved) {
    zem::checkMainThread();
    ZEM_ASSERT_MSG(item, L"item");
    virtualInvolved = false;
    if (item->hasFlag(ProjectItem::FLAG_INDEXED)) {
        raiseRemovingTree(item);
        unindexTree(item);
        if (item->isFolder() && m_updater)
            m_updater->forgetFolder(static_cast<ProjectFolder*>(item));
        virtualInvolved = item->isVirtualFolder() || item->parentIsVirtual();
    }
    ProjectFolder* parent = item->getParent();
    return parent ? parent->takeChild(item) : nullptr;
}

// The caller owns the result; letting it go destroys the whole subtree.
std::unique_ptr<ProjectItem> Project::detachItem(ProjectItem* item) {
    bool virtualInvolved;
    std::unique_ptr<ProjectItem> taken = takeOut(item, virtualInvolved);
    if (virtualInvolved)
        markModified();
    return taken;
}

void Project::removeItem(ProjectItem* item) {
    bool virtualInvolved;
    // Ended before the project says it changed, so that no listener finds it still about.
    takeOut(item, virtualInvolved).reset();
    if (virtualInvolved)
        markModified();
}

// Returns false when nothing changes: no item, no name, or the name it has already. An item
// outside the index is renamed without an event.
bool Project::renameItem(ProjectItem* item, const wchar_t* newName) {
    zem::checkMainThread();
    if (!item || !newName || item->name() == newName)
        return false;
    item->setName(newName);
    if (!item->hasFlag(ProjectItem::FLAG_INDEXED))
        return true;
    // Forced, because a new name changes the path of the item and of what lies below it. The keys
    // still stored are the old ones, which is how indexItem finds the entries to replace.
    indexItem(item, false, true);
    m_itemNameChanged.invoke(item);
    if (item->isVirtualFolder() || item->parentIsVirtual())
        markModified();
    return true;
}

// Brings the keys and index entries of a subtree up to date. With add, items not yet indexed get
// an entry; without it, they may get a new key but stay out. Force makes new keys from the paths,
// as a stale flag does. An item whose path cannot be resolved is filed under 0xFFFFFFFF, a key
// findByPath refuses to look up.
void Project::indexItem(ProjectItem* item, bool add, bool force) {
    // Detaching clears the keys of a subtree, and one attached again, perhaps under another
    // folder, must be found under its paths: an item entering the index without a key gets
    // one. Scanned items arrive with keys made on the worker and keep them.
    const bool enteringWithoutKey = add && !item->hasFlag(ProjectItem::FLAG_INDEXED) && item->m_key == 0;
    bool recomputed = force || enteringWithoutKey || item->hasFlag(ProjectItem::FLAG_KEY_STALE);
    uint32_t key = recomputed ? pathKeyOf(item->getPath().c_str()) : item->m_key;
    if (!item->hasFlag(ProjectItem::FLAG_INDEXED)) {
        if (add) {
            item->setFlags(ProjectItem::FLAG_INDEXED);
            m_index.emplace(key, item);
        }
        if (key != item->m_key || recomputed) {
            item->clearFlags(ProjectItem::FLAG_KEY_STALE);
            item->m_key = key;
        }
    } else if (key != item->m_key) {
        // The entry sits under the old key, so m_key may be overwritten only after this search.
        // Several items can share a key, hence the comparison by pointer.
        auto range = m_index.equal_range(item->m_key);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == item) {
                m_index.erase(it);
                break;
            }
        }
        m_index.emplace(key, item);
        item->clearFlags(ProjectItem::FLAG_KEY_STALE);
        item->m_key = key;
    } else {
        item->clearFlags(ProjectItem::FLAG_KEY_STALE);
    }
    if (!item->isFolder())
        return;
    ProjectFolder* folder = static_cast<ProjectFolder*>(item);
    // A key made anew here forces new ones below: when a folder moves from C:\a to C:\b, the key
    // of C:\a\x.txt is out of date too.
    for (size_t i = 0; i < folder->childCount(); ++i)
        indexItem(folder->childAt(i), add, recomputed);
}

// Needs the key the item was indexed under, so the key is cleared after the entry is erased. Zero
// then tells indexItem to make a new one if the item is attached again.
void Project::unindexTree(ProjectItem* item) {
    if (item->hasFlag(ProjectItem::FLAG_INDEXED)) {
        auto range = m_index.equal_range(item->m_key);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == item) {
                m_index.erase(it);
                break;
            }
        }
    }
    item->m_key = 0;
    item->clearFlags(ProjectItem::FLAG_KEY_STALE | ProjectItem::FLAG_INDEXED);
    if (!item->isFolder())
        return;
    ProjectFolder* folder = static_cast<ProjectFolder*>(item);
    for (size_t i = 0; i < folder->childCount(); ++i)
        unindexTree(folder->childAt(i));
}

// Walks the whole index and compares pointers, without relying on the item's key or flags. The
// cost grows with the size of the project.
bool Project::isInIndex(const ProjectItem* item) const {
    for (const auto& entry : m_index) {
        if (entry.second == item)
            return true;
    }
    return false;
}

// Parents are announced before their children, so a listener that mirrors the tree has a place for
// each child.
void Project::raiseAddedTree(ProjectItem* item) {
    m_itemAdded.invoke(item);
    if (!item->isFolder())
        return;
    ProjectFolder* folder = static_cast<ProjectFolder*>(item);
    for (size_t i = 0; i < folder->childCount(); ++i)
        raiseAddedTree(folder->childAt(i));
}

// Children are announced before their parent, the opposite of raiseAddedTree.
void Project::raiseRemovingTree(ProjectItem* item) {
    if (item->isFolder()) {
        ProjectFolder* folder = static_cast<ProjectFolder*>(item);
        for (size_t i = 0; i < folder->childCount(); ++i)
            raiseRemovingTree(folder->childAt(i));
    }
    m_itemRemoving.invoke(item);
}

// Swaps the whole tree without raising added or removing events and without asking for a scan. A
// null root leaves an empty project.
void Project::setRoot(std::unique_ptr<ProjectVirtualFolder> root) {
    zem::checkMainThread();
    if (m_root) {
        unindexTree(m_root.get());
        if (m_updater)
            m_updater->forgetFolder(m_root.get());
    }
    m_root.reset();
    m_index.clear();
    m_root = std::move(root);
    if (m_root)
        indexItem(m_root.get(), true, false);
}

// An unresolvable or null path returns false and leaves out as it was; otherwise out is emptied
// first. More than one item can be found for a path.
bool Project::findByPath(const wchar_t* path, std::vector<ProjectItem*>& out) {
    zem::checkMainThread();
    uint32_t key = path ? pathKeyOf(path) : 0xFFFFFFFFu;
    if (key == 0xFFFFFFFFu)
        return false;
    out.clear();
    auto range = m_index.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        // Equal keys do not prove equal paths, since different paths can have the same CRC.
        if (zem::filePathsEqual(it->second->getPath().c_str(), path))
            out.push_back(it->second);
    }
    return !out.empty();
}

// Stops at the first real folder on each branch, as its scan covers what lies below. A real folder
// is listed when its parent is virtual.
void Project::collectRealFolders(ProjectItem* item, std::vector<ProjectFolder*>& out) {
    if (!item)
        return;
    if (item->isRealFolder()) {
        if (item->parentIsVirtual())
            out.push_back(static_cast<ProjectFolder*>(item));
        return;
    }
    if (!item->isVirtualFolder())
        return;
    ProjectFolder* folder = static_cast<ProjectFolder*>(item);
    for (size_t i = 0; i < folder->childCount(); ++i) {
        ProjectItem* child = folder->childAt(i);
        if (child->isFolder())
            collectRealFolders(child, out);
    }
}

namespace {

void copyErrorState(ProjectItem* target, const ProjectItem* source) {
    if (const zem::ErrorObject* error = source->getError())
        target->setError(*error);
    else
        target->clearError();
}

} // namespace

// Changes existing to match scanned, pairing children by key. With a and b existing and b and c
// scanned, a is removed, b keeps its item object and takes over the scan's error state, and c is
// moved across. Matched items stay behind in scanned.
void Project::mergeSubTree(ProjectFolder* existing, ProjectFolder* scanned) {
    zem::checkMainThread();
    // A count and not a flag, because the method calls itself: the end of an inner merge must not
    // switch scanning back on for the outer one. Leave lowers it on every way out.
    ++m_merging;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_merging};
    // Large folders (tens of thousands of entries) make a linear search per child too slow.
    std::unordered_map<uint32_t, ProjectItem*> scannedByKey;
    scannedByKey.reserve(scanned->childCount());
    for (size_t i = 0; i < scanned->childCount(); ++i)
        scannedByKey.emplace(scanned->childAt(i)->getKey(), scanned->childAt(i));

    for (size_t i = 0; i < existing->childCount();) {
        ProjectItem* child = existing->childAt(i);
        if (child->hasFlag(ProjectItem::FLAG_MERGE_MARK)) {
            child->clearFlags(ProjectItem::FLAG_MERGE_MARK);
            ++i;
            continue;
        }
        auto found = scannedByKey.find(child->getKey());
        if (found == scannedByKey.end()) {
            // The index stays put after a removal, as the next child has moved into this position.
            removeItem(child); // gone from disk
            continue;
        }
        ProjectItem* fresh = found->second;
        if (fresh->isFolder() != child->isFolder()) {
            removeItem(child);
            scannedByKey.erase(found);
            // A file replaced by a folder of the same name, or the reverse, gets a new item. Its
            // key has just left scannedByKey, so without the mark this loop would reach the new
            // item, find no match and remove it again.
            fresh->setFlags(ProjectItem::FLAG_MERGE_MARK);
            attachItem(scanned->takeChild(fresh), existing);
            continue;
        }
        copyErrorState(child, fresh);
        if (child->isFolder())
            mergeSubTree(static_cast<ProjectFolder*>(child), static_cast<ProjectFolder*>(fresh));
        ++i;
    }

    std::unordered_set<uint32_t> existingKeys;
    existingKeys.reserve(existing->childCount());
    for (size_t i = 0; i < existing->childCount(); ++i)
        existingKeys.insert(existing->childAt(i)->getKey());
    for (size_t i = 0; i < scanned->childCount();) {
        ProjectItem* fresh = scanned->childAt(i);
        if (existingKeys.count(fresh->getKey())) {
            ++i;
            continue;
        }
        // Recorded at once, so a second scanned child with the same key is not attached as well.
        existingKeys.insert(fresh->getKey());
        attachItem(scanned->takeChild(fresh), existing);
    }
}

void Project::onUpdateStarted() {
    zem::logMessage(zem::LOG_INFO, LOG_SOURCE, L"Project \"%s\": update started\n", getTitle().c_str());
    m_updateStarted.invoke(this);
}

void Project::onUpdateFinished() {
    zem::logMessage(zem::LOG_INFO, LOG_SOURCE, L"Project \"%s\": update finished\n", getTitle().c_str());
    m_updateFinished.invoke(this);
}

// The title is the name of the root folder, and empty while there is no root.
std::wstring Project::getTitle() const {
    return m_root ? m_root->name() : std::wstring();
}

void Project::setTitle(const std::wstring& title) {
    if (m_root)
        m_root->setName(title);
}

// Listeners are called even when the value stays the same.
void Project::setModified(bool modified) {
    m_modified = modified;
    m_projectModified.invoke(this);
}

void Project::markModified() {
    setModified(true);
}

} // namespace corvel
