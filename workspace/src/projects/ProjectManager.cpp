/*
 * Keeps the list of projects, ties each one to a dock tab, a window and a file, and holds at most
 * one as the active project. Config events drive its life: loaded settings fill the list and
 * register the commands, storing writes the list back, and closing saves the projects that are
 * loaded. Activating a tab leads to setActiveProject, which closes the old project before it opens
 * the new one. m_projects owns the entries, while the active pointer and the tabs' data only point
 * at them, so those links must be cut before an entry is destroyed.
 */
#include "corvel/projects/ProjectManager.h"

#include "corvel/app/MainWindow.h"
#include "corvel/config/Config.h"
#include "corvel/config/ConfigManager.h"
#include "corvel/config/ConfigValue.h"
#include "corvel/jasmine/JasmineValue.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectInfo.h"
#include "corvel/projects/ProjectUpdater.h"
#include "corvel/projects/ProjectVirtualFolder.h"
#include "corvel/projects/ProjectWindow.h"
#include "corvel/ui/afViewPlatform.h"
#include "corvel/widgets/afDock.h"
#include "corvel/widgets/afDockSlot.h"
#include "zem/base/Owners.h"
#include "zem/files/FileIO.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/thread/Thread.h"

#include <algorithm>

namespace corvel {

namespace {

const wchar_t PROJECTS_KEY[] = L"app.projects";

// A value of another type reads as an empty string, which the callers treat as "no path" and skip.
std::wstring stringEntry(const JasmineValue& dictionary, const wchar_t* key) {
    const JasmineValue& value = dictionary.find(key);
    if (value.getType() != JasmineValue::TYPE_STRING)
        return std::wstring();
    return value.asString(L"");
}

} // namespace

// The manager can be built without a config, but then nothing here calls start, so the list stays
// unread and the commands unregistered. Every callback added here passes this as its self pointer
// and has to be removed again in the destructor with the same pair.
ProjectManager::ProjectManager(ConfigManager* config, afActionRegistry* registry)
    : afActionHandler(L"ProjectManager", registry), afDockSlotController(CONTROLLER_ID), m_config(config),
      m_updater(new ProjectUpdater(this)) {
    if (zem::MessageRegistry::instance())
        m_updater->init();
    if (m_config) {
        m_config->settingsLoaded.add(&ProjectManager::onSettingsLoaded, this);
        m_config->settingsStore.add(&ProjectManager::onSettingsStore, this);
        m_config->closing.add(&ProjectManager::onClosing, this);
    }
    activate();
}

// The callbacks go first, so that no config event can reach a manager that is half taken down.
ProjectManager::~ProjectManager() {
    if (m_config) {
        m_config->settingsLoaded.remove(&ProjectManager::onSettingsLoaded, this);
        m_config->settingsStore.remove(&ProjectManager::onSettingsStore, this);
        m_config->closing.remove(&ProjectManager::onClosing, this);
    }
    // The updater holds records of the open projects: it goes before they do.
    m_updater.reset();
    m_active = nullptr;
    // A window is told to drop its project while the ProjectInfo that owns the project still
    // exists; resetting the entry first would leave the window pointing at a destroyed project.
    for (std::unique_ptr<ProjectInfo>& held : m_projects) {
        if (ProjectWindow* window = held->getWindow()) {
            window->setProject(nullptr);
            window->releaseManager();
        }
        held.reset(); // each right after its window let go, as they were made
    }
    m_projects.clear();
}

void ProjectManager::onSettingsLoaded(void* self, Config* config) {
    static_cast<ProjectManager*>(self)->start(config);
}

void ProjectManager::onSettingsStore(void* self, Config* config) {
    static_cast<ProjectManager*>(self)->storeSettings(config);
}

void ProjectManager::onClosing(void* self) {
    static_cast<ProjectManager*>(self)->saveOpenProjects();
}

// Runs once: m_started turns later settingsLoaded events away, which would otherwise read the
// projects, add the list tab and register the commands a second time. A null config skips only the
// reading.
void ProjectManager::start(Config* config) {
    if (m_started)
        return;
    m_started = true;
    if (config)
        readProjects(config);
    addProjectList();
    registerActions();
}

// Without a dock there is nothing to add, and m_listSlot stays null. The slot carries no data: its
// id alone tells it from a project tab.
void ProjectManager::addProjectList() {
    if (!m_dock)
        return;
    std::pair<int, afDockSlot*> added = m_dock->addSlot(this, nullptr, ALL_PROJECTS_SLOT);
    m_listSlot = added.second;
    m_dock->setActiveSlot(added.second);
}

// Its tab closes like any other, and the list and its drop area were then gone until the
// next start: showing the sidebar brings them back.
void ProjectManager::showProjectList() {
    if (m_started && !m_listSlot)
        addProjectList();
}

// Reads the list that storeSettings wrote. Bad entries are dropped one by one and the rest still
// load: an entry that is no dictionary, has no text under "path", or whose file gives no
// ProjectInfo is passed over. The projects are not opened here; that waits until one becomes
// active.
void ProjectManager::readProjects(Config* config) {
    ConfigValue* value = config->getValue(PROJECTS_KEY);
    if (!value)
        return;
    JasmineValue list;
    value->toJasmine(list);
    if (!list.isList())
        return;
    const JasmineValue* first = nullptr;
    const JasmineValue* last = nullptr;
    list.listRange(first, last);
    for (const JasmineValue* entry = first; entry != last; ++entry) {
        if (!entry->isDictionary())
            continue;
        std::wstring path = stringEntry(*entry, L"path");
        if (path.empty())
            continue;
        ProjectInfo* info = ProjectInfo::fromFile(this, path);
        if (!info)
            continue;
        // The tree state is optional. It is kept on the info until attachWindow hands it to a
        // window, since no window is needed at this point.
        const JasmineValue& state = entry->find(L"state");
        if (state.isDictionary()) {
            std::unique_ptr<ProjectTreeState> tree(new ProjectTreeState());
            tree->readFrom(state);
            info->setTreeState(std::move(tree));
        }
        info->setStarred(entry->find(L"starred").asBool(false));
    }
}

// Builds the whole list anew from m_projects and assigns it over the old value, so a removed
// project disappears from the settings at the next store.
void ProjectManager::storeSettings(Config* config) {
    if (!config)
        return;
    ConfigValue* value = config->getValue(PROJECTS_KEY);
    // On a first run the key does not exist yet and is declared as a list; if that fails too,
    // nothing is stored.
    if (!value)
        value = config->declareValue(PROJECTS_KEY, ConfigValue::TYPE_LIST);
    if (!value)
        return;
    JasmineValue list(JasmineValue::TYPE_LIST);
    for (const std::unique_ptr<ProjectInfo>& held : m_projects) {
        ProjectInfo* info = held.get();
        JasmineValue& entry = list.appendElement();
        // A project never saved has no file to find it by: readers skip the empty entry.
        if (info->getFilePath().empty())
            continue;
        entry.initPayload(JasmineValue::TYPE_DICTIONARY);
        entry.getOrAddEntry(L"path").setString(info->getFilePath());
        entry.getOrAddEntry(L"title").setString(info->getTitle());
        entry.getOrAddEntry(L"starred").setBool(info->isStarred());
        // This is the state last captured by storeTreeState, when the project was closed or when
        // the application closed. The window is not asked here, so changes made in an open tree
        // since then are not in it.
        if (ProjectTreeState* state = info->getTreeState())
            state->writeTo(entry.getOrAddEntry(L"state"));
    }
    ConfigValue stored;
    stored.fromJasmineValue(list);
    value->assign(stored);
}

// Goes through every entry with a loaded Project, not just the active one, because closeProject
// leaves the Project object in its info.
void ProjectManager::saveOpenProjects() {
    for (const std::unique_ptr<ProjectInfo>& held : m_projects) {
        ProjectInfo* info = held.get();
        Project* project = info->getProject();
        if (!project)
            continue;
        // Must come before detachWindow below: storeTreeState does nothing once the window has no
        // project, and the expanded tree would be lost.
        storeTreeState(info);
        saveProject(info);
        m_updater->stopUpdate(project);
        // The dock layout is stored by now; the windows let go while the status strip,
        // which may hold their update notes, still exists.
        detachWindow(info);
    }
}

// Finds the entry for a file through filePathsEqual rather than a plain string comparison. An
// empty path matches nothing, so projects that were never saved cannot be mistaken for one
// another.
ProjectInfo* ProjectManager::findByFile(const std::wstring& path) const {
    if (path.empty())
        return nullptr;
    for (const std::unique_ptr<ProjectInfo>& held : m_projects) {
        ProjectInfo* info = held.get();
        if (!info->getFilePath().empty() && zem::filePathsEqual(info->getFilePath().c_str(), path.c_str()))
            return info;
    }
    return nullptr;
}

// Expects a real project: null would match the first entry that has no Project loaded.
ProjectInfo* ProjectManager::infoOf(Project* project) const {
    for (const std::unique_ptr<ProjectInfo>& held : m_projects) {
        ProjectInfo* info = held.get();
        if (info->getProject() == project)
            return info;
    }
    return nullptr;
}

std::vector<ProjectInfo*> ProjectManager::getProjects() const {
    return zem::observers(m_projects);
}

// Compares pointers only and never reads through info, so null or a pointer no longer in the list
// simply gives end().
std::vector<std::unique_ptr<ProjectInfo>>::iterator ProjectManager::findProject(const ProjectInfo* info) {
    return std::find_if(m_projects.begin(), m_projects.end(),
                        [info](const std::unique_ptr<ProjectInfo>& held) { return held.get() == info; });
}

// Takes ownership and returns a plain pointer to the entry. The pointer stays valid while the
// vector grows, because the vector moves the unique_ptrs and not the ProjectInfo objects.
ProjectInfo* ProjectManager::appendProject(std::unique_ptr<ProjectInfo> info) {
    m_projects.push_back(std::move(info));
    ProjectInfo* appended = m_projects.back().get();
    listChanged.invoke();
    return appended;
}

// Makes an entry with a title only: no Project, no file and no tab. openProject creates the
// Project with an empty root when the entry is first activated.
ProjectInfo* ProjectManager::addNewProject(const std::wstring& title) {
    if (title.empty())
        return nullptr;
    auto info = std::make_unique<ProjectInfo>();
    info->setTitle(title);
    return appendProject(std::move(info));
}

// Fills the Project at once instead of waiting for openProject, but neither opens nor saves it.
// The listChanged listeners are called inside addNewProject, so they hear of the entry before its
// Project and paths are there.
ProjectInfo* ProjectManager::createProjectWithPaths(const std::wstring& title, const std::vector<std::wstring>& paths) {
    ProjectInfo* info = addNewProject(title);
    if (!info)
        return nullptr;
    Project* project = info->setProject(std::make_unique<Project>(this, m_updater.get()));
    auto root = std::make_unique<ProjectVirtualFolder>(project);
    root->setName(title);
    // Taken before the move below, which leaves root empty; the project owns the folder from then
    // on.
    ProjectVirtualFolder* top = root.get();
    project->setRoot(std::move(root));
    for (const std::wstring& path : paths)
        project->addPath(path, top);
    return info;
}

// Saves to the known file, or creates a default file on the first save. Returns false when info is
// null or has no Project loaded, so an entry that was never opened is left alone.
bool ProjectManager::saveProject(ProjectInfo* info) {
    Project* project = info ? info->getProject() : nullptr;
    if (!project)
        return false;
    if (!info->getFilePath().empty())
        return project->save(info->getFilePath().c_str());
    std::wstring path;
    if (!Project::createDefaultFile(info->getTitle(), path))
        return false;
    if (!project->save(path.c_str()))
        return false;
    // The path is set only after the save succeeded. If it failed, the info still counts as never
    // saved and the next call tries to create a file again.
    info->setFilePath(project->getFilePath().empty() ? path : project->getFilePath());
    return true;
}

void ProjectManager::onProjectModified(void* self, Project* project) {
    // Saving clears the flag, which is told too: only a change is saved.
    if (!project->isModified())
        return;
    auto* me = static_cast<ProjectManager*>(self);
    if (ProjectInfo* info = me->infoOf(project))
        me->saveProject(info);
}

// Loads the project if needed, gives it a tab and a window, starts the scan and begins to listen
// for changes. A project that was open earlier still has its Project in memory, so the file is not
// read again. Called from setActiveProject, which has already set m_active; the tab button relies
// on that when there is no window.
bool ProjectManager::openProject(ProjectInfo* info) {
    Project* project = info->getProject();
    if (!project) {
        project = info->setProject(std::make_unique<Project>(this, m_updater.get()));
        if (!info->getFilePath().empty()) {
            // A file that no longer loads leaves the project open without a root: it shows
            // empty and never saves over the file, and the user is told why.
            if (!project->load(info->getFilePath().c_str()))
                ProjectInfo::reportUnloadable(this, info->getFilePath());
        } else {
            auto root = std::make_unique<ProjectVirtualFolder>(project);
            root->setName(info->getTitle());
            project->setRoot(std::move(root));
        }
    }
    if (!info->getSlot())
        addProjectSlot(info);
    // A scan needs a stale project, a root to scan and a scheduler to run on. Worked out before
    // attachWindow, because the window has to know while restoring its tree whether items are
    // still to come.
    const bool scanning = !project->isUpToDate() && project->getRoot() && m_updater->getScheduler();
    attachWindow(info, scanning);
    fillTabButton(info->getSlot());
    if (scanning)
        m_updater->startUpdate(project);
    // Added last, so notifications sent while the project was loaded or given its root do not
    // trigger a save. closeProject removes it again, which keeps one listener for each open
    // project.
    project->projectModified().add(&ProjectManager::onProjectModified, this);
    return true;
}

// Puts an open project back to rest: state captured, listener off, scan stopped, file saved,
// window emptied. The Project object stays in the info for the next opening, and the tab stays
// too. m_active is not touched; the caller changes it.
bool ProjectManager::closeProject(ProjectInfo* info) {
    if (Project* project = info->getProject()) {
        storeTreeState(info);
        // Removed before saveProject, since saving changes the modified flag and would call back
        // into onProjectModified.
        project->projectModified().remove(&ProjectManager::onProjectModified, this);
        m_updater->stopUpdate(project);
        saveProject(info);
        // Makes openProject scan again next time, as files may change while nobody watches the
        // project.
        project->setUpToDate(false);
    }
    // Has to precede fillTabButton: the project is still m_active here, and only the window's
    // missing project makes the button show the closed icon.
    detachWindow(info);
    if (afDockSlot* slot = info->getSlot()) {
        // The tab shows the closed project and no alert of the open one.
        fillTabButton(slot);
        if (afDock* dock = slot->getDock())
            dock->onSlotStateChanged(slot, static_cast<int>(CLOSED_STATE));
    }
    return true;
}

// The single way to switch projects. Null closes the current one and leaves none active; passing
// the project that is already active does nothing, so it is neither closed nor opened twice.
bool ProjectManager::setActiveProject(ProjectInfo* info) {
    if (info == m_active)
        return true;
    if (m_active && !closeProject(m_active))
        return false;
    ProjectInfo* previous = m_active;
    // Set before the old tab is removed below. onSlotRemoved closes a project that is still
    // m_active, so with the old value the previous project would be closed a second time.
    m_active = info;
    // A tab that stayed only because its project was active goes with it.
    if (previous && !previous->isStarred() && previous->getSlot() && m_dock)
        m_dock->removeSlot(previous->getSlot());
    if (!info)
        return true;
    return openProject(info);
}

// With a dock this only activates the tab; the project itself is opened when the dock reports that
// through onSlotActivated.
void ProjectManager::showProject(ProjectInfo* info) {
    if (!info)
        return;
    afDockSlot* slot = info->getSlot();
    if (!slot)
        slot = addProjectSlot(info);
    if (slot && m_dock) {
        m_dock->setActiveSlot(slot);
        return;
    }
    // Without tabs, showing a project is making it active.
    setActiveProject(info);
}

// The info travels as the slot's data, which is how the slot callbacks find their project. Returns
// null without a dock.
afDockSlot* ProjectManager::addProjectSlot(ProjectInfo* info) {
    if (!m_dock)
        return nullptr;
    afDockSlot* slot = m_dock->addSlot(this, info, PROJECT_SLOT).second;
    info->setSlot(slot);
    return slot;
}

// Starring gives the project a tab if it has none, and unstarring takes the tab away unless the
// project is active. Null and an unchanged flag are ignored, so starredChanged fires only for a
// real change.
void ProjectManager::setStarred(ProjectInfo* info, bool starred) {
    if (!info || info->isStarred() == starred)
        return;
    info->setStarred(starred);
    fillTabButton(info->getSlot());
    starredChanged.invoke(info);
    if (starred && !info->getSlot()) {
        showProject(info);
        return;
    }
    // The flag is already false here, so onSlotRemoved does not announce the same change again.
    // The active project keeps its tab until another one takes over in setActiveProject.
    if (!starred && info != m_active && info->getSlot() && m_dock)
        m_dock->removeSlot(info->getSlot());
}

// Updates the title in the project, the info, the window and the tab button. False means nothing
// was renamed: no project, an empty title or the same title as before. A failure to write the file
// does not change the result.
bool ProjectManager::renameProject(ProjectInfo* info, const std::wstring& title) {
    if (!info || title.empty() || title == info->getTitle())
        return false;
    Project* project = info->getProject();
    if (project && project->getRoot())
        project->setTitle(title);
    info->setTitle(title);
    if (afDockSlot* slot = info->getSlot()) {
        if (auto* view = dynamic_cast<afViewPlatform*>(slot->getView()))
            view->setText(title.c_str());
        fillTabButton(slot);
    }
    titleChanged.invoke(info);
    // A project that is not open would lose the new title: its file gets it now.
    if (info != m_active && !info->getFilePath().empty()) {
        // The title is stored by the project itself, so a project not in memory has to be loaded
        // first. If the load fails, the file is left as it is and only the info carries the new
        // title.
        if (!project) {
            project = info->setProject(std::make_unique<Project>(this, m_updater.get()));
            if (!project->load(info->getFilePath().c_str()))
                return true;
            project->setTitle(title);
        }
        project->save(info->getFilePath().c_str());
    }
    return true;
}

// Takes the project off the list without saving it; the code here does not touch its file. The
// order is to stop work on the project, cut the window and tab links, and destroy the entry last.
void ProjectManager::removeProject(ProjectInfo* info) {
    if (findProject(info) == m_projects.end())
        return;
    if (info == m_active) {
        if (Project* project = info->getProject()) {
            project->projectModified().remove(&ProjectManager::onProjectModified, this);
            m_updater->stopUpdate(project);
        }
        detachWindow(info);
        // Cleared before the tab goes, so that its removal does not run closeProject, which would
        // save the project.
        m_active = nullptr;
    }
    if (afDockSlot* slot = info->getSlot()) {
        // With both links between slot and info cut, onSlotRemoved finds no data and returns
        // early: no unstarring is announced for a project that is about to vanish.
        info->setSlot(nullptr);
        slot->setData(nullptr);
        if (m_dock)
            m_dock->removeSlot(slot);
    }
    if (Project* project = info->getProject())
        m_updater->stopUpdate(project);
    // Searched again because an iterator from the first check would be invalid if anything called
    // in between had changed m_projects.
    auto found = findProject(info);
    std::unique_ptr<ProjectInfo> removed = std::move(*found); // goes after the listeners heard
    m_projects.erase(found);
    listChanged.invoke();
}

bool ProjectManager::showPathInActiveProject(const std::wstring& path) {
    if (!m_active || !m_active->getProject())
        return false;
    return showPathIn(m_active, path);
}

// The path is made full before the search, so a relative path still finds a project already in the
// list. If that fails or nothing matches, the project is read from the path as given. Null means
// that no project came from it.
ProjectInfo* ProjectManager::openProjectFile(const std::wstring& path) {
    zem::WorkString full;
    ProjectInfo* info = zem::fileGetFullPath(path.c_str(), full) ? findByFile(full.str()) : nullptr;
    if (!info)
        info = ProjectInfo::fromFile(this, path);
    if (!info)
        return nullptr;
    showProject(info);
    revealActiveProject();
    return info;
}

// Does nothing unless the active project has a tab. The sidebar is shown first, since a tab
// brought to the front in a hidden sidebar would not be seen.
void ProjectManager::revealActiveProject() {
    if (!m_active || !m_active->getSlot() || !m_dock)
        return;
    if (auto* main = dynamic_cast<MainWindow*>(m_owner))
        main->setSidebarVisible(true);
    m_dock->requestFocus();
    m_dock->setActiveSlot(m_active->getSlot());
}

// --- dock slots ---

bool ProjectManager::storeSlot(afDockSlot* slot, JasmineValue& value) {
    // Only project tabs are stored; the list tab is added afresh by addProjectList at each start.
    if (slot->getId() != PROJECT_SLOT)
        return false;
    auto* info = static_cast<ProjectInfo*>(slot->getData());
    if (!info)
        return false;
    // Saved first, because this may give a new project its file path. The tab is restored by path,
    // so one still without a path cannot be stored.
    saveProject(info);
    if (info->getFilePath().empty())
        return false;
    // The entry already holds the dock manager's mark of this controller: remaking it
    // lost the mark, and with it the tab at the next start.
    if (!value.isDictionary())
        value.initPayload(JasmineValue::TYPE_DICTIONARY);
    value.getOrAddEntry(L"path").setString(info->getFilePath());
    value.getOrAddEntry(L"active").setBool(info == m_active);
    return true;
}

bool ProjectManager::restoreSlot(const JasmineValue& value, afDock* dock, int position) {
    // Looks the path up in m_projects, so readProjects must have run before. A path that matches
    // no entry still returns true and adds no tab; only a missing path returns false.
    std::wstring path = stringEntry(value, L"path");
    if (path.empty())
        return false;
    for (const std::unique_ptr<ProjectInfo>& held : m_projects) {
        ProjectInfo* info = held.get();
        if (info->getFilePath() != path)
            continue;
        if (!info->getSlot()) {
            afDockSlot* slot = dock->addSlot(this, info, PROJECT_SLOT, position).second;
            info->setSlot(slot);
        }
        // The first tab marked active wins: once m_active is set, later marks are ignored.
        if (!m_active && value.find(L"active").asBool(false))
            showProject(info);
        break;
    }
    return true;
}

void ProjectManager::onSlotRemoved(afDockSlot* slot, bool deleting) {
    // Forgetting the list slot lets showProjectList create it again. This happens only when the
    // slot is really being deleted.
    if (slot == m_listSlot && deleting)
        m_listSlot = nullptr;
    if (slot->getId() != PROJECT_SLOT)
        return;
    auto* info = static_cast<ProjectInfo*>(slot->getData());
    // A slot its project no longer points to has been dealt with already, and must not disturb the
    // tab the project may have now.
    if (!info || info->getSlot() != slot)
        return;
    // Closing the tab of a starred project also takes its star, as a star means that the project
    // keeps a tab.
    if (info->isStarred()) {
        info->setStarred(false);
        starredChanged.invoke(info);
    }
    if (info == m_active) {
        closeProject(info);
        m_active = nullptr;
    }
    // Last, because closeProject above still reaches the tab button through info->getSlot().
    info->setSlot(nullptr);
}

void ProjectManager::onSlotActivated(afDockSlot* slot) {
    if (slot->getId() != PROJECT_SLOT)
        return;
    if (auto* info = static_cast<ProjectInfo*>(slot->getData()))
        setActiveProject(info);
}

} // namespace corvel
