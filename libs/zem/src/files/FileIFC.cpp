/*
 * Keeps the table of attached file devices and finds the ones that serve a path. Entries stand in
 * falling priority, and resolve hands them out in that order, so a caller trying them in turn
 * meets the highest priority first. A path goes through parsePath, which splits it into device
 * name, parameter and local path, and then through resolve, which matches the name by hash.
 * Lookups hold the table's lock shared through Use, while attaching and detaching hold it
 * exclusively through Alone. Both count their depth per thread, so an operation may call another
 * that only reads.
 */
#include "zem/files/FileIFC.h"

#include "FileError.h"
#include "zem/base/Assert.h"
#include "zem/base/Crc.h"
#include "zem/files/Path.h"
#include "zem/log/LogManager.h"

#include <algorithm>
#include <cwchar>

namespace zem {
namespace {

bool isNameCharacterValid(wchar_t ch) {
    return ch > L' ' && ch != L'\\' && ch != L'/' && ch != L'[' && ch != L']' && ch != L':';
}

// A registered name is a device name of 2 to 63 characters, optionally followed by ':'
// and a label; anything else could never be reached through a path.
bool isRegisteredNameValid(const wchar_t* name) {
    const wchar_t* colon = std::wcschr(name, L':');
    size_t deviceLength = colon ? static_cast<size_t>(colon - name) : std::wcslen(name);
    if (deviceLength < 2)
        return false;
    for (size_t i = 0; i < deviceLength; ++i) {
        if (!isNameCharacterValid(name[i]))
            return false;
    }
    // A ':' must have a label after it: "data:mods" passes and "data:" does not.
    return !colon || colon[1] != 0;
}

} // namespace

FileIFC& FileIFC::instance() {
    // Lives to the end of the process: devices may still be closed from static destructors.
    static FileIFC* table = new FileIFC;
    return *table;
}

namespace {

// How deep the calling thread is inside the table's lock, shared or alone.
thread_local int t_held = 0;

} // namespace

// Only the outermost guard of a thread takes the lock. An SRW lock is not recursive, and a second
// shared acquire could hang behind a waiting writer.
FileIFC::Use::Use(FileIFC& table) : m_table(table), m_taken(t_held == 0) {
    if (m_taken)
        AcquireSRWLockShared(&m_table.m_lock);
    ++t_held;
}

FileIFC::Use::~Use() {
    --t_held;
    if (m_taken)
        ReleaseSRWLockShared(&m_table.m_lock);
}

class FileIFC::Alone {
public:
    explicit Alone(FileIFC& table) : m_table(table) {
        // A thread that already holds the lock, even shared, would wait for itself forever here.
        ZEM_ASSERT_MSG(t_held == 0, L"the device table changed from inside one of its own operations");
        AcquireSRWLockExclusive(&m_table.m_lock);
        ++t_held;
    }
    ~Alone() {
        --t_held;
        ReleaseSRWLockExclusive(&m_table.m_lock);
    }
    Alone(const Alone&) = delete;
    Alone& operator=(const Alone&) = delete;

private:
    FileIFC& m_table;
};

FileIFC::FileIFC() {
    m_logSource = LogManager_Impl::instance().registerSource(L"FileIO");
}

FileIFC::~FileIFC() {
    for (DeviceEntry& e : m_entries)
        strFree(e.name);
}

size_t FileIFC::deviceCount() {
    Use guard(*this);
    return m_entries.size();
}

bool FileIFC::devAttach(FileDevice* device, const wchar_t* name, uint32_t priority) {
    if (!device || !name)
        return fileFail(ERR_INVALID_CALL);
    Alone guard(*this);
    if (m_entries.size() >= FILEDEV_MAX_COUNT)
        return fileFail(ERR_TOO_MANY_DEVICES);
    if (std::wcslen(name) > FILEDEV_MAX_NAME)
        return fileFail(ERR_DEVICE_NAME_TOO_LONG, name);
    if (!isRegisteredNameValid(name))
        return fileFail(ERR_INVALID_CALL, name);

    const wchar_t* colon = std::wcschr(name, L':');
    bool mapping = colon != nullptr;
    std::wstring prefix = mapping ? std::wstring(name, colon - name) : std::wstring(name);
    DeviceEntry entry;
    // For "data:mods" the prefix key hashes "data" and the name key the whole text; for plain
    // "data" the two are equal.
    entry.prefixKey = crc32StringNoCase(prefix.c_str());
    entry.nameKey = crc32StringNoCase(name);
    entry.device = device;
    entry.priority = priority;
    const wchar_t* kind = mapping ? L" mapping " : L"";

    // A mapping clashes only with the same full name, a plain device with every entry of its
    // prefix. With "data" attached, "data:mods" may follow, but once "data:mods" is there, "data"
    // is refused.
    bool taken = std::any_of(m_entries.begin(), m_entries.end(), [&](const DeviceEntry& e) {
        return e.nameKey == entry.nameKey || (!mapping && e.prefixKey == entry.prefixKey);
    });
    if (taken) {
        logMessage(LOG_ERROR, m_logSource, L"devAttach: device%s'%s' is already registered\n", kind, name);
        return fileFail(ERROR_ALREADY_EXISTS, name);
    }
    // Inserting before the first lower priority keeps equal priorities in the order they were
    // attached: 7 added to 10, 7, 5 lands just before the 5.
    auto at =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const DeviceEntry& e) { return e.priority < priority; });
    // The entry owns this copy, and whatever removes the entry must free it. It is made after the
    // last refusal, so no failing path has to release it.
    entry.name = strDup(name);
    m_entries.insert(at, entry);
    logMessage(LOG_INFO, m_logSource, L"devAttach: device%s'%s' attached\n", kind, name);
    return true;
}

bool FileIFC::devDetach(const wchar_t* name) {
    if (!name)
        return fileFail(ERR_INVALID_CALL);
    // The whole name is hashed, so detaching "data" leaves "data:mods" attached.
    uint32_t key = crc32StringNoCase(name);
    Alone guard(*this);
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const DeviceEntry& e) { return e.nameKey == key; });
    if (it == m_entries.end())
        return fileFail(ERR_UNKNOWN_DEVICE, name);
    // Read now because the erase ends the iterator.
    bool mapping = it->isMapping();
    strFree(it->name);
    m_entries.erase(it);
    if (mapping)
        logMessage(LOG_INFO, m_logSource, L"Device mapping '%s' detached\n", name);
    else
        logMessage(LOG_INFO, m_logSource, L"Device '%s' detached\n", name);
    return true;
}

void FileIFC::detachAll() {
    Alone guard(*this);
    for (DeviceEntry& e : m_entries)
        strFree(e.name);
    m_entries.clear();
}

uint32_t FileIFC::nextCounter() {
    return ++m_counter;
}

// The 64-bit product cannot wrap. As 47 and 1085801 share no factor, ids repeat only after 1085801
// counter values: 1 gives 47 and 23103 gives 40. The result is 0 only when the counter is a
// multiple of 1085801. Every nextCounter call uses up a value too, so ids can have gaps.
uint32_t FileIFC::nextDeviceId() {
    uint64_t n = nextCounter();
    uint32_t id = static_cast<uint32_t>((n * 47) % 1085801);
    ZEM_ASSERT(id != 0);
    return id;
}

// "Data[x]:a/b" becomes name "data", parameter "x" and local path "a/b". A native path such as
// "C:\a" returns true with an empty name and the whole text as local path. The local path points
// into fullPath, which must not be null and must outlive the request.
bool FileIFC::parsePath(FileRequest& request) {
    const wchar_t* text = request.fullPath;
    request.deviceName[0] = 0;
    request.deviceParam[0] = 0;
    request.localPath = text;
    const wchar_t* colon = std::wcschr(text, L':');
    // One character before the ':' is a drive letter. A separator before it makes the
    // text a native path too (\\?\C:\...), since no device name holds one.
    if (!colon || colon - text < 2)
        return true;
    for (const wchar_t* p = text; p < colon; ++p) {
        if (isPathSeparator(*p))
            return true;
    }
    // This also bounds the two copies below, since both take only characters before the ':'.
    if (colon - text > static_cast<ptrdiff_t>(FILEDEV_MAX_NAME))
        return fileFail(ERR_DEVICE_NAME_TOO_LONG, text);

    size_t n = 0;
    for (const wchar_t* p = text; p < colon; ++p) {
        if (*p == L'[') {
            // The search stops at the ':', so a ']' after it does not close the bracket.
            const wchar_t* close = std::find(p + 1, colon, L']');
            if (close == colon)
                return fileFail(ERR_WRONG_DEVICE_PARAMETER, text);
            size_t m = static_cast<size_t>(close - (p + 1));
            std::wmemcpy(request.deviceParam, p + 1, m);
            request.deviceParam[m] = 0;
            break; // characters between ']' and ':' are ignored
        }
        wchar_t ch = *p;
        request.deviceName[n++] = (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch - L'A' + L'a') : ch;
    }
    request.deviceName[n] = 0;
    if (n == 0) // "[x]:path" names no device
        return fileFail(ERR_UNKNOWN_DEVICE, request.deviceName);
    // Only the first ':' splits the path; later ones stay in the local path.
    request.localPath = colon + 1;
    return true;
}

// The device pointers are borrowed. A caller that uses them after the return must hold its own Use
// around both steps, or another thread could detach the device in between.
bool FileIFC::resolve(FileRequest& request) {
    Use guard(*this);
    request.deviceCount = 0;
    bool native = request.isNative();
    uint32_t key = native ? 0 : crc32StringNoCase(request.deviceName);
    for (const DeviceEntry& e : m_entries) {
        // Comparing the prefix key makes "data:" reach the device "data" and all its mappings. A
        // native path goes to each device flagged FILEDEV_NATIVE, whatever its name.
        bool match = native ? (e.device->getInfo().flags & FILEDEV_NATIVE) != 0 : e.prefixKey == key;
        if (!match)
            continue;
        ZEM_ASSERT_MSG(request.deviceCount < FILEDEV_MAX_COUNT, L"count <= FILEDEV_MAX_COUNT");
        request.devices[request.deviceCount++] = e.device;
    }
    if (request.deviceCount != 0)
        return true;
    if (native)
        return fileFail(ERR_NO_ROOT_DEVICE);
    return fileFail(ERR_UNKNOWN_DEVICE, request.deviceName);
}

} // namespace zem
