/*
 * Implements a file device that keeps its files as objects in one flat list, looked up by a key
 * folded from the local name. Opening translates the request into mode bits, finds or creates the
 * FlatFile and hands out a pointer that the device goes on owning; closing leaves the object in
 * the list, so it can be opened again later. How content is held is left to createFile and to the
 * files' openStorage, closeStorage and discardStorage. m_lock guards the list, and find and
 * destroy rely on their caller holding it.
 */
#include "zem/files/FlatFileDevice.h"

#include "FileError.h"
#include "zem/base/Assert.h"
#include "zem/base/Clock.h"
#include "zem/files/FileIFC.h"
#include "zem/files/Path.h"
#include "zem/files/WorkString.h"
#include "zem/log/LogManager.h"
#include "zem/text/StringUtil.h"

#include <algorithm>
#include <cwchar>

namespace zem {

namespace {

// Leaves one character of the name buffer for the terminator. openFile and replaceFile test
// against this before a path reaches FlatFile::setName.
constexpr size_t MAX_PATH_LENGTH = FileInfo::NAME_CAPACITY - 1;

uint32_t logSource() {
    return FileIFC::instance().logSource();
}

// The FlatFile mode bits of an open mode, and whether an existing file is made anew;
// false (with the error set) when the mode cannot open the file as it stands.
bool openModeBits(const FileRequest& request, bool exists, uint32_t& mode, bool& recreate) {
    recreate = false;
    switch (request.mode) {
    case FILE_MODE_READ:
        if (!exists)
            return fileFail(ERROR_FILE_NOT_FOUND, request.fullPath);
        mode = FlatFile::MODE_READ;
        return true;
    case FILE_MODE_WRITE:
        mode = FlatFile::MODE_WRITE;
        recreate = true;
        return true;
    // Appending needs no existing file: openFile creates a missing one, and content already there
    // is kept because recreate stays false.
    case FILE_MODE_APPEND:
        mode = FlatFile::MODE_WRITE | FlatFile::MODE_APPEND;
        return true;
    case FILE_MODE_READ_WRITE:
        mode = FlatFile::MODE_READ | FlatFile::MODE_WRITE;
        return true;
    case FILE_MODE_READ_WRITE_TRUNCATE:
        mode = FlatFile::MODE_READ | FlatFile::MODE_WRITE;
        recreate = true;
        return true;
    case FILE_MODE_READ_WRITE_NEW:
    case FILE_MODE_WRITE_NEW:
        if (exists)
            return fileFail(ERROR_FILE_EXISTS, request.fullPath);
        mode = request.mode == FILE_MODE_WRITE_NEW ? FlatFile::MODE_WRITE : FlatFile::MODE_READ | FlatFile::MODE_WRITE;
        return true;
    default:
        return fileFail(ERR_OPERATION_NOT_SUPPORTED, request.fullPath, L"OpenFile - wrong opening mode");
    }
}

} // namespace

// ---- FlatFile ----

FlatFile::FlatFile(const wchar_t* fullPath, uint64_t now) {
    m_info.lastWriteTime = now;
    m_info.lastAccessTime = now;
    m_info.creationTime = now;
    setName(fullPath);
}

// Name, local name and key change together here, since find compares nothing but the key.
// m_localName points into m_info.name rather than owning a copy: for "user:logs/a.txt" it points
// at "logs/a.txt", and without a colon at the whole name.
void FlatFile::setName(const wchar_t* fullPath) {
    m_info.setName(fullPath);
    const wchar_t* colon = std::wcschr(m_info.name, L':');
    m_localName = colon ? colon + 1 : m_info.name;
    m_key = FlatFileDevice::keyOf(m_localName);
}

// Returns true when the operation must stop, the reverse of the bool results elsewhere in the
// class. The error tells a file opened without the needed mode from one that is not open at all.
bool FlatFile::failUnless(uint32_t modeBit) {
    if (m_mode & modeBit)
        return false;
    fileFail(isOpen() ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE, m_info.name);
    return true;
}

// Computes a target without moving m_position, and leaves out untouched on failure. The end itself
// is a valid target. With size 100 and position 40, an offset of -50 from the current position
// gives -10 and ERROR_NEGATIVE_SEEK, +60 gives 100 and succeeds, and +61 gives
// ERROR_INVALID_PARAMETER.
bool FlatFile::seekTarget(int origin, int32_t offset, const wchar_t* className, uint32_t& out) {
    int64_t target = 0;
    bool valid = true;
    switch (origin) {
    case FILE_SEEK_BEGIN:
        target = offset;
        break;
    case FILE_SEEK_END:
        valid = offset <= 0;
        // The sum is made in signed 64 bits, so a target before the start shows up as negative
        // instead of wrapping to a large position.
        target = int64_t(m_size) + offset;
        break;
    case FILE_SEEK_CURRENT:
        target = int64_t(m_position) + offset;
        break;
    default:
        valid = false;
        break;
    }
    if (!valid || target < 0 || target > int64_t(m_size)) {
        logMessage(LOG_INFO, logSource(), L"%s: Seek position is out of range\n", className);
        return fileFail(valid && target < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER, m_info.name);
    }
    out = static_cast<uint32_t>(target);
    return true;
}

void FlatFileDelete::operator()(FlatFile* file) const {
    delete file;
}

// ---- FlatFileDevice ----

FlatFileDevice::FlatFileDevice(const wchar_t* name) : m_name(name) {
    m_info.flags = FILEDEV_CASE_SENSITIVE;
    m_info.separator = L'/';
    m_info.deviceId = FileIFC::instance().nextDeviceId();
}

FlatFileDevice::~FlatFileDevice() {
    std::vector<FlatFilePtr> files;
    {
        CriticalSectionLock guard(m_lock);
        size_t open = std::count_if(m_files.begin(), m_files.end(), [](const FlatFilePtr& f) { return f->isOpen(); });
        if (open) {
            // Not an assertion: a destructor must not throw. The files go regardless.
            logMessage(LOG_CRITICAL, logSource(), L"%s: destroyed with %d open files\n", m_name,
                       static_cast<int>(open));
        }
        files.swap(m_files);
    }
    // What a file stored may be deleted through the device table, whose lock comes before ours.
    for (FlatFilePtr& file : files) {
        // Files that were still open are taken down as well, so each is marked closed before its
        // storage goes. Pointers handed out by openFile are dead from here on.
        file->m_mode = FlatFile::MODE_CLOSED;
        file->discardStorage();
        file.reset();
    }
}

// Stored names and looked-up names both pass through here, which lets find use plain equality. A
// null name is treated as an empty one.
std::wstring FlatFileDevice::keyOf(const wchar_t* localName) {
    WorkString key(localName ? localName : L"");
    foldPathKey(key, L'/');
    return key.str();
}

FlatFile* FlatFileDevice::find(const wchar_t* localPath) {
    std::wstring key = keyOf(localPath);
    for (const FlatFilePtr& file : m_files) {
        if (file->m_key == key)
            return file.get();
    }
    return nullptr;
}

// The file must be in m_files, because the search result is erased unchecked; callers pass what
// find returned under the same lock. The pointer is invalid afterwards.
void FlatFileDevice::destroy(FlatFile* file) {
    auto held =
        std::find_if(m_files.begin(), m_files.end(), [file](const FlatFilePtr& entry) { return entry.get() == file; });
    file->discardStorage();
    m_files.erase(held);
}

// An empty parameter is refused silently, while one that does not parse is also logged. Either way
// out keeps its value, so a default set beforehand survives.
bool FlatFileDevice::parseDeviceParam(const FileRequest& request, uint32_t& out) const {
    if (!request.deviceParam[0])
        return false;
    // Digits only: parseUInt would also take a sign, and "-1" would wrap to a huge size.
    const wchar_t* text = request.deviceParam;
    unsigned value = 0;
    if (text[0] >= L'0' && text[0] <= L'9' && parseUInt(text, std::wcslen(text), &value)) {
        out = value;
        return true;
    }
    logMessage(LOG_INFO, logSource(), L"%s::openFile: unknown device param '%s'\n", m_name, request.deviceParam);
    return false;
}

const FileDeviceInfo& FlatFileDevice::getInfo() {
    CriticalSectionLock guard(m_lock);
    LONG open = static_cast<LONG>(
        std::count_if(m_files.begin(), m_files.end(), [](const FlatFilePtr& f) { return f->isOpen(); }));
    // The count is taken afresh on each call; openFile and closeFile do not maintain it.
    InterlockedExchange(&m_info.ref_count, open);
    return m_info;
}

bool FlatFileDevice::openFile(FileRequest& request, File*& out) {
    out = nullptr;
    if (!request.fullPath || !request.localPath)
        return fileFail(ERR_INVALID_CALL);
    if (std::wcslen(request.fullPath) > MAX_PATH_LENGTH)
        return fileFail(ERROR_INVALID_NAME, request.fullPath);
    uint32_t parameter = parameterFor(request);
    CriticalSectionLock guard(m_lock);
    FlatFile* file = find(request.localPath);
    // A FlatFile has a single mode and a single position, so it can be open just once at a time,
    // even for two readers.
    if (file && file->isOpen())
        return fileFail(ERROR_SHARING_VIOLATION, request.fullPath);
    uint32_t mode = 0;
    bool recreate = false;
    if (!openModeBits(request, file != nullptr, mode, recreate))
        return false;

    uint64_t now = currentFileTime();
    // Truncating modes replace the whole object rather than emptying it, so the creation time
    // starts anew too. Clearing the pointer makes the code below treat the file as missing.
    if (recreate && file) {
        destroy(file);
        file = nullptr;
    }
    bool created = !file;
    if (created) {
        m_files.push_back(createFile(parameter, request.fullPath, now));
        file = m_files.back().get();
    }
    // The mode is set only after the storage has opened, so a failure leaves an existing file
    // closed. A file created by this call is still the last entry, which is why pop_back removes
    // the right one.
    if (!file->openStorage()) {
        if (created)
            m_files.pop_back();
        return fileFail(ERROR_ACCESS_DENIED, request.fullPath);
    }
    file->m_mode = mode;
    // Appending to a file of 120 starts at position 120; the other modes start at 0.
    file->m_position = (mode & FlatFile::MODE_APPEND) ? file->m_size : 0;
    file->m_info.lastAccessTime = now;
    file->setName(request.fullPath);
    out = file;
    return true;
}

bool FlatFileDevice::closeFile(File* f) {
    CriticalSectionLock guard(m_lock);
    FlatFile* file = static_cast<FlatFile*>(f);
    // Membership is checked by comparing pointers before anything is read through the file.
    ZEM_ASSERT_MSG(f && std::any_of(m_files.begin(), m_files.end(),
                                    [file](const FlatFilePtr& entry) { return entry.get() == file; }),
                   L"the file belongs to this device");
    if (!file->isOpen())
        return fileFail(ERROR_INVALID_HANDLE, file->m_info.name);
    // The write time is stamped for any file opened for writing, whether or not something was
    // written.
    if (file->m_mode & FlatFile::MODE_WRITE)
        file->m_info.lastWriteTime = currentFileTime();
    // Set before closeStorage, so the file counts as closed even when that call reports failure.
    file->m_mode = FlatFile::MODE_CLOSED;
    return file->closeStorage();
}

bool FlatFileDevice::getAttributes(FileRequest& request, FileInfo* out) {
    CriticalSectionLock guard(m_lock);
    FlatFile* file = find(request.localPath);
    if (!file)
        return fileFail(ERROR_FILE_NOT_FOUND, request.fullPath);
    // A null out turns the call into a plain existence test.
    if (out) {
        *out = file->m_info;
        out->flags = (out->flags | FileInfo::WRITABLE | FileInfo::VALID) & ~uint32_t(FileInfo::DIRECTORY_ENTRY);
        // The size is read from the file at the time of the call, so an open file reports its
        // current one.
        out->size = file->m_size;
    }
    return true;
}

bool FlatFileDevice::deleteFile(FileRequest& request) {
    CriticalSectionLock guard(m_lock);
    FlatFile* file = find(request.localPath);
    if (!file)
        return fileFail(ERROR_FILE_NOT_FOUND, request.fullPath);
    if (file->isOpen())
        return fileFail(ERROR_ACCESS_DENIED, request.fullPath);
    destroy(file);
    return true;
}

bool FlatFileDevice::replaceFile(FileRequest& request, const wchar_t* source, const wchar_t* destination) {
    // The file keeps the device part of the path it was opened with; only the local name changes.
    CriticalSectionLock guard(m_lock);
    FlatFile* file = find(source);
    if (!file)
        return fileFail(ERROR_FILE_NOT_FOUND, request.fullPath);
    if (file->isOpen())
        return fileFail(ERROR_SHARING_VIOLATION, request.fullPath);
    // Copies the text before the local name: "user:a.txt" with destination "b.txt" becomes
    // "user:b.txt". Building it in a separate string matters because setName then overwrites the
    // buffer the prefix came from.
    std::wstring name(static_cast<const wchar_t*>(file->m_info.name), file->m_localName);
    name += destination;
    if (name.size() > MAX_PATH_LENGTH)
        return fileFail(ERROR_INVALID_NAME, destination);
    FlatFile* target = find(destination);
    // A destination that folds to the source's own key finds the same file; destroying it would
    // free the object about to be renamed. The refusals all come before destroy, so a failed call
    // leaves both files as they were.
    if (target && target != file) {
        if (target->isOpen())
            return fileFail(ERROR_SHARING_VIOLATION, destination);
        destroy(target);
    }
    file->setName(name.c_str());
    file->m_info.lastWriteTime = currentFileTime();
    return true;
}

bool FlatFileDevice::getFullPath(FileRequest& request, WorkString& out, bool mustExist) {
    if (mustExist) {
        CriticalSectionLock guard(m_lock);
        if (!find(request.localPath))
            return fileFail(ERROR_FILE_NOT_FOUND, request.fullPath);
    }
    return normalizePath(request, out);
}

bool FlatFileDevice::normalizePath(FileRequest& request, WorkString& out) {
    out.assign(request.deviceName);
    out.append(L':');
    out.append(request.localPath);
    // Folds with the same separator as keyOf, but over the device prefix as well: device "user"
    // and local path "a.txt" are joined to "user:a.txt" first.
    foldPathKey(out, L'/');
    return true;
}

// Succeeds without doing anything, as a folder is no more than part of a file's name here. Code
// that creates a folder before writing into it can therefore carry on.
bool FlatFileDevice::createDirectory(FileRequest& request) {
    (void)request;
    return true;
}

bool FlatFileDevice::openDirectory(FileRequest& request, Directory*& out) {
    out = nullptr;
    return fileFail(ERR_OPERATION_NOT_SUPPORTED, request.fullPath, L"OpenDirectory");
}

bool FlatFileDevice::openWatchHandle(FileRequest& request, DirObserver* observer, bool recursive,
                                     DirObserverHandle*& out) {
    (void)observer;
    (void)recursive;
    // Cleared before failing, so the caller is not left with an old handle in its variable.
    out = nullptr;
    return fileFail(ERR_OPERATION_NOT_SUPPORTED, request.fullPath, L"OpenWatchHandle");
}

bool FlatFileDevice::removeDirectory(FileRequest& request) {
    return fileFail(ERR_OPERATION_NOT_SUPPORTED, request.fullPath, L"RemoveDirectory");
}

bool FlatFileDevice::setAttributes(FileRequest& request, const FileAttributeChange& change) {
    (void)change;
    return fileFail(ERR_OPERATION_NOT_SUPPORTED, request.fullPath, L"SetAttributes");
}

// Renaming within the device goes through replaceFile instead.
bool FlatFileDevice::move(FileRequest& request, const wchar_t* source, const wchar_t* destination, uint32_t flags) {
    (void)source;
    (void)destination;
    (void)flags;
    return fileFail(ERR_OPERATION_NOT_SUPPORTED, request.fullPath, L"MoveFile");
}

// openDirectory never yields a directory, so there is none to close; a null argument is reported
// with an empty path.
bool FlatFileDevice::closeDirectory(Directory* directory) {
    return fileFail(ERR_OPERATION_NOT_SUPPORTED, directory ? directory->getPath() : L"", L"CloseDirectory");
}

bool FlatFileDevice::closeWatchHandle(DirObserverHandle* handle) {
    return fileFail(ERR_OPERATION_NOT_SUPPORTED, handle ? handle->getPath() : L"", L"CloseWatchHandle");
}

} // namespace zem
