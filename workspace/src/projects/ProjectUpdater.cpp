/*
 * Keeps project trees in step with the disk. Each followed project has a ProjectUpdateState;
 * startUpdate scans and watches its real folders, a job lists a folder for the scheduler, and
 * onJobFinished merges the result into the tree. Changes from the watcher come in through onChange
 * and are applied one by one, but wait while a scan runs or the project is suspended; flush then
 * works off what waited. Folders carry their job and their watch as tags. init has to come before
 * startUpdate, which needs the watcher and the scheduler.
 */
#include "corvel/projects/ProjectUpdater.h"

#include "corvel/config/BgScheduler.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectBgJob.h"
#include "corvel/projects/ProjectFolder.h"
#include "corvel/projects/ProjectVirtualFolder.h"
#include "zem/base/Assert.h"
#include "zem/base/Error.h"
#include "zem/base/Exception.h"
#include "zem/files/FileIO.h"
#include "zem/files/FileWatcher.h"
#include "zem/files/Path.h"
#include "zem/log/LogManager.h"
#include "zem/thread/Thread.h"

#include <algorithm>
#include <windows.h>

namespace corvel {

namespace {

// Takes out the first match and tells whether there was one; later equal values stay.
template <class T> bool eraseValue(std::vector<T>& values, const T& value) {
    auto it = std::find(values.begin(), values.end(), value);
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

// Compares addresses and does not look into the job.
std::vector<std::unique_ptr<ProjectBgJob>>::iterator findRunning(ProjectUpdateState& state, const BgJob* job) {
    return std::find_if(state.running.begin(), state.running.end(),
                        [job](const std::unique_ptr<ProjectBgJob>& running) { return running.get() == job; });
}

// The job's owner, out of the running list; null when the job is not in it.
std::unique_ptr<ProjectBgJob> takeRunning(ProjectUpdateState& state, const BgJob* job) {
    auto it = findRunning(state, job);
    if (it == state.running.end())
        return nullptr;
    // The owner is moved out before the erase, which would otherwise destroy the job along with
    // its slot.
    std::unique_ptr<ProjectBgJob> taken = std::move(*it);
    state.running.erase(it);
    return taken;
}

const wchar_t* fileNamePart(const std::wstring& path) {
    return zem::getFileName(path.c_str());
}

// The folder part of a path, without its last separator.
std::wstring folderOf(const std::wstring& path) {
    std::wstring directory(path.c_str(), static_cast<size_t>(fileNamePart(path) - path.c_str()));
    if (directory.size() > 1 && zem::isPathSeparator(directory.back()))
        directory.pop_back();
    return directory;
}

uint32_t logSource() {
    // The source is registered at the first call and the id is kept for the later ones.
    static const uint32_t id = zem::LogManager_Impl::instance().registerSource(L"log");
    return id;
}

} // namespace

ProjectUpdater::ProjectUpdater(ProjectManager* owner) : m_owner(owner) {}

// The states go first, because stopUpdate still needs the scheduler to dispose of jobs and the
// watcher to remove observers. The loop ends since each stopUpdate erases the entry it was called
// for. The callback is taken off before the watcher goes, as it holds a bare pointer to this
// object.
ProjectUpdater::~ProjectUpdater() {
    while (!m_states.empty())
        stopUpdate(m_states.begin()->first);
    if (m_watcher)
        m_watcher->callbacks().remove(&ProjectUpdater::onChange, this);
    m_watcher.reset();
    m_scheduler.reset();
}

void ProjectUpdater::init() {
    zem::checkMainThread();
    m_watcher.reset(new zem::FileWatcher(L"ProjectWatcher"));
    m_scheduler.reset(new BgScheduler(L"ProjectScheduler"));
    m_scheduler->lowerWorkerPriority();
    // With a single worker the folder scans queue up behind each other instead of competing for
    // the disk.
    m_scheduler->setWorkerCount(1);
    m_watcher->callbacks().add(&ProjectUpdater::onChange, this);
    m_watcher->setHoldBack(WATCH_HOLD_BACK_MS);
    ZEM_ASSERT_MSG(m_watcher->hasThread(), L"m_watcher_thread");
    m_watcher->setThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
}

// Null means that the project is not followed. The other methods use this lookup both to find the
// state and to learn whether it still exists.
ProjectUpdateState* ProjectUpdater::stateOf(Project* project) const {
    auto it = m_states.find(project);
    return it == m_states.end() ? nullptr : it->second.get();
}

bool ProjectUpdater::isUpdating(Project* project) const {
    return stateOf(project) != nullptr;
}

void ProjectUpdater::startUpdate(Project* project) {
    zem::checkMainThread();
    if (stateOf(project)) {
        zem::logMessage(zem::LOG_INFO, Project::LOG_SOURCE, L"Project \"%s\": update already started\n",
                        project->getTitle().c_str());
        return;
    }
    ProjectUpdateState* state = new ProjectUpdateState(project);
    // Entered in the map before any folder is scanned: scanFolder looks the state up there and
    // would turn every folder down without it.
    m_states[project].reset(state);
    project->setUpdateState(state);
    std::vector<ProjectFolder*> folders;
    project->collectRealFolders(project->getRoot(), folders);
    for (ProjectFolder* folder : folders)
        scanFolder(folder, true);
}

void ProjectUpdater::stopUpdate(Project* project) {
    zem::checkMainThread();
    ProjectUpdateState* state = stateOf(project);
    if (!state)
        return;
    // Nothing that waited is applied any more: the project is no longer followed.
    for (auto& waiting : state->waitingEvents)
        waiting.second->release();
    state->waitingEvents.clear();
    // With the suspension set, the end of the last job below makes updateFinished note it and
    // return. At zero it would call onUpdateFinished and flush in the middle of the teardown.
    state->suspension = 1;
    while (!state->running.empty())
        finishJob(state->running.front()->getFolder(), true);
    // unwatchFolder takes the folder out of this list even when it has no watch tag, so the loop
    // comes to an end.
    while (!state->watched.empty())
        unwatchFolder(state->watched.front());
    // The project's pointer is cleared before the erase, which destroys the state it points to.
    project->setUpdateState(nullptr);
    m_states.erase(project);
}

// Returns true when a scan of the folder is queued or was already under way, false for a null
// folder or a project that is not followed. With watch set, the folder is also put under watch.
bool ProjectUpdater::scanFolder(ProjectFolder* folder, bool watch) {
    zem::checkMainThread();
    ProjectUpdateState* state = folder ? stateOf(folder->getProject()) : nullptr;
    if (!state)
        return false;
    // The tag means that a scan of this folder has not been finished yet. A second request joins
    // it, so a folder has at most one job at a time.
    if (folder->getTag(JOB_TAG)) {
        if (watch)
            watchFolder(folder);
        return true;
    }
    // Watched before the scan lists anything: a change made between a listing and the
    // watch would be lost, and under Wine a recursive watch reports only on the folders
    // listed after it began. The scan's running job holds the changes back until it merges.
    if (watch)
        watchFolder(folder);
    state->running.push_back(std::make_unique<ProjectBgJob>(this, folder));
    ProjectBgJob* job = state->running.back().get();
    folder->setTag(JOB_TAG, job);
    m_scheduler->attachJob(job);
    m_scheduler->queueJob(job, false);
    // The first job opens the update and later ones belong to it: three folders scanned together
    // give one onUpdateStarted. Under suspension the call is noted for flush to make.
    if (state->running.size() == 1) {
        if (state->suspension > 0)
            state->startedPending = true;
        else
            state->project->onUpdateStarted();
    }
    return true;
}

// Returns true as well when the folder is already watched. A watch that cannot be set leaves its
// error on the folder.
bool ProjectUpdater::watchFolder(ProjectFolder* folder) {
    zem::checkMainThread();
    ProjectUpdateState* state = stateOf(folder->getProject());
    if (!state)
        return false;
    if (folder->getTag(WATCH_TAG))
        return true;
    std::wstring path = folder->getPath();
    // The folder goes along as user data, from which onChange, applyEvent and renewWatch get it
    // back.
    zem::FileWatchObject* watch = m_watcher->addObserver(path.c_str(), true, folder);
    if (!watch) {
        zem::logMessage(zem::LOG_ERROR, Project::LOG_SOURCE, L"Project \"%s\": unable to watch folder: %s\n",
                        state->project->getTitle().c_str(), path.c_str());
        folder->setError(zem::currentError());
        return false;
    }
    m_watcher->changeFlags(watch, zem::FileWatchObject::INFO_ON_ADDED | zem::FileWatchObject::INFO_ON_MODIFIED,
                           zem::FileWatchObject::IGNORE_MODIFIED);
    // The tag blocks a second watch on the folder and lets onChange tell the current watch from
    // one that was replaced.
    folder->setTag(WATCH_TAG, watch);
    state->watched.push_back(folder);
    return true;
}

bool ProjectUpdater::unwatchFolder(ProjectFolder* folder) {
    zem::checkMainThread();
    ProjectUpdateState* state = stateOf(folder->getProject());
    zem::FileWatchObject* watch = static_cast<zem::FileWatchObject*>(folder->getTag(WATCH_TAG));
    // Done before the check for a watch, because stopUpdate counts on the folder leaving this list
    // in either case.
    if (state)
        eraseValue(state->watched, folder);
    if (!watch)
        return false;
    // Events that still wait for this watch are dropped before the observer is removed, since each
    // pair holds a bare pointer to it. The release gives back the reference that onChange took.
    if (state) {
        auto& events = state->waitingEvents;
        for (auto it = events.begin(); it != events.end();) {
            if (it->first != watch) {
                ++it;
                continue;
            }
            it->second->release();
            it = events.erase(it);
        }
        // A later watch could get the same address, and applyEvent would then take the old base
        // path for its own.
        if (state->lastWatch == watch)
            state->lastWatch = nullptr;
    }
    folder->removeTag(WATCH_TAG);
    m_watcher->removeObserver(watch);
    return true;
}

// Suspensions nest: after two calls with on set, the first call without it brings the count from 2
// to 1 and the second to 0, which flushes. One call too many without on changes nothing, as the
// count does not go below zero.
void ProjectUpdater::suspend(Project* project, bool on) {
    zem::checkMainThread();
    ProjectUpdateState* state = stateOf(project);
    if (!state)
        return;
    if (on) {
        ++state->suspension;
        return;
    }
    if (state->suspension > 0 && --state->suspension == 0)
        flush(state);
}

// Ends the folder's scan, whether it was merged or is being given up, and returns whether there
// was one. With unwatch set the watch goes too, even when no scan was found.
bool ProjectUpdater::finishJob(ProjectFolder* folder, bool unwatch) {
    zem::checkMainThread();
    ProjectUpdateState* state = stateOf(folder->getProject());
    ProjectBgJob* job = static_cast<ProjectBgJob*>(folder->getTag(JOB_TAG));
    std::unique_ptr<ProjectBgJob> owned = state && job ? takeRunning(*state, job) : nullptr;
    const bool found = owned != nullptr;
    if (found) {
        folder->removeTag(JOB_TAG);
        // waitingMerges holds bare pointers, so the job has to leave it before it is disposed of;
        // flush would otherwise merge a job that is gone.
        eraseValue(state->waitingMerges, job);
        // Ended here, or by the scheduler once a message still on its way has come back.
        m_scheduler->disposeJob(std::move(owned));
    }
    if (unwatch)
        unwatchFolder(folder);
    // Tied to a job having been found: forgetting an idle folder must not report the end of an
    // update that did not run.
    if (found && state->running.empty())
        updateFinished(state);
    return found;
}

// Called when the last running job has left the list. Events that came during the scans have been
// waiting for this moment, so the flush follows the notification.
void ProjectUpdater::updateFinished(ProjectUpdateState* state) {
    if (state->suspension > 0) {
        state->finishedPending = true;
        return;
    }
    state->project->onUpdateFinished();
    flush(state);
}

// Goes through the child folders first, since a subfolder can have a job of its own from a change
// reported on it. All jobs and watches below are gone before those of the folder itself.
void ProjectUpdater::forgetFolder(ProjectFolder* folder) {
    if (!folder || !stateOf(folder->getProject()))
        return;
    for (size_t i = 0; i < folder->childCount(); ++i) {
        ProjectItem* child = folder->childAt(i);
        if (child->isFolder())
            forgetFolder(static_cast<ProjectFolder*>(child));
    }
    finishJob(folder, true);
}

void ProjectUpdater::processJob(BgWorker* worker, BgJob* job) {
    (void)worker;
    // The scan fills the job's own result; the project tree is not changed until onJobFinished
    // hands that result to mergeSubTree.
    static_cast<ProjectBgJob*>(job)->scan();
}

void ProjectUpdater::onJobFinished(BgScheduler* scheduler, BgJob* job) {
    (void)scheduler;
    ProjectBgJob* scan = static_cast<ProjectBgJob*>(job);
    ProjectUpdateState* state = stateOf(scan->getProject());
    // A job leaves the running list only through finishJob, which gives it up, and the
    // scheduler reports nothing more of a job given up: one not running is not ours to end.
    if (!state || findRunning(*state, scan) == state->running.end())
        return;
    // The job stays in the running list while it waits, so onChange goes on holding back events
    // that must come after this merge.
    if (state->suspension > 0) {
        state->waitingMerges.push_back(scan);
        return;
    }
    mergeSubTree(scan);
}

// Brings the result of a scan into the tree and ends the job. The target is looked up anew by
// path, because the tree may have changed while the scan ran.
void ProjectUpdater::mergeSubTree(ProjectBgJob* job) {
    ProjectFolder* result = job->getResult();
    Project* project = job->getProject();
    if (result) {
        std::vector<ProjectItem*> matches;
        project->findByPath(result->getPathText().c_str(), matches);
        ProjectFolder* target = nullptr;
        for (ProjectItem* item : matches) {
            if (!item->isRealFolder())
                continue;
            // The job's own folder wins over others with the same path. For matches A, B with B
            // the job's folder, A is taken first and then replaced by B; in the order B, A, B
            // stays. If the job's folder is not among them, the first real folder is used.
            if (item == job->getFolder() || !target)
                target = static_cast<ProjectFolder*>(item);
        }
        if (target) {
            DWORD start = GetTickCount();
            project->mergeSubTree(target, result);
            // An error from an earlier scan is cleared when this one went well.
            if (const zem::ErrorObject* error = result->getError())
                target->setError(*error);
            else
                target->clearError();
            zem::logMessage(zem::LOG_DEBUG, logSource(), L"mergeSubTree() time %d ms\n",
                            static_cast<int>(GetTickCount() - start));
        }
    }
    // Reached also without a result or a target: a job left in the running list would hold back
    // events and keep the update from ending. The watch stays.
    finishJob(job->getFolder(), false);
}

// Works off what waited, in the order it would have happened: the start notice, the merges, the
// events, the end notice. Does nothing while a suspension is left.
void ProjectUpdater::flush(ProjectUpdateState* state) {
    if (state->suspension > 0)
        return;
    // Kept in a local because the state may be destroyed by the calls below. The conditions ask
    // stateOf first and read the state after that, so a project stopped on the way ends the work.
    Project* project = state->project;
    if (state->startedPending) {
        state->startedPending = false;
        project->onUpdateStarted();
    }
    // Taken one at a time from the live lists: a merge can finish or drop later entries.
    while (stateOf(project) == state && !state->waitingMerges.empty()) {
        ProjectBgJob* job = state->waitingMerges.front();
        state->waitingMerges.erase(state->waitingMerges.begin());
        mergeSubTree(job);
    }
    while (stateOf(project) == state && !state->waitingEvents.empty() && state->suspension == 0) {
        // Copied and erased before it is applied: applyEvent can lead to unwatchFolder, which
        // erases from this same list and releases what it finds there. The reference onChange took
        // now belongs to the copy and is released once, after use.
        ProjectUpdateState::Event event = state->waitingEvents.front();
        state->waitingEvents.erase(state->waitingEvents.begin());
        applyEvent(state, event.first, event.second);
        event.second->release();
    }
    // Each flag is cleared before its call, so a flush reached from within the notification does
    // not report twice.
    if (stateOf(project) == state && state->finishedPending && state->suspension == 0) {
        state->finishedPending = false;
        project->onUpdateFinished();
    }
}

void ProjectUpdater::onChange(void* self, zem::FileWatchObject* watch, zem::FileChangeEvent* event) {
    // Exceptions stop here and are logged, instead of passing into the watcher that made the call.
    try {
        ProjectUpdater* updater = static_cast<ProjectUpdater*>(self);
        ProjectFolder* folder = static_cast<ProjectFolder*>(watch->getUserData());
        ProjectUpdateState* state = folder ? updater->stateOf(folder->getProject()) : nullptr;
        // Covers an event of a watch that has since been removed or replaced: the folder's tag no
        // longer names it.
        if (!state || folder->getTag(WATCH_TAG) != watch)
            return;
        if (!state->running.empty() || state->suspension > 0) {
            // The event has to outlive this callback, so it gets a reference. flush, stopUpdate or
            // unwatchFolder gives it back, whichever takes the event off the list.
            event->addRef();
            state->waitingEvents.emplace_back(watch, event);
            return;
        }
        updater->applyEvent(state, watch, event);
    } catch (const zem::Exception& e) {
        zem::logMessage(zem::LOG_ERROR, Project::LOG_SOURCE, L"ProjectUpdater: %s\n", e.message().c_str());
    } catch (...) {
        zem::logMessage(zem::LOG_ERROR, Project::LOG_SOURCE, L"ProjectUpdater: unknown exception\n");
    }
}

void ProjectUpdater::applyEvent(ProjectUpdateState* state, zem::FileWatchObject* watch, zem::FileChangeEvent* event) {
    // Too much changed at once for the system to tell what: the folder is scanned again, and
    // the merge keeps every item that is still there.
    if (event->getKind() == zem::FileChangeEvent::LOST) {
        auto* folder = static_cast<ProjectFolder*>(watch->getUserData());
        // The folder already has its watch, so only the scan is asked for.
        if (folder && folder->getTag(WATCH_TAG) == watch)
            scanFolder(folder, false);
        return;
    }
    // A change of the watched folder itself names no entry in it.
    if (event->getPath().empty())
        return;
    if (watch != state->lastWatch) {
        state->basePath = watch->getPath();
        if (!state->basePath.empty() && !zem::isPathSeparator(state->basePath.back()))
            state->basePath += L'\\';
        state->lastWatch = watch;
    }
    std::wstring fullPath = state->basePath + event->getPath();
    int kind = event->getKind();
    if (kind == zem::FileChangeEvent::RENAMED) {
        std::wstring target = state->basePath + event->getSecondPath();
        if (!zem::filePathsEqual(folderOf(fullPath).c_str(), folderOf(target).c_str())) {
            // Moved to another folder of the watch: the entry leaves the one and enters the
            // other, where a rename in place would have left it in the folder it left.
            applyChange(state, zem::FileChangeEvent::REMOVED, fullPath, nullptr, std::wstring());
            applyChange(state, zem::FileChangeEvent::ADDED, target, nullptr, std::wstring());
        } else {
            applyChange(state, kind, fullPath, nullptr, fileNamePart(target));
        }
        // Comes last because renewWatch removes the very watch that this event belongs to.
        if (zem::fileIsDirectory(target.c_str()))
            renewWatch(watch);
        return;
    }
    // The file information that came with the event saves applyChange a query to the disk. The
    // moved entry above has none and is looked up.
    applyChange(state, kind, fullPath, event->getFileInfo(), std::wstring());
}

// Under Wine a recursive watch goes on naming what lies in a renamed folder by the folder's
// old name, so those changes found no folder in the tree: a new watch names them anew, and a
// scan brings in what changed while there was none. Whoever renamed it, the program too.
void ProjectUpdater::renewWatch(zem::FileWatchObject* watch) {
    auto* folder = static_cast<ProjectFolder*>(watch->getUserData());
    if (!folder || folder->getTag(WATCH_TAG) != watch)
        return;
    // This also removes the tag; with it still set, watchFolder would return at once and keep the
    // old watch.
    unwatchFolder(folder);
    scanFolder(folder, true);
}

// Applies one change to every real folder in the tree that stands for the entry's directory. known
// may be null, and newName matters for a rename alone.
void ProjectUpdater::applyChange(ProjectUpdateState* state, int kind,
                                 const std::wstring& fullPath, const zem::FileInfo* known,
                                 const std::wstring& newName) {
    Project* project = state->project;
    // The folders that hold the entry: found by the entry's directory, the child by name.
    std::wstring directory = folderOf(fullPath);
    std::vector<ProjectItem*> matches;
    project->findByPath(directory.c_str(), matches);
    std::wstring entryName = fileNamePart(fullPath);
    for (ProjectItem* match : matches) {
        // Asked again for each match, since changing the project can end its update; the remaining
        // matches are then left alone.
        if (!match->isRealFolder() || stateOf(project) != state)
            continue;
        ProjectFolder* folder = static_cast<ProjectFolder*>(match);
        ProjectItem* child = folder->findChildByName(entryName.c_str(), true);
        switch (kind) {
        case zem::FileChangeEvent::ADDED: {
            zem::FileInfo info;
            const zem::FileInfo* entry = known;
            if (!entry) {
                // An entry that is gone again by now, or cannot be read, is not added.
                if (!zem::fileGetAttributes(fullPath.c_str(), &info))
                    break;
                entry = &info;
            }
            // A scan may have brought the entry in before its event is applied, so a child that
            // exists is not added twice. Hidden entries stay out of the tree.
            if (child || (entry->flags & zem::FileInfo::HIDDEN))
                break;
            std::unique_ptr<ProjectItem> item =
                project->createItem(entry->isDirectory() ? ProjectItem::KIND_FOLDER : ProjectItem::KIND_FILE, nullptr);
            // A new folder is given its full path, a file just its name, as it lies in the folder
            // it is attached to.
            if (item->isFolder()) {
                item->setPath(fullPath);
            } else {
                item->setName(entryName);
                if (!(entry->flags & zem::FileInfo::WRITABLE))
                    item->setFlags(ProjectItem::FLAG_READ_ONLY);
            }
            project->attachItem(std::move(item), folder);
            break;
        }
        case zem::FileChangeEvent::REMOVED:
            if (child)
                project->removeItem(child);
            break;
        case zem::FileChangeEvent::RENAMED:
            if (child)
                project->renameItem(child, newName.c_str());
            break;
        case zem::FileChangeEvent::MODIFIED:
            // A changed subfolder is scanned without a watch of its own, as the watch that
            // reported it already covers it.
            if (child && child->isFolder())
                scanFolder(static_cast<ProjectFolder*>(child), false);
            break;
        }
    }
}

} // namespace corvel
