// Project files: the title and the user-made part of the tree as one Jasmine dictionary.
// What lies inside real folders is never stored; scans find it again.
#include "corvel/base/VersionInfo.h"
#include "corvel/jasmine/JasmineLoader.h"
#include "corvel/jasmine/JasmineValue.h"
#include "corvel/jasmine/ParserException.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectVirtualFolder.h"
#include "zem/base/Exception.h"
#include "zem/files/FileIO.h"
#include "zem/files/Path.h"
#include "zem/log/LogManager.h"
#include "zem/text/Inflector.h"
#include "zem/thread/Thread.h"

namespace corvel {

namespace {

// The "user:" prefix is resolved by the file layer; createDefaultFile turns the finished path into
// a full one before handing it out.
const wchar_t DEFAULT_FOLDER[] = L"user:projects";

// The ranges are plain ASCII, so the answer is false for an accented letter, a dot or a path
// separator.
bool keptInFileName(wchar_t unit) {
    return (unit >= L'a' && unit <= L'z') || (unit >= L'A' && unit <= L'Z') || (unit >= L'0' && unit <= L'9') ||
           unit == L' ' || unit == L'-' || unit == L'_';
}

} // namespace

JasmineValue Project::buildValue() const {
    JasmineValue value(JasmineValue::TYPE_DICTIONARY);
    value.getOrAddEntry(L"version").setString(getVersionStamp());
    JasmineValue& root = value.getOrAddEntry(L"root");
    // The entry becomes a dictionary even when there is no root folder to write, because load
    // refuses a file whose "root" is anything else.
    root.initPayload(JasmineValue::TYPE_DICTIONARY);
    if (m_root)
        m_root->writeTo(root);
    return value;
}

// A null path saves to the file the project already has. The modified mark is cleared after the
// write has succeeded, so a failed save leaves the project marked as it was.
bool Project::save(const wchar_t* path) {
    zem::checkMainThread();
    if (!m_root)
        return false;
    if (path)
        m_filePath = path;
    if (!JasmineLoader::save(m_filePath.c_str(), buildValue()))
        return false;
    setModified(false);
    return true;
}

// Builds the new tree beside the current one and swaps it in as the last step. Each return of
// false comes before that, so a file that fails to load leaves the old root and file path in
// place.
bool Project::load(const wchar_t* path) {
    zem::checkMainThread();
    if (!path)
        return false;
    JasmineValue value;
    try {
        if (!JasmineLoader::load(path, value))
            return false;
    } catch (const zem::Exception& e) {
        zem::logMessage(zem::LOG_ERROR, LOG_SOURCE, L"Project file %s: %s\n", path, e.message().c_str());
        return false;
    }
    const JasmineValue& rootValue = value.find(L"root");
    if (!rootValue.isDictionary())
        return false;
    std::unique_ptr<ProjectVirtualFolder> root(new ProjectVirtualFolder(this));
    root->readFrom(rootValue);

    // Cuts the project file's path down to its directory with a separator at the end, so that
    // resolveRelativePaths can join a stored text by plain concatenation.
    zem::WorkString directory(path);
    zem::removeFileName(directory);
    zem::appendPathSeparator(directory);
    resolveRelativePaths(root.get(), directory.str());

    m_filePath = path;
    setRoot(std::move(root));
    return true;
}

// Descends through virtual folders and stops at the first item that is something else: a real
// folder's own path is resolved here, its children are not visited.
void Project::resolveRelativePaths(ProjectItem* item, const std::wstring& directory) {
    if (!item->isVirtualFolder()) {
        const std::wstring& text = item->getPathText();
        zem::WorkString full;
        // The leading dot covers "..\lib" as well as ".\src". Other texts, and those that cannot
        // be resolved, stay as the file gave them.
        if (!text.empty() && text[0] == L'.' && zem::fileGetFullPath((directory + text).c_str(), full))
            item->setPath(full.str());
        return;
    }
    ProjectFolder* folder = static_cast<ProjectFolder*>(item);
    for (size_t i = 0; i < folder->childCount(); ++i)
        resolveRelativePaths(folder->childAt(i), directory);
}

std::wstring Project::defaultFileStem(const std::wstring& title) {
    std::wstring kept = title;
    zem::Inflector::filter(kept, &keptInFileName);
    std::wstring stem;
    zem::Inflector::underscore(kept, &stem);
    return stem;
}

// Creates the file on disk and gives back its full path; path is written only on success.
bool Project::createDefaultFile(const std::wstring& title, std::wstring& path) {
    // A fresh user folder has no projects folder yet.
    if (!zem::fileIsDirectory(DEFAULT_FOLDER))
        zem::fileCreateDirectories(DEFAULT_FOLDER);
    std::wstring wanted = std::wstring(DEFAULT_FOLDER) + L"/" + defaultFileStem(title) + L".cvProject";
    zem::File* file = zem::fileCreateUnique(wanted.c_str());
    if (!file)
        return false;
    // The path is asked of the created file, since its name may differ from the wanted one. It
    // must be read before fileClose, and the file is closed whether or not resolving worked.
    zem::WorkString full;
    bool resolved = zem::fileGetFullPath(file->getPath(), full);
    zem::fileClose(file);
    if (!resolved)
        return false;
    path = full.str();
    return true;
}

} // namespace corvel
