// The manager's side of the project windows shown in project tabs, and of the tabs'
// buttons: title, icon and star toggle.
#include "ProjectIcons.h"
#include "corvel/app/DockSimple.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectInfo.h"
#include "corvel/projects/ProjectListWindow.h"
#include "corvel/projects/ProjectManager.h"
#include "corvel/projects/ProjectWindow.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/afDock.h"
#include "corvel/widgets/afDockSlot.h"
#include "corvel/workspace/FileManager.h"

namespace corvel {

// Passes the path on as a list of one. Without a file manager the request is dropped silently.
void ProjectManager::openFile(const std::wstring& path) {
    if (m_files)
        m_files->openPaths({path});
}

void ProjectManager::onSlotInserted(afDockSlot* slot) {
    fillTabButton(slot);
}

// Brings a tab's button in line with its project; call it after anything that changes the title,
// the star or the open state. Null is accepted, so callers can pass info->getSlot() for a project
// without a tab.
void ProjectManager::fillTabButton(afDockSlot* slot) {
    ViewVirtualButton* button = slot ? DockSimple::getButton(slot) : nullptr;
    if (!button)
        return;
    if (slot->getId() == ALL_PROJECTS_SLOT) {
        button->setText(L"All projects");
        button->setIcon(projecticons::find(projecticons::PROJECT_LIST));
    } else if (auto* info = slot->getId() == PROJECT_SLOT ? static_cast<ProjectInfo*>(slot->getData()) : nullptr) {
        // A closing project is still the active one: its detached window tells.
        ProjectWindow* window = info->getWindow();
        // With a window, its project decides; without one, the project must be both active and
        // loaded. During closeProject, for example, info is still m_active but the window's
        // project is already null, so open is false and the closed icon is chosen.
        bool open = window ? window->getProject() != nullptr : info == m_active && info->getProject();
        button->setText(info->getTitle());
        button->setIcon(projecticons::find(open ? projecticons::OPEN_PROJECT : projecticons::CLOSED_PROJECT));
        bool starred = info->isStarred();
        button->setSideIcon(projecticons::find(projecticons::star(starred, false)),
                            projecticons::find(projecticons::star(starred, true)), this,
                            &ProjectManager::onStarToggled);
    } else {
        // A slot of another kind, or a project slot whose data was cleared, keeps its button, and
        // the dock is not told of a change.
        return;
    }
    if (afDock* dock = slot->getDock())
        dock->onSlotDecorationChanged(slot);
}

// The callback gets only the button, so the project is found by comparing it with the button of
// each project's slot.
void ProjectManager::onStarToggled(void* self, ViewVirtualButton* button, afEvent*) {
    auto* me = static_cast<ProjectManager*>(self);
    for (const std::unique_ptr<ProjectInfo>& held : me->m_projects) {
        ProjectInfo* info = held.get();
        if (info->getSlot() && DockSimple::getButton(info->getSlot()) == button) {
            me->setStarred(info, !info->isStarred());
            // Leaves the loop at once: setStarred may remove the tab and call listeners, after
            // which going on through m_projects would not be reliable.
            return;
        }
    }
}

ProjectWindow* ProjectManager::windowOf(ProjectInfo* info) const {
    return info ? info->getWindow() : nullptr;
}

// Clears the links to a window that is going away, so that windowOf and the slot checks no longer
// give stale pointers. The slot is forgotten with the window, as the window was the view of that
// slot.
void ProjectManager::forgetWindow(ProjectWindow* window) {
    for (const std::unique_ptr<ProjectInfo>& held : m_projects) {
        ProjectInfo* info = held.get();
        if (info->getWindow() != window)
            continue;
        info->setWindow(nullptr);
        info->setSlot(nullptr);
    }
}

// Makes the view for a slot of this controller; null means there is no dock, or a project slot
// without data. The info keeps only a plain pointer to the window, which forgetWindow clears.
afView* ProjectManager::createSlotView(afDockSlot* slot) {
    afDock* dock = slot->getDock();
    if (!dock)
        return nullptr;
    if (slot->getId() == ALL_PROJECTS_SLOT) {
        auto* list = new ProjectListWindow(dock, this);
        list->afViewPlatform::create();
        list->setText(L"All projects");
        return list;
    }
    auto* info = static_cast<ProjectInfo*>(slot->getData());
    if (slot->getId() != PROJECT_SLOT || !info)
        return nullptr;
    auto* window = new ProjectWindow(dock, this);
    window->afViewPlatform::create();
    window->setText(info->getTitle().c_str());
    // The window starts without a project. attachWindow gives it one when the project is opened,
    // so restored tabs that are not active do not load their files.
    info->setWindow(window);
    return window;
}

void ProjectManager::attachWindow(ProjectInfo* info, bool scanning) {
    ProjectWindow* window = windowOf(info);
    if (!window)
        return;
    // The project goes in first, since the tree state describes its items. The scanning flag tells
    // the window that the tree may still be filling up.
    window->setProject(info->getProject());
    if (ProjectTreeState* state = info->getTreeState())
        window->restoreTreeState(*state, scanning);
}

void ProjectManager::detachWindow(ProjectInfo* info) {
    if (ProjectWindow* window = windowOf(info))
        window->setProject(nullptr);
}

// Captures the tree of an open project into its info. A window without a project is skipped, so
// the state stored earlier is kept instead of being replaced by an empty one.
void ProjectManager::storeTreeState(ProjectInfo* info) {
    ProjectWindow* window = windowOf(info);
    if (!window || !window->getProject())
        return;
    std::unique_ptr<ProjectTreeState> state(new ProjectTreeState());
    window->storeTreeState(*state);
    info->setTreeState(std::move(state));
}

// False when the project has no window, or when the window cannot show the path.
bool ProjectManager::showPathIn(ProjectInfo* info, const std::wstring& path) {
    ProjectWindow* window = windowOf(info);
    return window && window->showPath(path);
}

} // namespace corvel
