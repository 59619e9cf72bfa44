// Files dropped on the document tabs or an editor, tabs dragged out as files, and the
// documents' place in the active project: quick open's candidates and "Show in Project".
#include "corvel/workspace/FileManager.h"

#include "corvel/document/DocumentController.h"
#include "corvel/document/ScopePath.h"
#include "corvel/editor/Editor.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectFolder.h"
#include "corvel/projects/ProjectInfo.h"
#include "corvel/projects/ProjectItem.h"
#include "corvel/projects/ProjectManager.h"
#include "corvel/projects/ProjectVirtualFolder.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afActionMenuItem.h"
#include "corvel/widgets/afDataObjectComposite.h"
#include "corvel/widgets/afDataObjectFiles.h"
#include "corvel/widgets/afDock.h"
#include "corvel/widgets/afDockSlot.h"
#include "corvel/widgets/afDropAction.h"
#include "corvel/widgets/afMenu.h"
#include "zem/base/Exception.h"
#include "zem/files/FileIO.h"
#include "zem/log/LogManager.h"

#include <unordered_set>

namespace corvel {

namespace {

// The key that links three places: TabDocumentItem and getSlotScope push a document under it, and
// actionDocument looks it up.
constexpr wchar_t TAB_DOCUMENT[] = L"_.tab.document";
constexpr wchar_t SHOW_IN_PROJECT[] = L"file.show.in_project";
constexpr wchar_t SHOW_IN_FOLDER[] = L"file.show.in_folder";

// A slot's data is cast without a check of its type, so the controller id is compared first. A
// null slot, a slot without a controller or one of another kind gives null.
DocumentController* documentOf(const afDockSlot* slot) {
    return slot && slot->getController() && slot->getController()->getControllerId() == FileManager::CONTROLLER_ID
               ? static_cast<DocumentController*>(slot->getData())
               : nullptr;
}

// An entry for one document ("Show in &Project", "Show in &Folder"): the action runs with
// that document as the tab's, whichever tab is active.
class TabDocumentItem : public afActionMenuItem {
public:
    // The pointer is kept but not owned: the document must still exist when the entry is
    // activated.
    TabDocumentItem(const wchar_t* title, const wchar_t* action, DocumentController* controller)
        : afActionMenuItem(title, action), m_controller(controller) {}
    void activate(void*) override {
        // The context lives only for this call, so the action has to take the document from it
        // before execute returns.
        ScopePath context;
        context.push(TAB_DOCUMENT, m_controller);
        execute(&context);
    }

private:
    DocumentController* m_controller;
};

// Every file of the tree under item, in tree order.
void collectFiles(const ProjectItem* item, std::vector<std::wstring>& out) {
    // A project without a root simply adds nothing.
    if (!item)
        return;
    if (!item->isFolder()) {
        out.push_back(item->getPath());
        return;
    }
    // The cast relies on the isFolder check above. Folders are not listed themselves; their
    // children are visited in order, each subtree finished before the next child.
    auto* folder = static_cast<const ProjectFolder*>(item);
    for (size_t i = 0; i < folder->childCount(); ++i)
        collectFiles(folder->childAt(i), out);
}

Project* activeProject(ProjectManager* projects) {
    // Null when there is no manager, no active project, or no project behind its info; callers
    // test only the final pointer.
    ProjectInfo* info = projects ? projects->getActiveProject() : nullptr;
    return info ? info->getProject() : nullptr;
}

} // namespace

// --- Drops ---------------------------------------------------------------------------------

void FileManager::openDropped(const std::vector<std::wstring>& paths, afDock* dock, int position) {
    DocumentController* last = nullptr;
    for (const std::wstring& path : paths) {
        OpenResult result = open(path.c_str(), dock, position);
        if (!result.second) {
            // One bad path does not end the drop: it is reported, the insert position stays where
            // it was, and the next path is tried.
            reportFailure(L"Unable to open file", path, result.first.get());
            continue;
        }
        last = result.second;
        // Keeps the files in drop order: if the first one lands at index 2, the next is inserted
        // at 3. A negative position means no chosen place and stays negative for all the files.
        if (position >= 0)
            position = m_lastSlotIndex + 1;
    }
    // Activated once at the end, so the last file that opened is in front even if later paths
    // failed.
    if (last)
        activateTab(last);
}

int FileManager::onDockFileDrop(void* self, afDock* dock, afDataObject* data, int position, afEvent*, int allowed,
                                int last) {
    // The cast is unchecked, so this callback must be registered only for data objects that hold
    // files.
    auto* files = static_cast<afDataObjectFiles*>(data);
    std::vector<std::wstring> paths = files->getPaths();
    // Emptied at once: the next drop of another kind must not find these paths.
    files->setPaths({});
    // Nothing to open, so the drop action passed in is returned unchanged.
    if (paths.empty())
        return last;
    // Exceptions are logged and stop here, so they do not pass into the dock's drop handling.
    try {
        static_cast<FileManager*>(self)->openDropped(paths, dock, position);
    } catch (const zem::Exception& e) {
        zem::logMessage(zem::LOG_ERROR, CONTROLLER_ID, L"FileManager: drop: %s\n", e.message().c_str());
    } catch (...) {
        zem::logMessage(zem::LOG_ERROR, CONTROLLER_ID, L"FileManager: drop: unknown exception\n");
    }
    // Reports a copy whenever the source allows one, even if some files did not open; the dropped
    // files themselves stay where they are.
    return (allowed & afDropAction::COPY) ? afDropAction::COPY : last;
}

void FileManager::onEditorFileDrop(void* self, Editor*, const std::vector<std::wstring>& paths) {
    // An editor has no tab position to offer, so no dock is given and -1 keeps openDropped from
    // counting positions.
    static_cast<FileManager*>(self)->openDropped(paths, nullptr, -1);
}

int FileManager::getSlotDragData(afDockSlot* slot, afDataObjectComposite* data) {
    DocumentController* controller = documentOf(slot);
    // Only a document with a path can be dragged out as a file; an untitled one still gets the
    // base class's data below.
    if (controller && data && !controller->getFilePath().empty()) {
        auto files = std::make_unique<afDataObjectFiles>();
        files->setPaths({controller->getFilePath()});
        data->addPart(std::move(files), false);
    }
    return afDockSlotController::getSlotDragData(slot, data);
}

// --- Projects ------------------------------------------------------------------------------

void FileManager::getSlotScope(afDockSlot* slot, ScopePath& path) {
    // Puts the slot's own document in the scope, so an action started from a background tab does
    // not fall back to the active one.
    if (DocumentController* controller = documentOf(slot))
        path.push(TAB_DOCUMENT, controller);
}

// Gathers paths from the active project, then the recent files, then the open documents, and drops
// repeats. The first mention wins: a file both in the project and open keeps its place among the
// project's files.
std::vector<std::wstring> FileManager::quickOpenCandidates() const {
    std::vector<std::wstring> paths;
    if (Project* project = activeProject(m_projects))
        collectFiles(project->getRoot(), paths);
    // Walked from the back, so the last entries of the list are offered first; the open documents
    // below are treated the same way.
    for (auto it = m_recent.rbegin(); it != m_recent.rend(); ++it)
        paths.push_back(it->filePath);
    for (auto it = m_open.rbegin(); it != m_open.rend(); ++it) {
        if (!(*it)->getFilePath().empty())
            paths.push_back((*it)->getFilePath());
    }
    std::unordered_set<uint32_t> seen;
    std::vector<std::wstring> unique;
    for (std::wstring& path : paths) {
        // The insert succeeds only for a hash not seen before, so paths count as the same file
        // when their hashes match. Moving the string out is fine because the gathered list is not
        // read again.
        if (seen.insert(zem::fileGetPathHash(path.c_str(), nullptr)).second)
            unique.push_back(std::move(path));
    }
    return unique;
}

// Accepts a null controller, which lets the menu code pass on documentOf's result untested. An
// untitled document is never in a project.
bool FileManager::isInActiveProject(DocumentController* controller) const {
    Project* project = activeProject(m_projects);
    if (!project || !controller || controller->getFilePath().empty())
        return false;
    std::vector<ProjectItem*> items;
    // Only the yes or no matters here; the items found are dropped.
    return project->findByPath(controller->getFilePath().c_str(), items);
}

bool FileManager::showInProject(DocumentController* controller) {
    if (!isInActiveProject(controller))
        return false;
    // The check above succeeds only with a project manager present, so m_projects needs no test of
    // its own. The project is revealed before the path is shown in it.
    m_projects->revealActiveProject();
    return m_projects->showPathInActiveProject(controller->getFilePath());
}

void FileManager::addShowInProject(DocumentController* controller, afMenu* menu) {
    if (!menu || !isInActiveProject(controller))
        return;
    // Added only once it is certain that an entry follows, so the menu does not end in a bare
    // separator.
    menu->addSeparator();
    menu->addItem(std::make_unique<TabDocumentItem>(L"Show in &Project", SHOW_IN_PROJECT, controller));
}

void FileManager::fillSlotMenu(afDockSlot* slot, afMenu* menu) {
    DocumentController* controller = documentOf(slot);
    // A file on disk can be shown in the system's file browser; an untitled one cannot.
    const bool inFolder = controller && !controller->getFilePath().empty();
    const bool inProject = isInActiveProject(controller);
    // Tested before the separator for the same reason. The two entries are independent: a file
    // outside the project gets only "Show in &Folder".
    if (!menu || !(inFolder || inProject))
        return;
    menu->addSeparator();
    if (inFolder)
        menu->addItem(std::make_unique<TabDocumentItem>(L"Show in &Folder", SHOW_IN_FOLDER, controller));
    if (inProject)
        menu->addItem(std::make_unique<TabDocumentItem>(L"Show in &Project", SHOW_IN_PROJECT, controller));
}

// Finds the document through its editor, as the callback does not name it. An editor that belongs
// to no open document leaves the menu as it was.
void FileManager::onEditorMenu(void* self, Editor* editor, afMenu* menu) {
    auto* manager = static_cast<FileManager*>(self);
    for (DocumentController* controller : manager->m_open) {
        if (controller->getEditor() == editor) {
            manager->addShowInProject(controller, menu);
            return;
        }
    }
}

// The document an action is meant for: the one in the event's context if there is one, otherwise
// the active document. The result can be null when no document is active, so callers must allow
// for that.
DocumentController* FileManager::actionDocument(afActionEvent* event) const {
    if (event && event->context) {
        if (const ScopeAtom* atom = event->context->find(TAB_DOCUMENT)) {
            // The cast is checked, so an entry under this key that holds another kind of object is
            // passed over and the active document is used.
            if (auto* controller = dynamic_cast<DocumentController*>(atom->object))
                return controller;
        }
    }
    return m_active;
}

bool FileManager::onShowInProject(afActionEvent* event) {
    showInProject(actionDocument(event));
    // The action counts as handled even when the document is in no project and nothing was shown.
    return true;
}

} // namespace corvel
