/*
 * Owns the children of a folder in the project tree and keeps their parent pointers in step with
 * that ownership. Items come in through adoptChild and go out through takeChild, while the lookups
 * hand out plain pointers to items the folder still owns. Saving and loading here concern the
 * folder's own path, under "dir", and leave the children out.
 */
#include "corvel/projects/ProjectFolder.h"

#include "corvel/jasmine/JasmineValue.h"
#include "zem/base/Assert.h"
#include "zem/files/Path.h"

#include <algorithm>
#include <cwchar>

namespace corvel {

// Copies the folder's own data without its children; clone adds those afterwards.
ProjectFolder::ProjectFolder(const ProjectFolder& other, uint32_t indexedFlag) : ProjectItem(other, indexedFlag) {}

ProjectFolder::~ProjectFolder() {
    for (auto& child : m_children)
        child.reset();
}

void ProjectFolder::writeTo(JasmineValue& out) const {
    out.getOrAddEntry(L"dir").setString(getPathText());
}

void ProjectFolder::readFrom(const JasmineValue& in) {
    setPath(in.find(L"dir").asString(L""));
}

void ProjectFolder::getPath(std::wstring& out) const {
    out = getPathText();
}

void ProjectFolder::setPath(const std::wstring& path) {
    // Every trailing separator goes: with one left over, the path would lose it on the
    // next save and load, and the folder would no longer match the one the file named.
    size_t end = path.size();
    // Stops at zero, so a path made of nothing but separators becomes empty.
    while (end > 0 && zem::isPathSeparator(path[end - 1]))
        --end;
    ProjectItem::setPath(path.substr(0, end));
}

std::unique_ptr<ProjectItem> ProjectFolder::clone(uint32_t indexedFlag) const {
    std::unique_ptr<ProjectFolder> copy(new ProjectFolder(*this, indexedFlag));
    cloneChildrenInto(copy.get(), indexedFlag);
    return copy;
}

// Each child is copied through its own clone with the same flag, so a nested folder brings its
// whole subtree along.
void ProjectFolder::cloneChildrenInto(ProjectFolder* copy, uint32_t indexedFlag) const {
    for (const auto& child : m_children)
        copy->appendChild(child->clone(indexedFlag));
}

void ProjectFolder::adoptChild(std::unique_ptr<ProjectItem> item) {
    ZEM_ASSERT_MSG(item && !item->m_parent, L"a child joins one folder, and only when it has none");
    item->m_parent = this;
    m_children.push_back(std::move(item));
}

// Looks among the direct children and returns null when the item is not one of them. The pointer
// is moved out before the erase, which would otherwise destroy the item, and the parent is cleared
// so that adoptChild accepts it again.
std::unique_ptr<ProjectItem> ProjectFolder::takeChild(ProjectItem* item) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [item](const std::unique_ptr<ProjectItem>& child) { return child.get() == item; });
    if (it == m_children.end())
        return nullptr;
    std::unique_ptr<ProjectItem> taken = std::move(*it);
    m_children.erase(it);
    taken->m_parent = nullptr;
    return taken;
}

// Searches direct children in order and returns the first match.
ProjectItem* ProjectFolder::findChildByName(const wchar_t* name, bool ignoreCase) const {
    for (const auto& child : m_children) {
        const wchar_t* childName = child->getName();
        if (ignoreCase ? _wcsicmp(childName, name) == 0 : std::wcscmp(childName, name) == 0)
            return child.get();
    }
    return nullptr;
}

ProjectItem* ProjectFolder::findChildByKey(uint32_t key) const {
    for (const auto& child : m_children) {
        if (child->getKey() == key)
            return child.get();
    }
    return nullptr;
}

// Compares addresses without reading through item.
bool ProjectFolder::hasChild(const ProjectItem* item) const {
    return std::any_of(m_children.begin(), m_children.end(),
                       [item](const std::unique_ptr<ProjectItem>& child) { return child.get() == item; });
}

} // namespace corvel
