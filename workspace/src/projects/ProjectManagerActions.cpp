// The project commands of the main window and the project list.
#include "corvel/document/ScopePath.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectInfo.h"
#include "corvel/projects/ProjectItemNames.h"
#include "corvel/projects/ProjectManager.h"
#include "corvel/projects/ProjectPrompts.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afActionTable.h"
#include "corvel/widgets/afDialogFileBase.h"
#include "corvel/widgets/afDialogFileOptions.h"

#include <memory>

namespace corvel {

namespace {

const wchar_t PROJECT_TITLE_PROMPT[] = L"Enter project title:";
constexpr uint32_t RESULT_REMOVE = projectprompts::RESULT_YES;
constexpr uint32_t RESULT_DONT_REMOVE = projectprompts::RESULT_NO;

// The type just added is also the preselected one, so the open and save dialogs both start on
// project files.
void addProjectFilter(afDialogFileOptions& options) {
    options.preselectedType = options.fileTypes.add(L"Corvel Project", {L"cvProject"});
}

// The dialog's window: an owned one when there is an owner, an ownerless one otherwise.
template <class T> uint32_t runFileDialog(afView* owner, afDialogFileOptions& options) {
    std::unique_ptr<T> dialog(new T(owner));
    return dialog->show(options);
}

} // namespace

// Called once, from start. Rows scoped to ui.data.project act on the project the event carries,
// found by eventProject; the save and save-as rows act on m_active instead. A new handler has to
// pick its project to match the scope of its row.
void ProjectManager::registerActions() {
    const afActionTableRow rows[] = {
        {L"project.new.default", L"New Project", L"ui.window.main", nullptr, nullptr, &ProjectManager::onNewProject},
        {L"project.open.default", L"Open Project", L"ui.window.main", nullptr, nullptr, &ProjectManager::onOpenProject},
        {L"project.close", L"Close Active Project", L"ui.window.main", nullptr, nullptr,
         &ProjectManager::onCloseProject},
        {L"project.save.default", L"Save Active Project", L"ui.window.main", nullptr, nullptr,
         &ProjectManager::onSaveProject},
        {L"project.save.select", L"Save Active Project As", L"ui.window.main", nullptr, nullptr,
         &ProjectManager::onSaveProjectAs},
        {L"project.rename", L"Rename Project", L"ui.window.main ui.data.project", nullptr, nullptr,
         &ProjectManager::onRenameProject},
        {L"project.star", L"Star Project", L"ui.window.main ui.data.project", nullptr, nullptr,
         &ProjectManager::onStarProject},
        {L"project.unstar", L"Unstar Project", L"ui.window.main ui.data.project", nullptr, nullptr,
         &ProjectManager::onUnstarProject},
        {L"project.remove", L"Remove Project", L"ui.window.main ui.data.project", nullptr, nullptr,
         &ProjectManager::onRemoveProject},
        {L"project.update", L"Update Project", L"ui.window.main app.project", L"Ctrl+R", L"F5",
         &ProjectManager::onUpdateProject},
    };
    registerActionTable(*this, rows);
}

// Finds the project a command was called on, for example an entry in the project list. The object
// from the context counts only if it is still held in m_projects; one of another type casts to
// null, matches no entry and gives null too.
ProjectInfo* ProjectManager::eventProject(afActionEvent* event) const {
    if (!event || !event->context)
        return nullptr;
    const ScopeAtom* atom = event->context->find(L"ui.data.project");
    if (!atom || !atom->object)
        return nullptr;
    auto* info = dynamic_cast<ProjectInfo*>(atom->object);
    for (const std::unique_ptr<ProjectInfo>& held : m_projects) {
        ProjectInfo* known = held.get();
        if (known == info)
            return info;
    }
    return nullptr;
}

// The title variable is both the suggestion and the answer. addNewProject only makes the entry,
// and showProject then leads to openProject, which creates the Project with its root folder. A
// cancelled prompt leaves the list unchanged and still returns true.
bool ProjectManager::onNewProject(afActionEvent*) {
    std::wstring title = L"Untitled project";
    if (!projectprompts::askString(m_owner, L"New project", PROJECT_TITLE_PROMPT, title,
                                   ProjectItemNames::EMPTY_TITLE_MESSAGE))
        return true;
    if (ProjectInfo* info = addNewProject(title)) {
        showProject(info);
        revealActiveProject();
    }
    return true;
}

bool ProjectManager::onOpenProject(afActionEvent*) {
    afDialogFileOptions options;
    addProjectFilter(options);
    // Both checks are needed: front() below must not be called on an empty selection.
    if (runFileDialog<afDialogFileOpen>(m_owner, options) != projectprompts::RESULT_YES ||
        options.selectedPaths.empty())
        return true;
    // When the file gives no ProjectInfo, nothing is shown and the active project stays as it was.
    if (ProjectInfo* info = ProjectInfo::fromFile(this, options.selectedPaths.front())) {
        showProject(info);
        revealActiveProject();
    }
    return true;
}

bool ProjectManager::onCloseProject(afActionEvent*) {
    return true;
}

bool ProjectManager::onSaveProject(afActionEvent*) {
    // Saving a project without a file goes through createDefaultFile in saveProject, so this
    // command never asks for a name.
    if (m_active)
        saveProject(m_active);
    return true;
}

// Moves the active project to another file: once the path is set, later saves, including the
// automatic ones after a change, go to the new file. The old file is neither changed nor deleted
// here.
bool ProjectManager::onSaveProjectAs(afActionEvent*) {
    if (!m_active || !m_active->getProject())
        return true;
    afDialogFileOptions options;
    addProjectFilter(options);
    // A save target may be a new name, so the file need not exist, and an existing one is asked
    // about before it is replaced.
    options.mustExist = false;
    options.overwritePrompt = true;
    if (runFileDialog<afDialogFileSave>(m_owner, options) != projectprompts::RESULT_YES ||
        options.selectedPaths.empty())
        return true;
    const std::wstring& path = options.selectedPaths.front();
    Project* project = m_active->getProject();
    // The path changes only after a successful save. On failure the project stays tied to its
    // earlier file, so automatic saves keep going there.
    if (project->save(path.c_str()))
        m_active->setFilePath(project->getFilePath().empty() ? path : project->getFilePath());
    return true;
}

// Accepts null, which is what eventProject gives when the event names no known project. The result
// is true only if the title really changed: confirming the suggested title as it stands gives
// false, because renameProject ignores an equal title.
bool ProjectManager::runRenameDialog(ProjectInfo* info, const wchar_t* windowTitle) {
    if (!info)
        return false;
    std::wstring title = info->getTitle();
    if (!projectprompts::askString(m_owner, windowTitle, PROJECT_TITLE_PROMPT, title,
                                   ProjectItemNames::EMPTY_TITLE_MESSAGE))
        return false;
    return renameProject(info, title);
}

bool ProjectManager::onRenameProject(afActionEvent* event) {
    runRenameDialog(eventProject(event), L"Rename project");
    return true;
}

bool ProjectManager::onStarProject(afActionEvent* event) {
    // A null project is passed on as it is: setStarred ignores it. Starring a project without a
    // tab also shows it, and with that can make it the active one.
    setStarred(eventProject(event), true);
    return true;
}

bool ProjectManager::onUnstarProject(afActionEvent* event) {
    // Unstarring a project that is not active also removes its tab; the project itself stays in
    // the list.
    setStarred(eventProject(event), false);
    return true;
}

bool ProjectManager::onRemoveProject(afActionEvent* event) {
    ProjectInfo* info = eventProject(event);
    if (!info)
        return true;
    // The user can still act elsewhere in the program's state before answering, so removeProject
    // looks the entry up again by pointer before it reads anything from it.
    uint32_t answer = projectprompts::ask(m_owner, L"Remove project",
                                          {{L"Do you really want to remove this project?", 0}, {info->getTitle(), 1}},
                                          {{L"&Remove", RESULT_REMOVE, false, 'Y'},
                                           {L"&Don't remove", RESULT_DONT_REMOVE, false, 'N'},
                                           {L"&Cancel", projectprompts::RESULT_CANCEL, true, 0}});
    // Only the explicit answer removes the project; "Don't remove" and "Cancel" both end here
    // without a change.
    if (answer == RESULT_REMOVE)
        removeProject(info);
    return true;
}

bool ProjectManager::onUpdateProject(afActionEvent*) {
    return true;
}

} // namespace corvel
