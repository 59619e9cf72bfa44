/*
 * Copies, moves and removes files and directory trees in two phases. transfer() and remove() first
 * have walk() turn the given paths into a FileList, and only then does an execute function work
 * through it, so a failed listing leaves the disk as it was. In a copy or move list each source
 * entry is directly followed by its destination entry, and the runs rely on these pairs. One
 * progress handler is passed down through the levels; it carries the operation code, the paths for
 * questions, the counters and the last answer, by which finishItem() tells a skipped item from a
 * failed run.
 */
#include "zem/files/FileUtils.h"

#include "FileError.h"
#include "FileSteps.h"
#include "zem/base/Assert.h"
#include "zem/files/FileIO.h"
#include "zem/files/FileProgressHandler.h"
#include "zem/files/Path.h"
#include "zem/files/StaticFileList.h"

#include <algorithm>
#include <cwchar>

namespace zem {

using namespace filesteps;
using Handler = FileProgressHandler;

namespace {

// Both "a" and "a\" give "a\b" for the name "b". An empty directory gives the bare name, since a
// separator in front would make it a path from the root.
std::wstring joinPath(const wchar_t* directory, const wchar_t* name) {
    std::wstring path = directory;
    if (!path.empty() && !isPathSeparator(path.back()))
        path += L'\\';
    path += name;
    return path;
}

// The last component of a path; a device prefix ("mem:a.txt") is no part of it.
const wchar_t* nameOf(const wchar_t* path) {
    // "C:\x\y.txt" gives "y.txt", and "mem:a.txt", which has no separator, gives "a.txt". The
    // result points into path and lives no longer than it.
    const wchar_t* name = getFileName(path);
    if (const wchar_t* colon = std::wcsrchr(name, L':'))
        return colon + 1;
    return name;
}

// Closes a file the device table opened, on every way out.
struct FileCloser {
    File* file;
    ~FileCloser() {
        if (file)
            fileClose(file);
    }
    // Clearing the pointer keeps the destructor from closing the file a second time. The result of
    // fileClose() is not passed on.
    void close() {
        if (file)
            fileClose(file);
        file = nullptr;
    }
};

struct DirectoryCloser {
    Directory* directory;
    ~DirectoryCloser() {
        if (directory)
            fileCloseDirectory(directory);
    }
};

// A walk with no handler of the caller's still needs one to count and to answer "cancel".
struct HandlerOrDefault {
    // handler refers either to the caller's object or to own inside this struct, so the struct has
    // to live as long as handler is used. Functions that pass &handler on give the deeper calls a
    // non-null handler, even if they got null themselves.
    Handler own;
    Handler& handler;
    explicit HandlerOrDefault(Handler* given) : handler(given ? *given : own) {}
};

bool isDirectoryEntry(const FileListEntry* entry) {
    return (entry->flags & (FileListEntry::DIRECTORY_BEFORE | FileListEntry::DIRECTORY_AFTER)) != 0;
}

// The entry has no FileInfo, because the place it names need not exist yet. It has to be added
// straight after its source, as the runs take the next entry for the target.
FileListEntry* addDestination(FileList& list, const std::wstring& path, uint32_t flags) {
    FileListEntry* entry = list.add(path.c_str(), nullptr);
    entry->flags |= FileListEntry::DESTINATION | flags;
    return entry;
}

void addDirectory(FileList& list, const wchar_t* path, const FileInfo& info, const wchar_t* destination,
                  uint32_t placement) {
    FileListEntry* entry = list.add(path, &info);
    entry->flags |= placement | FileListEntry::SECTION_START;
    if (destination)
        addDestination(list, destination, placement | FileListEntry::SECTION_START);
}

// The two walk functions call each other, one round for each level of directories.
bool walkContent(Handler& handler, const std::wstring& path, FileList& list, const wchar_t* destination,
                 uint32_t flags);

// A directory with its content, placed before and/or after it as the flags say.
bool walkDirectory(Handler& handler, const std::wstring& path, const FileInfo& info, FileList& list,
                   const wchar_t* destination, uint32_t flags) {
    // With both placement flags a directory sub holding a.txt is listed as sub, sub\a.txt, sub.
    // The first entry is where a run creates or renames it, the last is where it can be removed,
    // after its content. With a destination, each of the three is followed by its target.
    if (flags & FileUtils::WALK_DIRECTORY_BEFORE)
        addDirectory(list, path.c_str(), info, destination, FileListEntry::DIRECTORY_BEFORE);
    if (!walkContent(handler, path, list, destination, flags))
        return false;
    if (flags & FileUtils::WALK_DIRECTORY_AFTER)
        addDirectory(list, path.c_str(), info, destination, FileListEntry::DIRECTORY_AFTER);
    return true;
}

// Files are listed as they come, and a subdirectory is entered as soon as it is met. After a false
// the entries added so far stay in the list.
bool walkContent(Handler& handler, const std::wstring& path, FileList& list, const wchar_t* destination,
                 uint32_t flags) {
    DirectoryCloser listing{openDirectory(handler, path.c_str())};
    if (!listing.directory)
        return false;
    bool firstFile = true;
    while (const FileInfo* info = listing.directory->next()) {
        handler.tick();
        if (!checkCancel(handler))
            return false;
        // Only the last component joins the path: a listed name never reaches outside it.
        const wchar_t* name = nameOf(info->name);
        // Entering "." would list the same directory without end, and ".." would climb to the
        // parent. An empty name would stand for the directory itself.
        if (!*name || std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0)
            continue;
        std::wstring child = joinPath(path.c_str(), name);
        std::wstring childDestination = destination ? joinPath(destination, name) : std::wstring();
        // Deeper levels test this pointer, so it has to be null when there is no destination; an
        // empty string would count as one.
        const wchar_t* target = destination ? childDestination.c_str() : nullptr;
        if (info->isDirectory()) {
            if (!(flags & FileUtils::WALK_RECURSE))
                continue;
            FileInfo copy = *info;
            if (!walkDirectory(handler, child, copy, list, target, flags))
                return handler.getLastAnswer() == Handler::UI_Skip;
            // The subdirectory's entries now stand between the files of this directory, so its
            // next file opens a new section. For a.txt, b.txt, sub\c.txt and d.txt in this order,
            // SECTION_START goes to a.txt, c.txt and d.txt but not to b.txt.
            firstFile = true;
            continue;
        }
        FileListEntry* entry = list.add(child.c_str(), info);
        uint32_t section = firstFile ? static_cast<uint32_t>(FileListEntry::SECTION_START) : 0u;
        entry->flags |= section;
        if (destination)
            addDestination(list, childDestination, section);
        firstFile = false;
    }
    return true;
}

std::wstring pathOf(const FileListEntry* entry) {
    return std::wstring(entry->path, entry->pathLength);
}

// The pair after the closing entry of the directory that source opens.
FileListEntry* pastDirectory(FileList& list, FileListEntry* source, uint32_t* pairs) {
    // Goes on pair by pair to the closing entry with the same path; nested directories have other
    // paths and are passed over. pairs includes both ends: for a directory with two files it is 1
    // for the opening, 2 and 3 for the files and 4 for the closing. A null result ends the
    // caller's run, as nothing is left to do.
    std::wstring path = pathOf(source);
    FileListEntry* entry = list.next(list.next(source));
    *pairs = 1;
    while (entry) {
        FileListEntry* following = list.next(list.next(entry));
        ++*pairs;
        if ((entry->flags & FileListEntry::DIRECTORY_AFTER) && pathOf(entry) == path)
            return following;
        entry = following;
    }
    return nullptr;
}

// items counts units of work, not list entries: a copy list of six entries holds three pairs and
// passes 3. Fewer than two items switch confirm-singly on, which also keeps confirmDelete() from
// carrying an answer over.
void startExecution(Handler& handler, FileList& list, uint32_t items) {
    handler.setTotals(items, list.getStatistics().bytes);
    handler.setConfirmSingly(items < 2);
    handler.setSkipAllowed(true);
    handler.notify(Handler::EVENT_EXECUTION_STARTED, nullptr);
    handler.startClock();
}

// After each item: count it, report, and tell whether the run goes on.
bool finishItem(Handler& handler, bool ok) {
    // A failed or skipped item counts as done too, so that the count can reach the total. The last
    // answer is looked at only when ok is false; after a success it may belong to an earlier
    // question.
    handler.itemDone();
    handler.tick();
    if (!ok && handler.getLastAnswer() != Handler::UI_Skip)
        return false;
    return checkCancel(handler);
}

// A directory that exists already passes createDirectory() as well, so it is also notified as
// created and takes on the attributes of the source.
bool createDestinationDirectory(Handler& handler, const wchar_t* path, const FileListEntry* source) {
    handler.setPath(path);
    if (!FileUtils::createDirectory(path, &handler))
        return false;
    handler.notify(Handler::EVENT_DIRECTORY_CREATED, path);
    if (source->flags & FileListEntry::HAS_ATTRIBUTES) {
        if (!setAttributes(handler, path, FileAttributeChange::fromFlags(source->infoFlags)))
            return false;
        handler.notify(Handler::EVENT_ATTRIBUTES_CHANGED, path);
    }
    return true;
}

bool executeCopy(Handler& handler, FileList& list) {
    ZEM_ASSERT_MSG(list.getOperation() == FileList::OperationCopyPath,
                   L"flist->getOperation() == FileList::OperationCopyPath");
    startExecution(handler, list, static_cast<uint32_t>(list.count() / 2));
    // Each step passes over a whole pair; the assertion below catches a list in which the pairs
    // have slipped.
    for (FileListEntry* source = list.first(); source; source = list.next(list.next(source))) {
        FileListEntry* target = list.next(source);
        ZEM_ASSERT(target && (target->flags & FileListEntry::DESTINATION));
        bool groupStart = (source->flags & FileListEntry::GROUP_START) != 0;
        bool directory = isDirectoryEntry(source);
        handler.setSourcePath(source->path);
        handler.setDestinationPath(target->path);
        // Testing the start of a group is enough: the entries below it have the same relative
        // names under both roots, so they differ if the roots do.
        if (groupStart && filePathsEqual(source->path, target->path))
            return failFatal(handler, directory ? ERR_COPY_DIR_TO_ITSELF : ERR_COPY_FILE_TO_ITSELF, source->path);
        bool ok;
        if (directory) {
            // Asked at the start of a group only. Existing subdirectories further down are merged
            // into without a question, while each existing file gets its own question in
            // createFile().
            if (groupStart && fileIsDirectory(target->path)) {
                handler.setOperation(Handler::OP_COPY_FILE);
                if (!confirm(handler, Handler::Q_REPLACE_DIRECTORY_CONTENT, target->path, source->path))
                    return false;
            }
            ok = createDestinationDirectory(handler, target->path, source);
        } else {
            FileAttributeChange change = FileAttributeChange::fromFlags(source->infoFlags);
            bool withAttributes = (source->flags & FileListEntry::HAS_ATTRIBUTES) != 0;
            // infoFlags means something only with HAS_ATTRIBUTES; without it null is passed and
            // copyFile() leaves the attributes alone.
            ok = FileUtils::copyFile(&handler, source->path, target->path, false, withAttributes ? &change : nullptr);
        }
        if (!finishItem(handler, ok))
            return false;
    }
    return true;
}

// Moves a directory with a single rename where it can. If the target exists or the group cannot be
// renamed, the work is done in pieces: the opening entry creates or accepts the target directory,
// the files follow one by one, and the closing entry removes the source directory.
bool executeMove(Handler& handler, FileList& list) {
    ZEM_ASSERT_MSG(list.getOperation() == FileList::OperationMovePath,
                   L"flist->getOperation() == FileList::OperationMovePath");
    startExecution(handler, list, static_cast<uint32_t>(list.count() / 2));
    // Decided anew at the start of each group and kept for its entries, which share the same
    // source and destination roots.
    bool renames = true;
    FileListEntry* source = list.first();
    while (source) {
        FileListEntry* target = list.next(source);
        ZEM_ASSERT(target && (target->flags & FileListEntry::DESTINATION));
        FileListEntry* following = list.next(target);
        bool directory = isDirectoryEntry(source);
        handler.setSourcePath(source->path);
        handler.setDestinationPath(target->path);
        if (source->flags & FileListEntry::GROUP_START) {
            if (filePathsEqual(source->path, target->path))
                return failFatal(handler, directory ? ERR_MOVE_DIR_TO_ITSELF : ERR_MOVE_FILE_TO_ITSELF, source->path);
            renames = fileCanMove(source->path, target->path);
        }
        FileInfo existing;
        bool exists = fileGetAttributes(target->path, &existing);
        bool ok = true;
        if (source->flags & FileListEntry::DIRECTORY_BEFORE) {
            if (exists && !existing.isDirectory())
                return failFatal(handler, ERR_MOVE_DIR_TO_FILE, target->path);
            if (!exists && renames) {
                handler.setOperation(Handler::OP_MOVE);
                ok = FileUtils::moveReplacing(&handler, source->path, target->path);
                if (ok || handler.getLastAnswer() == Handler::UI_Skip) {
                    // A renamed directory took its content along, and a skipped one has to keep
                    // it, so in both cases the run jumps behind the closing entry. Of the four
                    // pairs of a directory with two files, three are counted here and the fourth
                    // by finishItem().
                    uint32_t pairs = 0;
                    following = pastDirectory(list, source, &pairs);
                    for (uint32_t i = 1; i < pairs; ++i)
                        handler.itemDone();
                }
            } else if (exists) {
                handler.setOperation(Handler::OP_MOVE);
                // confirm() would not do here, because skip has to be told apart from no. Skip
                // passes over the directory with its content, yes merges into the existing one
                // entry by entry, and other answers end the move.
                fileFail(Handler::Q_REPLACE_DIRECTORY_CONTENT, target->path, source->path);
                uint32_t answer = handler.ask(false);
                if (answer == Handler::UI_Skip) {
                    uint32_t pairs = 0;
                    following = pastDirectory(list, source, &pairs);
                    for (uint32_t i = 1; i < pairs; ++i)
                        handler.itemDone();
                } else if (answer != Handler::UI_Yes) {
                    return false;
                }
            } else {
                ok = createDestinationDirectory(handler, target->path, source);
            }
        } else if (source->flags & FileListEntry::DIRECTORY_AFTER) {
            // The content was handled by the entries before this one. If a skipped file is still
            // inside, the directory is not empty and cannot be removed, and the handler is asked
            // about that failure.
            ok = removeDirectory(handler, source->path);
            if (ok)
                handler.notify(Handler::EVENT_DIRECTORY_REMOVED, source->path);
        } else if (exists && existing.isDirectory()) {
            return failFatal(handler, ERR_MOVE_FILE_TO_DIR, target->path);
        } else if (exists || !renames) {
            // An existing target, or a group that cannot be renamed, is handled by copying and
            // then deleting the source. createFile(), called by copyFile(), asks before it
            // replaces a file.
            FileAttributeChange change = FileAttributeChange::fromFlags(source->infoFlags);
            bool withAttributes = (source->flags & FileListEntry::HAS_ATTRIBUTES) != 0;
            ok = FileUtils::copyFile(&handler, source->path, target->path, true, withAttributes ? &change : nullptr);
        } else {
            handler.setOperation(Handler::OP_MOVE);
            ok = FileUtils::moveReplacing(&handler, source->path, target->path);
        }
        if (!finishItem(handler, ok))
            return false;
        source = following;
    }
    return true;
}

// Asks a delete question; with confirm-singly off an answer for all files also covers the
// directories, and the other way round.
bool confirmDelete(Handler& handler, uint32_t code, uint32_t otherCode, const wchar_t* path) {
    uint32_t answer;
    // The answer is carried over only when this question has none of its own, so a separate answer
    // for directories is not overwritten by the one for files.
    if (!handler.isConfirmSingly() && !handler.findAnswer(code, &answer) && handler.findAnswer(otherCode, &answer))
        handler.setAnswer(code, answer);
    return confirm(handler, code, path, nullptr);
}

bool removeEntry(Handler& handler, FileListEntry* entry) {
    handler.setPath(entry->path);
    if (isDirectoryEntry(entry)) {
        handler.setOperation(Handler::OP_DELETE_DIRECTORY);
        if (!confirmDelete(handler, Handler::Q_DELETE_DIRECTORY, Handler::Q_DELETE_FILE, entry->path))
            return false;
        if (!removeDirectory(handler, entry->path))
            return false;
        handler.notify(Handler::EVENT_DIRECTORY_REMOVED, entry->path);
        return true;
    }
    if (entry->flags & FileListEntry::SECTION_START)
        handler.notify(Handler::EVENT_DIRECTORY_FIRST_FILE, entry->path);
    handler.setOperation(Handler::OP_DELETE_FILE);
    if (!confirmDelete(handler, Handler::Q_DELETE_FILE, Handler::Q_DELETE_DIRECTORY, entry->path))
        return false;
    // Without HAS_ATTRIBUTES the flags say nothing, and the missing WRITABLE bit would make the
    // file look read-only.
    bool readOnly = (entry->flags & FileListEntry::HAS_ATTRIBUTES) && !(entry->infoFlags & FileInfo::WRITABLE);
    if (readOnly) {
        if (!confirm(handler, Handler::Q_DELETE_READ_ONLY_FILE, entry->path, nullptr))
            return false;
        // Windows refuses to delete a read-only file, so the protection has to go first.
        if (!makeWritable(handler, entry->path))
            return false;
    }
    if (!deleteFile(handler, entry->path))
        return false;
    handler.notify(Handler::EVENT_FILE_DELETED, entry->path);
    return true;
}

// Here each entry is one item, as a remove list has no destination entries. The run depends on the
// order of the list: a directory has to come after its content, since only an empty one can be
// removed.
bool executeRemove(Handler& handler, FileList& list) {
    ZEM_ASSERT_MSG(list.getOperation() == FileList::OperationRemovePath,
                   L"flist->getOperation() == FileList::OperationRemovePath");
    startExecution(handler, list, static_cast<uint32_t>(list.count()));
    for (FileListEntry* entry = list.first(); entry; entry = list.next(entry)) {
        if (!finishItem(handler, removeEntry(handler, entry)))
            return false;
    }
    return true;
}

// The target of source inside the destination directory.
std::wstring targetOf(const wchar_t* source, const wchar_t* destination) {
    // The source "a\b.txt" and the destination "d" give "d\b.txt".
    return joinPath(destination, nameOf(source));
}

// Adds one source of a copy or move to the list; false ends the building.
bool buildTransfer(Handler& handler, const wchar_t* source, const wchar_t* destination, FileList& list, bool move) {
    FileInfo info;
    if (!getAttributes(handler, source, &info))
        return false;
    std::wstring target = targetOf(source, destination);
    // Found before the tree is walked, so no time goes into listing a transfer that cannot run.
    if (filePathsEqual(source, target.c_str())) {
        uint32_t code = move ? (info.isDirectory() ? ERR_MOVE_DIR_TO_ITSELF : ERR_MOVE_FILE_TO_ITSELF)
                             : (info.isDirectory() ? ERR_COPY_DIR_TO_ITSELF : ERR_COPY_FILE_TO_ITSELF);
        return failFatal(handler, code, source);
    }
    handler.notify(Handler::EVENT_LIST_STARTED, source);
    // walk() takes the destination in two ways: for a directory it is the target itself, for a
    // file it is the directory that the name gets joined to. With the source "a\b" and the
    // destination "d", a directory passes "d\b" and a file passes "d"; both end up at "d\b".
    return FileUtils::walk(source, list, info.isDirectory() ? target.c_str() : destination,
                           move ? FileUtils::WALK_MOVE : FileUtils::WALK_COPY, &handler);
}

// The sources are all listed before the first one is touched. This gives the totals at the start
// of the run, and a source that cannot be read stops the operation while the disk is still
// unchanged.
bool transfer(const std::vector<const wchar_t*>& sources, const wchar_t* destination, Handler* given, bool move) {
    HandlerOrDefault choice(given);
    Handler& handler = choice.handler;
    handler.reset(false);
    handler.startClock();
    StaticFileList list(move ? FileList::OperationMovePath : FileList::OperationCopyPath);
    for (const wchar_t* source : sources) {
        if (!buildTransfer(handler, source, destination, list, move))
            return false;
    }
    return move ? executeMove(handler, list) : executeCopy(handler, list);
}

bool remove(const std::vector<const wchar_t*>& paths, Handler* given) {
    HandlerOrDefault choice(given);
    Handler& handler = choice.handler;
    // A handler without a caller behind it answers with cancel, which would end the removal at its
    // first confirmation. transfer() sets no such answers, so a copy or move without a handler
    // does not replace existing files.
    if (!given) {
        // Nobody to ask: removing is what the caller asked for.
        handler.setAnswer(Handler::Q_DELETE_FILE, Handler::UI_Yes);
        handler.setAnswer(Handler::Q_DELETE_READ_ONLY_FILE, Handler::UI_Yes);
        handler.setAnswer(Handler::Q_DELETE_DIRECTORY, Handler::UI_Yes);
    }
    handler.reset(false);
    handler.startClock();
    StaticFileList list(FileList::OperationRemovePath);
    for (const wchar_t* path : paths) {
        handler.notify(Handler::EVENT_LIST_STARTED, path);
        if (!FileUtils::walk(path, list, nullptr, FileUtils::WALK_REMOVE, &handler))
            return false;
    }
    return executeRemove(handler, list);
}

// The pointers belong to the strings in paths, which must stay alive and unchanged while the
// result is in use.
std::vector<const wchar_t*> pointersOf(const std::vector<std::wstring>& paths) {
    std::vector<const wchar_t*> pointers;
    for (const std::wstring& path : paths)
        pointers.push_back(path.c_str());
    return pointers;
}

} // namespace

// Entries are only added, so several calls can fill one list, as transfer() and remove() do. A
// path whose attributes cannot be read adds nothing and starts no group.
bool FileUtils::walk(const wchar_t* path, FileList& list, const wchar_t* destination, uint32_t flags,
                     FileProgressHandler* given) {
    HandlerOrDefault choice(given);
    Handler& handler = choice.handler;
    if (destination)
        flags |= WALK_DESTINATION;
    // This has to be set before getAttributes(), which may already ask a question.
    handler.setSkipAllowed(!(flags & WALK_NO_SKIP));
    FileInfo info;
    if (!getAttributes(handler, path, &info))
        return false;
    list.startGroup();
    if (info.isDirectory())
        return walkDirectory(handler, path, info, list, destination, flags);
    // A single file is a section of its own. Its destination names the directory it goes into,
    // unlike that of a directory, which is the target path itself.
    FileListEntry* entry = list.add(path, &info);
    entry->flags |= FileListEntry::SECTION_START;
    if (destination)
        addDestination(list, joinPath(destination, nameOf(path)), FileListEntry::SECTION_START);
    return true;
}

bool FileUtils::copyPath(const wchar_t* source, const wchar_t* destination, FileProgressHandler* handler) {
    ZEM_ASSERT_MSG(source && destination, L"source_path && destination_path");
    return transfer({source}, destination, handler, false);
}

bool FileUtils::copyList(const std::vector<std::wstring>& sources, const wchar_t* destination,
                         FileProgressHandler* handler) {
    ZEM_ASSERT_MSG(destination, L"destination_path");
    return transfer(pointersOf(sources), destination, handler, false);
}

bool FileUtils::movePath(const wchar_t* source, const wchar_t* destination, FileProgressHandler* handler) {
    ZEM_ASSERT_MSG(source && destination, L"source_path && destination_path");
    return transfer({source}, destination, handler, true);
}

bool FileUtils::moveList(const std::vector<std::wstring>& sources, const wchar_t* destination,
                         FileProgressHandler* handler) {
    ZEM_ASSERT_MSG(destination, L"destination_path");
    return transfer(pointersOf(sources), destination, handler, true);
}

bool FileUtils::removePath(const wchar_t* path, FileProgressHandler* handler) {
    ZEM_ASSERT_MSG(path, L"path");
    return remove({path}, handler);
}

bool FileUtils::removeList(const std::vector<std::wstring>& paths, FileProgressHandler* handler) {
    return remove(pointersOf(paths), handler);
}

namespace {

// Through a passing name: a file system that folds case may take the new name for the
// entry's own and keep the old spelling (under Wine a plain move changes nothing).
bool renameLetterCase(Handler& handler, const wchar_t* path, const wchar_t* destination) {
    // To get from "Readme" to "README", the entry goes to the passing name and from there to
    // "README", so neither move has names that differ only in letter case. Each round makes a new
    // passing name and starts again from the old one.
    for (;;) {
        handler.setOperation(Handler::OP_MOVE);
        WorkString passing;
        fileMakeUniqueName(path, passing);
        if (fileMove(path, passing.c_str())) {
            if (fileMove(passing.c_str(), destination))
                return true;
            // Back under its old name; the question names the failure, not the way back.
            ErrorRecord failure = currentError();
            fileMove(passing.c_str(), path);
            currentError() = failure;
            SetLastError(failure.code);
        }
        // Reached when either of the two moves failed; a retry runs both again.
        if (handler.ask(false) != Handler::UI_Retry)
            return false;
    }
}

} // namespace

bool FileUtils::rename(const wchar_t* path, const wchar_t* newName, FileProgressHandler* given) {
    ZEM_ASSERT_MSG(path, L"path");
    HandlerOrDefault choice(given);
    Handler& handler = choice.handler;
    handler.setOperation(Handler::OP_MOVE);
    handler.setSourcePath(path);
    // The new name stays inside the folder: no separators, no "." or "..".
    std::wstring name = newName ? newName : L"";
    if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"\\/") != std::wstring::npos)
        return failFatal(handler, ERROR_INVALID_NAME, name.c_str());
    // Without its last separator "a\b\" has "b" as the last component, and that is what the new
    // name replaces. With the separator the last component would be empty, and the new name would
    // land inside the directory.
    WorkString destination(path);
    removeTrailingSeparator(destination);
    replaceFileName(destination, name.c_str());
    handler.setDestinationPath(destination.c_str());
    WorkString source(path);
    removeTrailingSeparator(source);
    if (filePathsEqual(source.c_str(), destination.c_str())) {
        // The exact spelling tells the two cases apart: "a.txt" to "a.txt" is a move onto itself
        // and fails, while "A.txt" to "a.txt" goes on to renameLetterCase().
        if (name == getFileName(source.c_str()))
            return failFatal(handler, fileIsDirectory(path) ? ERR_MOVE_DIR_TO_ITSELF : ERR_MOVE_FILE_TO_ITSELF, path);
        // Only the letter case changes. The entry is its own target, never offered for
        // replacing, which would delete it.
        return renameLetterCase(handler, source.c_str(), destination.c_str());
    }
    // There is no falling back to copy and delete as in executeMove(): if the entry cannot be
    // moved, the rename fails as fatal.
    if (!fileCanMove(path, destination.c_str())) {
        handler.ask(true);
        return false;
    }
    return moveReplacing(&handler, path, destination.c_str());
}

// Opens in two stages. FILE_MODE_WRITE_NEW fails on an existing file, so the old content is still
// there while the question is asked; only after a yes is the file opened with FILE_MODE_WRITE. The
// caller has to close the file it gets, and null means that opening failed or was declined.
File* FileUtils::createFile(const wchar_t* path, FileProgressHandler* given) {
    HandlerOrDefault choice(given);
    Handler& handler = choice.handler;
    const std::wstring& source = handler.getSourcePath();
    handler.setOperation(Handler::OP_OPEN_WRITE);
    for (;;) {
        File* file = fileOpen(path, FILE_MODE_WRITE_NEW);
        if (file)
            return file;
        // Only an existing file leads on to the second stage. Other errors stay in this loop and
        // are tried again as long as the answer is retry.
        uint32_t code = lastErrorCode();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
            break;
        if (handler.ask(false) != Handler::UI_Retry)
            return nullptr;
    }
    // With no handler given there is nobody to agree, so the existing file stays as it is.
    // copyFile() passes its handler on even when it got none, and so goes on to the question.
    if (!given)
        return nullptr;
    // With a source path set in the handler the question is about replacing one file by another
    // and names both; otherwise it is only about the file that exists.
    bool haveSource = !source.empty();
    if (!confirm(handler, haveSource ? Handler::Q_REPLACE_FILE : Handler::Q_FILE_EXISTS, path,
                 haveSource ? source.c_str() : nullptr))
        return nullptr;
    bool askedReadOnly = false;
    for (;;) {
        File* file = fileOpen(path, FILE_MODE_WRITE);
        if (file)
            return file;
        FileInfo info;
        // askedReadOnly lets this branch run once. If access is still denied after the file was
        // made writable, the cause lies elsewhere, and the plain failure question below takes over
        // instead of the same question again.
        bool readOnly = lastErrorCode() == ERROR_ACCESS_DENIED && !askedReadOnly && fileGetAttributes(path, &info) &&
                        !(info.flags & FileInfo::WRITABLE);
        if (readOnly) {
            askedReadOnly = true;
            if (!confirm(handler, haveSource ? Handler::Q_REPLACE_READ_ONLY_FILE : Handler::Q_READ_ONLY_EXISTS, path,
                         haveSource ? source.c_str() : nullptr))
                return nullptr;
            if (!makeWritable(handler, path))
                return nullptr;
            handler.setOperation(Handler::OP_OPEN_WRITE);
            continue;
        }
        handler.setOperation(Handler::OP_OPEN_WRITE);
        if (handler.ask(false) != Handler::UI_Retry)
            return nullptr;
    }
}

// An existing directory counts as success, which lets a copy merge into it. An existing file of
// that name does not, so the handler is asked.
bool FileUtils::createDirectory(const wchar_t* path, FileProgressHandler* given) {
    HandlerOrDefault choice(given);
    return retrying(choice.handler, Handler::OP_CREATE_DIRECTORY,
                    [&] { return fileCreateDirectory(path) || fileIsDirectory(path); });
}

// Copies piece by piece and, for a move, deletes the source as the last step. The source keeps its
// content until the copy is complete and its attributes are set, so a failure before that loses
// nothing of it.
bool FileUtils::copyFile(FileProgressHandler* given, const wchar_t* source, const wchar_t* destination, bool move,
                         const FileAttributeChange* attributes) {
    ZEM_ASSERT_MSG(source, L"source_path");
    ZEM_ASSERT_MSG(destination, L"destination_path");
    HandlerOrDefault choice(given);
    Handler& handler = choice.handler;
    handler.setSourcePath(source);
    handler.setDestinationPath(destination);
    handler.setPath(source);
    FileCloser input{openRead(handler, source)};
    if (!input.file)
        return false;
    handler.setPath(destination);
    FileCloser output{createFile(destination, &handler)};
    if (!output.file)
        return false;
    // From here the destination was created or truncated: a failure removes what is left of it.
    std::vector<char>& buffer = handler.copyBuffer();
    // The buffer belongs to the handler, so a run over many files does not allocate one for each.
    // It is enlarged only when it is too small.
    if (buffer.size() < COPY_PIECE)
        buffer.resize(COPY_PIECE);
    // The size is taken once: bytes added to the source afterwards are not copied, and if the
    // source shrinks, readExactly() comes up short and the handler is asked.
    uint32_t size = input.file->getSize();
    uint32_t position = 0;
    handler.startFile();
    bool ok = true;
    while (ok && position < size) {
        handler.tick();
        if (!checkCancel(handler)) {
            ok = false;
            break;
        }
        // The last piece is only what remains: a size of COPY_PIECE + 10 takes two passes, one of
        // COPY_PIECE bytes and one of 10. An empty source takes none and gives an empty
        // destination.
        uint32_t piece = std::min<uint32_t>(COPY_PIECE, size - position);
        // The path changes before each half, so that a question names the file that is being read
        // or written.
        handler.setPath(source);
        ok = readExactly(handler, input.file, buffer.data(), piece);
        if (ok) {
            handler.setPath(destination);
            ok = writeExactly(handler, output.file, buffer.data(), piece);
        }
        if (ok) {
            position += piece;
            handler.progress(position, false);
        }
    }
    input.close();
    if (ok && !fileClose(output.file)) {
        output.file = nullptr;
        ok = false;
    }
    output.file = nullptr;
    if (!ok) {
        // fileDelete() may set an error of its own, so the cause of the failed copy is put back
        // both in the file layer's record and as the Windows last error.
        ErrorRecord failure = currentError();
        fileDelete(destination);
        currentError() = failure;
        SetLastError(failure.code);
        return false;
    }
    handler.notify(Handler::EVENT_FILE_COPIED, destination);
    // From here on a failure returns false but leaves the finished destination in place.
    if (attributes) {
        if (!setAttributes(handler, destination, *attributes))
            return false;
        handler.notify(Handler::EVENT_ATTRIBUTES_CHANGED, destination);
    }
    if (!move)
        return true;
    FileInfo info;
    // Windows would refuse to delete a read-only source. It is made writable without a
    // confirmation; the handler is asked only if that change fails.
    if (fileGetAttributes(source, &info) && !(info.flags & FileInfo::WRITABLE) && !makeWritable(handler, source))
        return false;
    if (!deleteFile(handler, source))
        return false;
    handler.notify(Handler::EVENT_FILE_DELETED, source);
    return true;
}

// Each pass tries the plain move first. If a file stands in the way, it is confirmed, made
// writable if needed and deleted, and the next pass moves again.
bool FileUtils::moveReplacing(FileProgressHandler* given, const wchar_t* source, const wchar_t* destination) {
    HandlerOrDefault choice(given);
    Handler& handler = choice.handler;
    for (;;) {
        handler.setOperation(Handler::OP_MOVE);
        if (fileMove(source, destination))
            return true;
        uint32_t code = lastErrorCode();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            if (handler.ask(false) != Handler::UI_Retry)
                return false;
            continue;
        }
        FileInfo from;
        FileInfo to;
        if (!getAttributes(handler, source, &from) || !getAttributes(handler, destination, &to))
            return false;
        // The two attribute queries changed the operation code, so it is set back before the next
        // question.
        handler.setOperation(Handler::OP_MOVE);
        if (from.isDirectory() || to.isDirectory()) {
            // At least one side is a directory here, so if the destination is none, the source has
            // to be one: a directory onto a file. If only the destination is one, a file meets a
            // directory; what remains is two directories.
            uint32_t failure = !to.isDirectory()     ? ERR_MOVE_DIR_TO_FILE
                               : !from.isDirectory() ? ERR_MOVE_FILE_TO_DIR
                                                     : ERR_MOVE_DIR_TO_EXISTING_DIR;
            fileFail(failure, source);
            // No answer leads to another try, but executeMove() can still see a skip through
            // getLastAnswer() and go on with the next item.
            handler.ask(false);
            return false;
        }
        // Without a handler from the caller nobody can agree to the replacement, so the
        // destination is kept.
        if (!given)
            return false;
        if (!confirm(handler, Handler::Q_REPLACE_FILE, destination, source))
            return false;
        if (!(to.flags & FileInfo::WRITABLE)) {
            if (!confirm(handler, Handler::Q_REPLACE_READ_ONLY_FILE, destination, source))
                return false;
            if (!makeWritable(handler, destination))
                return false;
        }
        if (!deleteFile(handler, destination))
            return false;
    }
}

} // namespace zem
