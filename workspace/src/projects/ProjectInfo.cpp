/*
 * Turns a project file on disk into an entry of the project list without building its tree. The
 * header check yields the title and the full path or throws, and the exception's message becomes
 * the reason shown to the user. The same check runs again when a listed project later fails to
 * load, to find out what to tell the user.
 */
#include "corvel/projects/ProjectInfo.h"

#include "corvel/jasmine/JasmineLoader.h"
#include "corvel/jasmine/JasmineValue.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectManager.h"
#include "corvel/projects/ProjectPrompts.h"
#include "zem/base/Exception.h"
#include "zem/files/FileIO.h"
#include "zem/log/LogManager.h"

namespace corvel {

// Defined here, where Project is a complete type, because destroying the owned project needs its
// destructor.
ProjectInfo::ProjectInfo() = default;
ProjectInfo::~ProjectInfo() = default;

// Takes ownership and destroys the project held before, so pointers to the old one end here. The
// returned pointer stays owned by this object.
Project* ProjectInfo::setProject(std::unique_ptr<Project> project) {
    m_project = std::move(project);
    return m_project.get();
}

namespace {

// A file that cannot be parsed is refused (in the words the file layer's table holds for
// ERR_PROJECT_FILE_OPEN) rather than listed without a title.
const wchar_t UNREADABLE[] = L"Error occured while opening a project file. See log for more informations.";

void showUnopenable(ProjectManager* manager, const std::wstring& path, const std::wstring& reason) {
    projectprompts::ask(manager ? manager->getOwner() : nullptr, L"Error",
                        {{L"Unable to open project", 1}, {path, 2}, {reason, 0}},
                        {{L"&OK", projectprompts::RESULT_YES, true, 0}});
}

} // namespace

// Throws on each failure, with a message fit for the prompt. The two outputs are written at the
// very end, so a throw from the checks leaves them untouched.
void ProjectInfo::readHeader(const wchar_t* path, std::wstring& title, std::wstring& fullPath) {
    zem::WorkString full;
    if (!path || !zem::fileGetFullPath(path, full))
        throw zem::RuntimeException(L"Unable to get full path.");
    zem::FileInfo info;
    if (!zem::fileGetAttributes(full.c_str(), &info))
        throw zem::RuntimeException(L"Unable to find project file.");
    if (!(info.flags & zem::FileInfo::WRITABLE) || info.isDirectory())
        throw zem::RuntimeException(L"Project file found, but cannot be opened.");
    JasmineValue value;
    bool loaded = false;
    // A parser exception ends in the same refusal as a plain false from the loader: the details go
    // to the log, the user gets one fixed sentence.
    try {
        loaded = JasmineLoader::load(full.c_str(), value);
    } catch (const zem::Exception& e) {
        zem::logMessage(zem::LOG_ERROR, Project::LOG_SOURCE, L"Project file %s: %s\n", full.c_str(),
                        e.message().c_str());
    }
    if (!loaded)
        throw zem::RuntimeException(UNREADABLE);
    const JasmineValue& root = value.find(L"root");
    if (!root.isDictionary())
        throw zem::IllegalStateException(L"Incorrect project file (root missing).");
    const JasmineValue& vdir = root.find(L"vdir");
    // An entry that is missing or not a string counts as an empty title and is refused below.
    const wchar_t* text = vdir.getType() == JasmineValue::TYPE_STRING ? vdir.asString(L"") : L"";
    if (!text || !*text)
        throw zem::IllegalStateException(L"Title not set.");
    title = text;
    fullPath = full.str();
}

// Returns null without a prompt when the file is already listed. The search uses the full path
// from readHeader, so a relative spelling of a listed file is recognised too.
ProjectInfo* ProjectInfo::fromFile(ProjectManager* manager, const std::wstring& path) {
    std::wstring title;
    std::wstring fullPath;
    try {
        readHeader(path.c_str(), title, fullPath);
    } catch (const zem::Exception& e) {
        showUnopenable(manager, path, e.message());
        return nullptr;
    }
    // One file opened as two projects would autosave over itself.
    if (manager && manager->findByFile(fullPath))
        return nullptr;
    if (!manager)
        return nullptr; // nowhere to keep it
    auto info = std::make_unique<ProjectInfo>();
    info->setTitle(title);
    info->setFilePath(fullPath);
    return manager->appendProject(std::move(info));
}

// The header can be in order although the project did not load; then readHeader does not throw and
// the general message stands.
void ProjectInfo::reportUnloadable(ProjectManager* manager, const std::wstring& path) {
    std::wstring reason = UNREADABLE;
    try {
        std::wstring title;
        std::wstring fullPath;
        readHeader(path.c_str(), title, fullPath);
    } catch (const zem::Exception& e) {
        reason = e.message();
    }
    showUnopenable(manager, path, reason);
}

} // namespace corvel
