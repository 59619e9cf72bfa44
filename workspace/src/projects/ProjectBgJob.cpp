/*
 * Reads a folder's tree from disk into a separate result tree, leaving the project's own items
 * unchanged. scan starts at the folder's path and scanListing calls itself for each sub-directory
 * it enters, giving items their keys on the way. Failures to open a directory are stored on the
 * matching folder of the result.
 */
#include "corvel/projects/ProjectBgJob.h"

#include "PathKey.h"
#include "corvel/projects/ProjectFolder.h"
#include "zem/base/Error.h"
#include "zem/files/FileIO.h"
#include "zem/log/LogManager.h"

#include <cwchar>

namespace corvel {

ProjectBgJob::ProjectBgJob(BgClient* client, ProjectFolder* folder)
    : BgJob(client), m_folder(folder), m_project(folder->getProject()),
      m_result(std::make_unique<ProjectFolder>(nullptr)) {
    m_result->setPath(folder->getPath());
    m_result->clearFlags(ProjectItem::FLAG_KEY_STALE);
}

ProjectBgJob::~ProjectBgJob() = default;

void ProjectBgJob::scan() {
    std::wstring path = m_result->getPathText();
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    if (!scanListing(path.c_str(), m_result.get(), path)) {
        zem::logMessage(zem::LOG_ERROR, zem::LOG_UNKNOWN_SOURCE, L"Unable to scan project directory %s",
                        m_result->getPathText().c_str());
        // The project's folder is marked on the main thread, from the result.
        m_result->setError(zem::currentError());
    }
    // Reached after a failed scan too; the result then carries the error.
    setDone();
}

// path holds the listing's folder and a separator; entries are appended behind it and
// cut off again, so deep trees reuse one buffer.
bool ProjectBgJob::scanListing(const wchar_t* listingPath, ProjectFolder* into, std::wstring& path) {
    // listingPath may point into path's own buffer, so it must be used before the loop changes
    // path.
    zem::Directory* listing = zem::fileOpenDirectory(listingPath);
    if (!listing)
        return false;
    size_t base = path.size();
    ChildKeys keys(listingPath);
    // Cancelling ends the loop but still returns true, so the tree may then be incomplete.
    while (!isCancelRequested()) {
        const zem::FileInfo* entry = listing->next();
        if (!entry)
            break;
        const wchar_t* name = entry->name;
        // Entering "." or ".." would lead back to this folder or its parent without end.
        if (std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0 || (entry->flags & zem::FileInfo::HIDDEN))
            continue;
        path.resize(base);
        path += name;
        uint32_t key = keys.valid() ? keys.keyOf(name) : pathKeyOf(path.c_str());
        if (entry->isDirectory()) {
            ProjectFolder* folder = into->appendChild(std::make_unique<ProjectFolder>(m_project));
            folder->setPath(path);
            folder->setScannedKey(key);
            // Links and junctions are shown but not entered: a link to a parent would
            // never end.
            if (entry->flags & zem::FileInfo::REPARSE_POINT)
                continue;
            path += L'\\';
            // A sub-directory that cannot be opened does not stop the scan; its siblings are still
            // read.
            if (!scanListing(path.c_str(), folder, path)) {
                zem::logMessage(zem::LOG_ERROR, zem::LOG_UNKNOWN_SOURCE, L"Unable to scan project sub-directory %s",
                                path.c_str());
                folder->setError(zem::currentError());
            }
            continue;
        }
        auto file = std::make_unique<ProjectItem>(m_project);
        file->setName(name);
        file->setScannedKey(key);
        if (!(entry->flags & zem::FileInfo::WRITABLE))
            file->setFlags(ProjectItem::FLAG_READ_ONLY);
        into->appendChild(std::move(file));
    }
    zem::fileCloseDirectory(listing);
    return true;
}

} // namespace corvel
