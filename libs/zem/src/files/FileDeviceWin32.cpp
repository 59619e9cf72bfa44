/*
 * Implements a file device over the Win32 file API, rooted at an optional folder. A request's
 * local path is joined to the root and turned into a native path, which then goes to one system
 * call; failures are recorded through the fileFail helpers and reported as false. Opened files,
 * directories and watch handles point back to their device and raise a shared reference count, so
 * they must be closed through that same device before it is destroyed. Reads, writes and listings
 * then run on the handle objects themselves, without the device. At the end, a separate pair of
 * functions turns Win32 error codes into typed exceptions.
 */
#include "zem/files/FileDeviceWin32.h"

#include "FileError.h"
#include "zem/base/Assert.h"
#include "zem/base/Error.h"
#include "zem/base/Exception.h"
#include "zem/files/DirWatchService.h"
#include "zem/files/FileBuffer.h"
#include "zem/files/FileIFC.h"
#include "zem/files/FileIO.h"
#include "zem/files/Path.h"

#include <cwchar>
#include <memory>

namespace zem {
namespace {

constexpr size_t LONG_PATH_LIMIT = 260;

// The two 32-bit halves are joined by shifting, so a high part of 1 and a low part of 2 give
// 0x100000002. Values built this way compare in time order as plain integers.
uint64_t fileTimeValue(const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

bool equalsNoCase(const wchar_t* a, const wchar_t* b) {
    return _wcsicmp(a, b) == 0;
}

// Runs GetFullPathNameW or GetLongPathNameW (call(buffer, capacity)) into out, growing out
// once to the size the system asks for. False, with GetLastError set, when it fails.
template <class Call> bool systemPathInto(WorkString& out, Call call) {
    DWORD n = call(out.data(), static_cast<DWORD>(out.capacity()));
    // When the buffer is too short, both calls return the size needed including the terminator; on
    // success they return the length without it. So n below the capacity means the text fitted.
    // With a capacity of 64 and a path of 100 characters, the first call returns 101, the buffer
    // grows to at least 101, and the second returns 100.
    if (n >= out.capacity()) {
        out.reserve(n);
        n = call(out.data(), static_cast<DWORD>(out.capacity()));
    }
    // The second call can still come up short if the answer changed in between, for instance
    // because the current directory did. There is no further retry; the output is emptied, so no
    // partial path is left behind.
    if (n == 0 || n >= out.capacity()) {
        out.assign(L"", 0);
        return false;
    }
    // The system wrote straight into the buffer, so the string's own length has to be brought up
    // to date before anyone reads it.
    out.syncLength();
    return true;
}

// Works on the text alone and does not need the path to exist. Relative paths are resolved against
// the process's current directory.
bool fullPathName(const wchar_t* path, WorkString& out) {
    return systemPathInto(
        out, [&](wchar_t* buffer, DWORD capacity) { return GetFullPathNameW(path, capacity, buffer, nullptr); });
}

// Replaces short 8.3 names by their long forms, which the system looks up on disk, so this fails
// for a path that does not exist.
bool longPathName(const wchar_t* path, WorkString& out) {
    return systemPathInto(out,
                          [&](wchar_t* buffer, DWORD capacity) { return GetLongPathNameW(path, buffer, capacity); });
}

// Win32 refuses paths of 260 characters or more unless they carry the long-path prefix,
// and the prefix switches off the system's own folding of "." and ".." and of '/': so a
// path only gets it once it is absolute and folded.
void addLongPathPrefix(WorkString& path) {
    // The length test comes first, so short paths cost nothing and keep their ordinary form. A
    // path that already starts with \\? is left alone; a second prefix would make it invalid.
    if (path.length() < LONG_PATH_LIMIT || std::wcsncmp(path.c_str(), L"\\\\?", 3) == 0)
        return;
    WorkString full;
    if (fullPathName(path.c_str(), full))
        path.assign(full);
    // A network path needs the UNC form of the prefix. One leading separator is dropped and the
    // prefix put before the other: \\server\share becomes \server\share, then
    // \\?\UNC\server\share.
    if (isPathSeparator(path[0]) && isPathSeparator(path[1])) {
        path.assign(path.c_str() + 1, path.length() - 1);
        path.insert(0, L"\\\\?\\UNC");
        return;
    }
    path.insert(0, L"\\\\?\\");
}

// Whether an open mode has no use for the old size: it empties the file, makes a new one, or
// only adds to the end, where the system puts every write.
bool ignoresTheSize(uint32_t mode) {
    return mode == FILE_MODE_WRITE || mode == FILE_MODE_APPEND || mode == FILE_MODE_READ_WRITE_TRUNCATE ||
           mode == FILE_MODE_READ_WRITE_NEW || mode == FILE_MODE_WRITE_NEW;
}

// Sizes and positions are 32-bit, and 0xFFFFFFFF is no size: a file of 4 GiB or more read
// through them would be taken for its size less a multiple of 4 GiB, and the save of what
// was read would cut the file down to that.
bool sizeFits(HANDLE handle) {
    LARGE_INTEGER size;
    return GetFileSizeEx(handle, &size) && size.QuadPart < LONGLONG(File::INVALID_POSITION);
}

// Open modes: access, share mode, creation.
struct ModeSpec {
    DWORD access;
    DWORD share;
    DWORD creation;
};

// Indexed directly by the open mode, so the rows must stay in the numeric order of the FILE_MODE_
// constants, and a new mode needs its row at the matching place. Read opens share writing too, so
// they can succeed while a writer has the file open; the writing modes share reading only, which
// keeps out a second writer. The append row asks for FILE_APPEND_DATA without general write
// access, which is what makes the system put the data at the end.
const ModeSpec kModes[] = {
    {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING},
    {GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS},
    {FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS},
    {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS},
    {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS},
    {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW},
    {GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW},
};

// The system refuses to write or delete a read-only file with ERROR_ACCESS_DENIED; not
// every file system behind the Win32 calls does (a privileged user on a mapped Unix
// folder can write anyway), so the device checks the attribute itself first.
bool isReadOnlyFile(const wchar_t* nativePath) {
    DWORD attributes = GetFileAttributesW(nativePath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

uint32_t sharedDiskDeviceId() {
    // Every disk device shares the id the first one took.
    static const uint32_t id = FileIFC::instance().nextDeviceId();
    return id;
}

} // namespace

// Shared by getAttributes and the directory listing, so both report the same flags for the same
// entry. WRITABLE is the inverse of the system's read-only attribute, and a read-only device
// withholds it from every entry.
uint32_t fileInfoFlagsFromAttributes(DWORD attributes, bool readOnlyDevice) {
    uint32_t flags = FileInfo::VALID;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        flags |= FileInfo::DIRECTORY | FileInfo::DIRECTORY_ENTRY;
    if (attributes & FILE_ATTRIBUTE_HIDDEN)
        flags |= FileInfo::HIDDEN;
    if (!(attributes & FILE_ATTRIBUTE_READONLY) && !readOnlyDevice)
        flags |= FileInfo::WRITABLE;
    if (attributes & FILE_ATTRIBUTE_SYSTEM)
        flags |= FileInfo::SYSTEM;
    if (attributes & FILE_ATTRIBUTE_ARCHIVE)
        flags |= FileInfo::ARCHIVE;
    if (attributes & FILE_ATTRIBUTE_ENCRYPTED)
        flags |= FileInfo::ENCRYPTED;
    if (attributes & FILE_ATTRIBUTE_COMPRESSED)
        flags |= FileInfo::COMPRESSED;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        flags |= FileInfo::REPARSE_POINT;
    return flags;
}

// ---- FileDeviceWin32 ----

FileDeviceWin32::FileDeviceWin32(const wchar_t* root, uint32_t flags) {
    // Only the native and read-only flags are taken from the caller; any other bit passed in is
    // dropped.
    m_info.flags = FILEDEV_VOLUME_LETTERED | (flags & (FILEDEV_NATIVE | FILEDEV_READ_ONLY));
    m_info.separator = L'\\';
    m_info.deviceId = sharedDiskDeviceId();
    m_valid = true;
    // With no root, m_root stays empty and local paths are used as they come. Otherwise the root
    // is made absolute once, here, so a later change of the current directory does not move the
    // device. If that fails, the text is kept as given and m_valid records the failure.
    if (root && *root) {
        m_valid = fullPathName(root, m_root);
        if (!m_valid)
            m_root.assign(root);
        appendPathSeparator(m_root);
    }
    m_watchPool = watchPoolAcquire();
}

FileDeviceWin32::~FileDeviceWin32() {
    if (m_info.ref_count != 0)
        OutputDebugStringW(L"FileDeviceWin32 destroyed with open files: !m_info.ref_count\n");
    watchPoolRelease(m_watchPool);
}

// The separators are converted and the closing one added before the long-path step, because a
// prefixed path is no longer folded by the system and because the added character counts towards
// the 260 limit. Directory callers ask for the closing separator; DirectoryWin32 relies on it when
// it appends its wildcard.
void FileDeviceWin32::buildNativePath(const wchar_t* localPath, WorkString& out, bool directory) const {
    out.assign(m_root);
    out.append(localPath);
    for (size_t i = 0; i < out.length(); ++i) {
        if (out[i] == L'/')
            out[i] = L'\\';
    }
    if (directory && !out.empty() && out.back() != L'\\')
        out.append(L'\\');
    addLongPathPrefix(out);
}

// True means the request was refused and the error is already recorded, so callers just return
// false. They call it before touching the disk.
bool FileDeviceWin32::failIfReadOnly(const FileRequest& request) {
    if (!(m_info.flags & FILEDEV_READ_ONLY))
        return false;
    fileFail(ERR_DEVICE_READ_ONLY, request.fullPath);
    return true;
}

bool FileDeviceWin32::createRootFolders() {
    WorkString prefix;
    for (size_t i = pathCreateSkipLength(m_root.c_str()); i < m_root.length(); ++i) {
        if (m_root[i] != L'\\')
            continue;
        prefix.assign(m_root.c_str(), i + 1);
        addLongPathPrefix(prefix);
        DWORD attributes = GetFileAttributesW(prefix.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        // The folder may have appeared since the attribute check, made by another thread or
        // process; that counts as success.
        if (!CreateDirectoryW(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}

// On success the caller owns the file in out and must return it through closeFile; on failure out
// is null and an error is recorded. The mode is checked against the table first, because FileWin32
// uses it as an index. The device parameter must not be null: "nb" turns buffering off for this
// file, and a leading digit sets the buffer size.
bool FileDeviceWin32::openFile(FileRequest& request, File*& out) {
    out = nullptr;
    if (request.mode >= sizeof(kModes) / sizeof(kModes[0]))
        return fileFail(ERR_OPERATION_NOT_SUPPORTED, request.fullPath, L"OpenFile - wrong opening mode");
    WorkString native;
    buildNativePath(request.localPath, native, false);
    bool writing = request.mode != FILE_MODE_READ;
    if (writing && failIfReadOnly(request))
        return false;
    if (writing && isReadOnlyFile(native.c_str())) {
        // A must-be-new open fails because the file exists, as the system reports it; the
        // replace questions depend on telling "exists" from "read-only".
        bool mustBeNew = request.mode == FILE_MODE_WRITE_NEW || request.mode == FILE_MODE_READ_WRITE_NEW;
        return fileFail(mustBeNew ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED, native.c_str());
    }

    bool buffered = m_buffered && !equalsNoCase(request.deviceParam, L"nb");
    // The system mode may be widened for the buffer's sake, while the later size check and the
    // buffer itself still use the mode the caller asked for.
    uint32_t systemMode = request.mode;
    if (buffered && systemMode == FILE_MODE_WRITE)
        systemMode = FILE_MODE_READ_WRITE_TRUNCATE; // the buffer reads back what it holds
    if (buffered && systemMode == FILE_MODE_WRITE_NEW)
        systemMode = FILE_MODE_READ_WRITE_NEW;

    // Only a writing open on a device set to create its root gets more than one try. The root
    // folders are built after a failed open and not in advance, so the usual open costs no extra
    // calls. There is no folder step after the last attempt, as nothing would follow it.
    int attempts = (m_createRootOnWrite && writing) ? 3 : 1;
    std::unique_ptr<FileWin32> opened;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        opened = std::make_unique<FileWin32>(this, native.c_str(), request.fullPath, systemMode);
        if (opened->isOpen())
            break;
        // The error is recorded right after the failed open, before other system calls can replace
        // the thread's last error. If building the folders then fails too, this is the error that
        // the caller sees.
        fileFailLastError(native.c_str());
        opened.reset();
        if (attempt + 1 < attempts && !createRootFolders())
            break;
    }
    if (!opened)
        return false;
    if (!ignoresTheSize(request.mode) && !sizeFits(opened->handle())) {
        opened.reset();
        return fileFail(ERR_FILE_TOO_LARGE, native.c_str());
    }
    // Counted as soon as the open has succeeded, so that closeFile, which subtracts one, also
    // balances the count on the buffer's failure path below. The interlocked form keeps the count
    // right when several threads open and close files on the device.
    InterlockedIncrement(&m_info.ref_count);
    // The caller's from here, until it hands the file back to closeFile.
    FileWin32* file = opened.release();
    if (!buffered) {
        out = file;
        return true;
    }

    uint32_t bufferSize = m_bufferSize;
    // The number replaces the device's default for this file only: "65536" gives a buffer size of
    // 65536. The conversion stops at the first character that is not a digit.
    if (request.deviceParam[0] >= L'0' && request.deviceParam[0] <= L'9')
        bufferSize = static_cast<uint32_t>(std::wcstoul(request.deviceParam, nullptr, 10));
    auto buffer = std::make_unique<FileBuffer>(file, request.mode, bufferSize, m_alignment, m_blockSize);
    if (!buffer->isOpen()) {
        buffer.reset(); // did not take the file
        closeFile(file);
        return false;
    }
    out = buffer.release(); // the caller's, until it closes it
    return true;
}

// The listing is started by the DirectoryWin32 constructor, so a folder that is missing or cannot
// be read fails here and not at the first entry.
bool FileDeviceWin32::openDirectory(FileRequest& request, Directory*& out) {
    out = nullptr;
    WorkString native;
    buildNativePath(request.localPath, native, true);
    auto directory = std::make_unique<DirectoryWin32>(this, native.c_str(), request.fullPath,
                                                      (m_info.flags & FILEDEV_READ_ONLY) != 0);
    if (!directory->isOpen()) {
        fileFailLastError(request.fullPath);
        return false;
    }
    InterlockedIncrement(&m_info.ref_count);
    out = directory.release(); // the caller's, until it hands it back to closeDirectory
    return true;
}

bool FileDeviceWin32::openWatchHandle(FileRequest& request, DirObserver* observer, bool recursive,
                                      DirObserverHandle*& out) {
    out = nullptr;
    WorkString native;
    buildNativePath(request.localPath, native, true);
    DirObserverHandle* handle =
        watchPoolOpenHandle(m_watchPool, native.c_str(), request.fullPath, observer, recursive, 0);
    if (!handle)
        return fileFailLastError(request.fullPath);
    // closeWatchHandle compares this device pointer and refuses a handle that does not carry it,
    // so it must be set before the handle is given out.
    handle->setDevice(this);
    InterlockedIncrement(&m_info.ref_count);
    out = handle;
    return true;
}

// Passing null for out turns this into a plain test that the path exists. Sizes are full 64-bit
// here, unlike those of an open file, so files too large for openFile still report their true
// size.
bool FileDeviceWin32::getAttributes(FileRequest& request, FileInfo* out) {
    WorkString native;
    buildNativePath(request.localPath, native, false);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data))
        return fileFailLastError(request.fullPath);
    if (!out)
        return true;
    out->flags = fileInfoFlagsFromAttributes(data.dwFileAttributes, (m_info.flags & FILEDEV_READ_ONLY) != 0);
    out->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    out->lastWriteTime = fileTimeValue(data.ftLastWriteTime);
    out->lastAccessTime = fileTimeValue(data.ftLastAccessTime);
    out->creationTime = fileTimeValue(data.ftCreationTime);
    size_t end = native.length();
    while (end > 0 && native[end - 1] == L'\\')
        --end;
    int cut = lastSeparatorIndex(native.c_str(), static_cast<int>(end));
    out->setName(native.c_str() + cut + 1, end - (cut + 1));
    return true;
}

bool FileDeviceWin32::deleteFile(FileRequest& request) {
    if (failIfReadOnly(request))
        return false;
    WorkString native;
    buildNativePath(request.localPath, native, false);
    if (isReadOnlyFile(native.c_str()))
        return fileFail(ERROR_ACCESS_DENIED, request.fullPath);
    if (!DeleteFileW(native.c_str()))
        return fileFailLastError(request.fullPath);
    return true;
}

bool FileDeviceWin32::removeDirectory(FileRequest& request) {
    if (failIfReadOnly(request))
        return false;
    WorkString native;
    buildNativePath(request.localPath, native, true);
    if (!RemoveDirectoryW(native.c_str()))
        return fileFailLastError(request.fullPath);
    return true;
}

bool FileDeviceWin32::createDirectory(FileRequest& request) {
    if (failIfReadOnly(request))
        return false;
    WorkString native;
    buildNativePath(request.localPath, native, true);
    if (!CreateDirectoryW(native.c_str(), nullptr))
        return fileFailLastError(request.fullPath);
    return true;
}

// Works out one complete attribute value and writes it in a single call. The starting point is
// either built from the change's flags, ignoring what is on disk, or read from the file; the set
// and clear masks are then applied to it.
bool FileDeviceWin32::setAttributes(FileRequest& request, const FileAttributeChange& change) {
    if (failIfReadOnly(request))
        return false;
    WorkString native;
    buildNativePath(request.localPath, native, false);
    DWORD attributes = 0;
    if (change.setMask & FileAttributeChange::FROM_FLAGS) {
        if (change.flags & FileInfo::ARCHIVE)
            attributes |= FILE_ATTRIBUTE_ARCHIVE;
        if (change.flags & FileInfo::SYSTEM)
            attributes |= FILE_ATTRIBUTE_SYSTEM;
        if (change.flags & FileInfo::HIDDEN)
            attributes |= FILE_ATTRIBUTE_HIDDEN;
        // The absence of WRITABLE counts here: flags holding only ARCHIVE give an archive file
        // that is also read-only.
        if (!(change.flags & FileInfo::WRITABLE))
            attributes |= FILE_ATTRIBUTE_READONLY;
    } else {
        attributes = GetFileAttributesW(native.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return fileFailLastError(request.fullPath);
    }

    // This bit drops whatever was gathered above and leaves the file with no special attributes;
    // the set and clear masks are then not looked at.
    if (change.setMask & 0x1) {
        attributes = FILE_ATTRIBUTE_NORMAL;
    } else {
        const struct {
            uint16_t bit;
            DWORD attribute;
        } kToggles[] = {{FileInfo::ARCHIVE, FILE_ATTRIBUTE_ARCHIVE},
                        {FileInfo::SYSTEM, FILE_ATTRIBUTE_SYSTEM},
                        {FileInfo::HIDDEN, FILE_ATTRIBUTE_HIDDEN}};
        // Setting comes before clearing, so a bit present in both masks ends up cleared.
        for (const auto& t : kToggles) {
            if (change.setMask & t.bit)
                attributes |= t.attribute;
            if (change.clearMask & t.bit)
                attributes &= ~t.attribute;
        }
        // The value read from disk carries this bit for a folder, but it is not one that
        // SetFileAttributesW can set.
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
        if (change.setMask & FileInfo::WRITABLE)
            attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (change.clearMask & FileInfo::WRITABLE)
            attributes |= FILE_ATTRIBUTE_READONLY;
        // Comes last so that it overrides both masks: a change marked as a directory never sets
        // the read-only attribute.
        if (change.flags & FileInfo::DIRECTORY)
            attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        // The system expresses "no attributes" as FILE_ATTRIBUTE_NORMAL, which is valid only on
        // its own. A file that was merely read-only and is made writable arrives here with 0.
        if (attributes == 0)
            attributes = FILE_ATTRIBUTE_NORMAL;
    }
    if (!SetFileAttributesW(native.c_str(), attributes))
        return fileFailLastError(request.fullPath);
    return true;
}

// The path is first made absolute and then given its long names where the disk can supply them.
// The existence test runs last, on the finished path, so without mustExist the result may name
// something not there yet.
bool FileDeviceWin32::getFullPath(FileRequest& request, WorkString& out, bool mustExist) {
    WorkString native;
    buildNativePath(request.localPath, native, false);
    WorkString full;
    if (!fullPathName(native.c_str(), full))
        return fileFailLastError(request.fullPath);
    if (!longPathName(full.c_str(), out))
        out.assign(full); // a path that does not exist (yet) has no long name
    if (mustExist && GetFileAttributesW(out.c_str()) == INVALID_FILE_ATTRIBUTES)
        return fileFailLastError(request.fullPath);
    return true;
}

bool FileDeviceWin32::normalizePath(FileRequest& request, WorkString& out) {
    // The root is part of the key: user:a and root:a are different files.
    out.assign(m_root);
    out.append(request.localPath);
    foldPathKey(out, L'\\');
    return true;
}

// Source and destination are both local to this device's root; the request supplies only the path
// named in errors. Without the copy flag a move to another volume fails, and without the replace
// flag an existing destination does.
bool FileDeviceWin32::move(FileRequest& request, const wchar_t* source, const wchar_t* destination, uint32_t flags) {
    if (failIfReadOnly(request))
        return false;
    WorkString from;
    WorkString to;
    buildNativePath(source, from, false);
    buildNativePath(destination, to, false);
    DWORD systemFlags = 0;
    if (flags & 0x1)
        systemFlags |= MOVEFILE_COPY_ALLOWED;
    if (flags & 0x2)
        systemFlags |= MOVEFILE_REPLACE_EXISTING;
    if (!MoveFileExW(from.c_str(), to.c_str(), systemFlags))
        return fileFailLastError(request.fullPath);
    return true;
}

bool FileDeviceWin32::closeFile(File* file) {
    ZEM_ASSERT_MSG(file && file->getDevice() == this, L"file->getDevice() == this");
    // A file is the device's handle, made by openFile and given back here.
    delete file;
    InterlockedDecrement(&m_info.ref_count);
    return true;
}

bool FileDeviceWin32::closeDirectory(Directory* directory) {
    ZEM_ASSERT_MSG(directory && directory->getDevice() == this, L"directory->getDevice() == this");
    // A directory is the device's handle, made by openDirectory and given back here.
    delete directory;
    InterlockedDecrement(&m_info.ref_count);
    return true;
}

// Unlike the other two close calls, this one reports a null or foreign handle as an error and
// leaves the count alone.
bool FileDeviceWin32::closeWatchHandle(DirObserverHandle* handle) {
    if (!handle || handle->getDevice() != this)
        return fileFail(ERR_INVALID_CALL);
    InterlockedDecrement(&m_info.ref_count);
    return watchPoolCloseHandle(m_watchPool, handle);
}

// ---- FileWin32 ----

FileWin32::FileWin32(FileDevice* device, const wchar_t* nativePath, const wchar_t* fullPath, uint32_t mode)
    : m_device(device), m_path(fullPath) {
    ZEM_ASSERT(mode < sizeof(kModes) / sizeof(kModes[0]));
    const ModeSpec& spec = kModes[mode];
    m_handle = CreateFileW(nativePath, spec.access, spec.share, nullptr, spec.creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

FileWin32::~FileWin32() {
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);
}

uint32_t FileWin32::getSize() {
    if (!isOpen())
        return INVALID_POSITION;
    // Only the low 32 bits are returned. openFile turns away existing files that need more, in the
    // modes that keep their contents.
    return GetFileSize(m_handle, nullptr);
}

uint32_t FileWin32::tell() {
    if (!isOpen())
        return INVALID_POSITION;
    // A move by zero from the current place changes nothing and returns the position.
    return SetFilePointer(m_handle, 0, nullptr, FILE_CURRENT);
}

// Cuts the file at the current position, or extends it if the position lies beyond the end, so
// callers seek first.
bool FileWin32::truncate() {
    if (!isOpen())
        return false;
    if (!SetEndOfFile(m_handle))
        return fileFailLastError(m_path.c_str());
    return true;
}

// A count below the one asked for can mean the end of the file or a failure; only the failure
// records an error.
uint32_t FileWin32::read(void* buffer, uint32_t count) {
    if (!isOpen())
        return 0;
    DWORD done = 0;
    if (!ReadFile(m_handle, buffer, count, &done, nullptr))
        fileFailLastError(m_path.c_str());
    return done;
}

// Repeats partial writes until all bytes are taken, and returns how many were, even after a
// failure. With 10 bytes and a callback that takes 4 and then 6, the result is 10; if the second
// call fails taking none, it is 4.
uint32_t writeWhole(const void* buffer, uint32_t count,
                    const std::function<bool(const uint8_t* bytes, uint32_t size, uint32_t& taken)>& writeSome) {
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        uint32_t taken = 0;
        const bool written = writeSome(bytes + done, count - done, taken);
        // Clamped to what was left, so a callback that reports too much cannot push done past
        // count.
        done += taken < count - done ? taken : count - done;
        // A call that succeeds without taking anything also ends the loop, which would otherwise
        // never finish.
        if (!written || taken == 0)
            break;
    }
    return done;
}

uint32_t FileWin32::write(const void* buffer, uint32_t count) {
    if (!isOpen())
        return 0;
    return writeWhole(buffer, count, [this](const uint8_t* bytes, uint32_t size, uint32_t& taken) {
        DWORD done = 0;
        const bool written = WriteFile(m_handle, bytes, size, &done, nullptr) != FALSE;
        taken = done;
        if (!written)
            fileFailLastError(m_path.c_str());
        return written;
    });
}

// The offset is signed 32-bit, so one call moves at most 2147483647 bytes forward. Position
// 3000000000 can be reached from the start by seeking to 2000000000 and then 1000000000 further
// from the current position.
uint32_t FileWin32::seek(int origin, int32_t offset) {
    if (!isOpen())
        return INVALID_POSITION;
    DWORD method = FILE_BEGIN;
    switch (origin) {
    case FILE_SEEK_BEGIN:
        method = FILE_BEGIN;
        break;
    case FILE_SEEK_END:
        method = FILE_END;
        break;
    case FILE_SEEK_CURRENT:
        method = FILE_CURRENT;
        break;
    default:
        ZEM_ASSERT_MSG(false, L"seek origin is 0, 1 or 2");
    }
    DWORD position = SetFilePointer(m_handle, offset, nullptr, method);
    // The returned value alone does not prove a failure, since it is also a possible low half of a
    // position; the last error decides.
    if (position == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        fileFailLastError(m_path.c_str());
        return INVALID_POSITION;
    }
    return position;
}

bool FileWin32::flush() {
    if (!isOpen())
        return false;
    if (!FlushFileBuffers(m_handle))
        return fileFailLastError(m_path.c_str());
    return true;
}

// ---- DirectoryWin32 ----

DirectoryWin32::DirectoryWin32(FileDevice* device, const wchar_t* nativePath, const wchar_t* path, bool readOnlyDevice)
    : m_device(device), m_path(path), m_readOnlyDevice(readOnlyDevice) {
    m_pattern.assign(nativePath);
    m_pattern.append(L'*');
    findFirst();
}

DirectoryWin32::~DirectoryWin32() {
    if (m_find != INVALID_HANDLE_VALUE)
        FindClose(m_find);
}

bool DirectoryWin32::findFirst() {
    WIN32_FIND_DATAW data;
    m_find = FindFirstFileW(m_pattern.c_str(), &data);
    if (m_find == INVALID_HANDLE_VALUE)
        return false;
    takeEntry(data);
    // The system delivers the first entry together with the search handle. It is held in
    // m_current, and this flag makes next hand it out before asking for another.
    m_firstPending = true;
    return true;
}

void DirectoryWin32::takeEntry(const WIN32_FIND_DATAW& data) {
    m_current.flags = fileInfoFlagsFromAttributes(data.dwFileAttributes, m_readOnlyDevice);
    m_current.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    m_current.lastWriteTime = fileTimeValue(data.ftLastWriteTime);
    m_current.lastAccessTime = fileTimeValue(data.ftLastAccessTime);
    m_current.creationTime = fileTimeValue(data.ftCreationTime);
    m_current.setName(data.cFileName);
}

// Returns a pointer to the one entry this object holds, which the following next or rewind
// overwrites; callers copy what they want to keep. Null means either the end or a failure, and
// only the failure leaves an error recorded. Entries are passed on unfiltered, including "." and
// ".." where the system lists them.
const FileInfo* DirectoryWin32::next() {
    if (!isOpen())
        return nullptr;
    if (m_firstPending) {
        m_firstPending = false;
        return &m_current;
    }
    WIN32_FIND_DATAW data;
    if (FindNextFileW(m_find, &data)) {
        takeEntry(data);
        return &m_current;
    }
    if (GetLastError() == ERROR_NO_MORE_FILES)
        fileClearError(); // the end of a listing is not a failure
    else
        fileFailLastError(m_path.c_str());
    return nullptr;
}

// Nothing needs doing while the first entry is still unread. Otherwise the search is closed and
// started anew, so the second pass shows the folder as it is now. If the restart fails, the object
// is left closed and next returns null.
bool DirectoryWin32::rewind() {
    if (m_firstPending)
        return true;
    if (m_find != INVALID_HANDLE_VALUE)
        FindClose(m_find);
    m_find = INVALID_HANDLE_VALUE;
    if (!findFirst())
        return fileFailLastError(m_path.c_str());
    return true;
}

// ---- Win32 errors as exceptions ----

void throwFileError(uint32_t code, const wchar_t* path) {
    std::wstring message = path ? path : L"";
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        throw FileNotFoundException(message);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case 1921: // ERROR_CANT_RESOLVE_FILENAME
        throw PathNotFoundException(message);
    case ERROR_ACCESS_DENIED:
        throw FileAccessDeniedException(message);
    case ERROR_WRITE_FAULT:
        throw WriteFileException(message);
    case ERROR_READ_FAULT:
        throw ReadFileException(message);
    case ERROR_SHARING_VIOLATION:
        throw FileSharingViolationException(message);
    case ERROR_LOCK_VIOLATION:
        throw FileLockViolationException(message);
    case ERROR_HANDLE_EOF:
        throw FileEOFException(message);
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        throw DiskIsFullException(message);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        throw FileExistsException(message);
    case ERROR_CANNOT_MAKE:
        throw CreateFileException(message);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        throw PathSyntaxException(message);
    case ERROR_NEGATIVE_SEEK:
        throw FileNegativeSeekException(message);
    case ERROR_DIR_NOT_EMPTY:
        throw DirNotEmptyException(message);
    case 6009: // ERROR_FILE_READ_ONLY
        throw FileReadOnlyException(message);
    default:
        throw FileException(message);
    }
}

// Call this straight after the failed system call, as any call in between can change the last
// error. The code is read before the message string is built, so that allocation cannot disturb
// it.
void throwFileError(const wchar_t* path) {
    throwFileError(GetLastError(), path);
}

} // namespace zem
