/*
 * Holds what files and folders of the tree have in common: a path text, the offset where the name
 * starts in it, flags and an optional error record. An offset of zero means the text is a bare
 * name, and the full path is then put together from the parents. Changing the path or the name
 * marks the key as stale, and errors keep a flag and a record side by side.
 */
#include "corvel/projects/ProjectItem.h"

#include "PathKey.h"
#include "corvel/jasmine/JasmineValue.h"
#include "corvel/projects/ProjectFolder.h"
#include "zem/base/Error.h"
#include "zem/base/Format.h"
#include "zem/files/Path.h"

#include <algorithm>

namespace corvel {

ProjectItem::ProjectItem(Project* project) : m_project(project) {}

// The tag map starts empty and the error record is duplicated, since two items sharing one record
// would both delete it. The parent is not taken over, and just the lowest bit of indexedFlag
// counts: 1 sets the flag, 2 does not.
ProjectItem::ProjectItem(const ProjectItem& other, uint32_t indexedFlag)
    : TaggedObject(), m_project(other.m_project), m_path(other.m_path), m_nameOffset(other.m_nameOffset),
      m_key(other.m_key), m_flags((other.m_flags & ~FLAG_INDEXED) | ((indexedFlag & 1) ? uint32_t(FLAG_INDEXED) : 0u)) {
    if (const zem::ErrorObject* error = other.getError())
        putError(std::make_unique<zem::ErrorObject>(*error));
}

// Takes the record back into an owner that is dropped at once, which deletes it.
ProjectItem::~ProjectItem() {
    takeError();
}

// The error record hangs under ERROR_TAG, so that the many items without one pay nothing
// for it. The tag map holds plain pointers: the record enters it here and leaves it only
// through takeError, into an owner again.
void ProjectItem::putError(std::unique_ptr<zem::ErrorObject> error) {
    takeError();
    setTag(ERROR_TAG, error.release());
}

std::unique_ptr<zem::ErrorObject> ProjectItem::takeError() {
    std::unique_ptr<zem::ErrorObject> error(static_cast<zem::ErrorObject*>(getTag(ERROR_TAG)));
    removeTag(ERROR_TAG);
    return error;
}

bool ProjectItem::parentIsVirtual() const {
    return m_parent && m_parent->isVirtualFolder();
}

// An item writes itself only when its direct parent is a virtual folder; without a parent, or
// inside a real folder, it adds no entry.
void ProjectItem::writeTo(JasmineValue& out) const {
    if (!parentIsVirtual())
        return;
    out.getOrAddEntry(L"file").setString(getPath());
}

void ProjectItem::readFrom(const JasmineValue& in) {
    setPath(in.find(L"file").asString(L""));
}

void ProjectItem::getPath(std::wstring& out) const {
    if (m_nameOffset != 0) {
        out = m_path;
        return;
    }
    // An item outside the tree has no directory to build on, so it gets a placeholder made of its
    // address and name.
    if (!m_parent) {
        out = m_path.empty() ? std::wstring(L"empty_name")
                             : zem::format(L".\\ProjectItem_%p %s", static_cast<const void*>(this), getName());
        return;
    }
    m_parent->getPath(out);
    out += L'\\';
    out += m_path;
}

// For "C:\src\a.cpp" the offset is 7, and getPath returns the text as it is. For "a.cpp" it is 0,
// and getPath asks the parent.
void ProjectItem::setPath(const std::wstring& path) {
    m_path = path;
    m_nameOffset = static_cast<size_t>(zem::getFileName(m_path.c_str()) - m_path.c_str());
    m_flags |= FLAG_KEY_STALE;
}

// Replaces the text from the offset on, so "C:\src\a.cpp" renamed to "b.cpp" becomes
// "C:\src\b.cpp" and the offset stays valid.
void ProjectItem::setName(const std::wstring& name) {
    m_path.erase(m_nameOffset);
    m_path += name;
    m_flags |= FLAG_KEY_STALE;
}

// Compares as many characters as the shorter path has, so the answer is true whichever of the two
// contains the other.
bool ProjectItem::overlapsPath(const wchar_t* path) const {
    if (!path)
        return false;
    std::wstring mine = normalizedPath(getPath().c_str());
    std::wstring theirs = normalizedPath(path);
    size_t length = std::min(mine.size(), theirs.size());
    return mine.compare(0, length, theirs, 0, length) == 0;
}

std::unique_ptr<ProjectItem> ProjectItem::clone(uint32_t indexedFlag) const {
    return std::unique_ptr<ProjectItem>(new ProjectItem(*this, indexedFlag));
}

void ProjectItem::setError(const zem::ErrorRecord& record) {
    setError(zem::ErrorObject(record));
}

void ProjectItem::setError(const zem::ErrorObject& error) {
    putError(std::make_unique<zem::ErrorObject>(error));
    m_flags |= FLAG_ERROR;
}

void ProjectItem::clearError() {
    takeError();
    m_flags &= ~FLAG_ERROR;
}

const zem::ErrorObject* ProjectItem::getError() const {
    return static_cast<const zem::ErrorObject*>(getTag(ERROR_TAG));
}

} // namespace corvel
