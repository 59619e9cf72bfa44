#include "zem/files/SafeSave.h"

#include "FileError.h"
#include "zem/files/FileBuffer.h"
#include "zem/files/FileDeviceWin32.h"
#include "zem/files/FileIO.h"
#include "zem/files/WorkString.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <memory>

namespace zem {
namespace {

// The disk file under an open file, through its buffer; null for other devices.
FileWin32* diskFileOf(File* file) {
    if (auto* buffer = dynamic_cast<FileBuffer*>(file))
        file = buffer->getInferior();
    return dynamic_cast<FileWin32*>(file);
}

// The system's final path of an open disk file (links resolved), without the long-path
// prefix; empty when the file is not on disk or the system cannot tell.
std::wstring finalPathOf(File* file) {
    FileWin32* disk = diskFileOf(file);
    if (!disk)
        return std::wstring();
    wchar_t buffer[1024];
    const DWORD length = GetFinalPathNameByHandleW(disk->handle(), buffer, 1024, 0);
    if (length == 0 || length >= 1024)
        return std::wstring();
    std::wstring path(buffer, length);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        path.erase(0, 4);
    for (wchar_t& unit : path)
        unit = static_cast<wchar_t>(std::towlower(unit));
    return path;
}

// Whether the target's content is reached by another name too: a second hard link, or the
// target is a symbolic link (its final path is not the one of a file made beside it, less
// that file's suffix). A new file renamed over it would leave the other names with the old
// text, or turn the link into a copy that the file it names never sees.
bool contentShared(const wchar_t* path, File* temporary, size_t suffixLength) {
    File* target = fileOpen(path, FILE_MODE_READ);
    if (!target)
        return false;
    bool shared = false;
    if (FileWin32* disk = diskFileOf(target)) {
        BY_HANDLE_FILE_INFORMATION info;
        shared = GetFileInformationByHandle(disk->handle(), &info) && info.nNumberOfLinks > 1;
        const std::wstring targetPath = finalPathOf(target);
        std::wstring besidePath = finalPathOf(temporary);
        if (!shared && !targetPath.empty() && besidePath.size() > suffixLength) {
            besidePath.resize(besidePath.size() - suffixLength);
            shared = targetPath != besidePath;
        }
    }
    fileClose(target);
    return shared;
}

// Copies the complete temporary into the target, which keeps its identity (its links, its
// other names, its permissions). False when a step failed; the target may then be cut short,
// and the temporary still holds all of the new content.
bool copyInto(const wchar_t* temporary, const wchar_t* path) {
    File* source = fileOpen(temporary, FILE_MODE_READ);
    if (!source)
        return false;
    File* target = fileOpen(path, FILE_MODE_WRITE);
    if (!target) {
        fileClose(source);
        return false;
    }
    const uint32_t PIECE = 0x100000;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[PIECE]);
    bool copied = true;
    for (;;) {
        const uint32_t got = source->read(buffer.get(), PIECE);
        if (got == 0)
            break;
        if (target->write(buffer.get(), got) != got) {
            copied = false;
            break;
        }
    }
    copied = copied && source->tell() == source->getSize() && target->flush();
    fileClose(source);
    return fileClose(target) && copied;
}

// Removes the temporary after a failure, keeping the failure's error record.
void discardTemporary(const WorkString& temporary, const wchar_t* path) {
    ErrorRecord failure = currentError();
    if (failure.code == ERR_SUCCESS) {
        fileFail(ERROR_WRITE_FAULT, path);
        failure = currentError();
    }
    fileDelete(temporary.c_str());
    ErrorParams* params = setError(failure.code);
    if (params)
        params->assign(failure.params);
}

} // namespace

bool fileSaveReplacing(const wchar_t* path, const FileContentWriter& writeContent) {
    fileClearError();
    if (!path || !*path)
        return fileFail(ERR_INVALID_CALL);
    FileInfo info;
    if (fileGetAttributes(path, &info) && (info.isDirectory() || !(info.flags & FileInfo::WRITABLE)))
        return fileFail(ERROR_ACCESS_DENIED, path);

    WorkString temporary;
    fileMakeUniqueName(path, temporary);
    temporary.append(L".tmp");
    const size_t suffixLength = temporary.length() - std::wcslen(path);
    File* file = fileOpen(temporary.c_str(), FILE_MODE_WRITE_NEW);
    if (!file)
        return false;
    bool written = false;
    try {
        fileClearError();
        written = writeContent(*file) && file->flush();
    } catch (...) {
        fileClose(file);
        fileDelete(temporary.c_str());
        throw;
    }
    if (!written) {
        ErrorRecord failure = currentError();
        fileClose(file);
        ErrorParams* params = setError(failure.code);
        if (params)
            params->assign(failure.params);
        discardTemporary(temporary, path);
        return false;
    }
    const bool shared = contentShared(path, file, suffixLength);
    if (!fileClose(file)) {
        discardTemporary(temporary, path);
        return false;
    }
    // The new content is complete on disk beside the target: only now may the target itself
    // be written. Should that fail, the new file replaces the target as a whole after all.
    if (shared && copyInto(temporary.c_str(), path)) {
        fileDelete(temporary.c_str());
        fileClearError();
        return true;
    }
    if (!fileReplace(temporary.c_str(), path)) {
        // The target may be cut short by a failed copy: the temporary is the one whole copy.
        if (!shared)
            discardTemporary(temporary, path);
        return false;
    }
    return true;
}

bool fileSaveReplacing(const wchar_t* path, const void* bytes, uint32_t size) {
    return fileSaveReplacing(path, [bytes, size](File& file) {
        if (size == 0)
            return true;
        return file.write(bytes, size) == size;
    });
}

} // namespace zem
