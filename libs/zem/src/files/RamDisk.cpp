/*
 * Keeps files in memory as lists of equally sized chunks. A position splits into a chunk index
 * (its high bits, by m_shift) and an offset in that chunk (its low bits, by m_mask), and read and
 * write copy piece by piece along those borders. Chunks are added as writes reach them and dropped
 * by truncate. RamDisk picks the chunk size for a file, creates the file objects and can purge
 * closed files or report the memory in use.
 */
#include "zem/files/RamDisk.h"

#include "FileError.h"
#include "zem/files/FileIFC.h"
#include "zem/log/LogManager.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zem {

namespace {

// A power of two has a single bit set, which n - 1 clears: 8 & 7 is 0, but 12 & 11 is 8. Zero
// needs its own test because it would pass the second one.
bool isPowerOfTwo(uint32_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

} // namespace

// ---- RamDiskFile ----

RamDiskFile::RamDiskFile(RamDisk* disk, uint32_t chunkShift, const wchar_t* fullPath, uint64_t now)
    : FlatFile(fullPath, now), m_shift(chunkShift), m_mask((1u << chunkShift) - 1), m_disk(disk) {}

RamDiskFile::~RamDiskFile() = default;

FileDevice* RamDiskFile::getDevice() const {
    return m_disk;
}

uint32_t RamDiskFile::read(void* buffer, uint32_t count) {
    if (failUnless(MODE_READ))
        return 0;
    // Both values are unsigned, so this relies on m_position not being past m_size. At the end of
    // the file the total is 0.
    uint32_t total = std::min(count, m_size - m_position);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < total) {
        uint32_t offset = m_position & m_mask;
        // Stops at the chunk's border. With 4096-byte chunks, position 5000 is offset 904 of chunk
        // 1, so at most 3192 bytes are copied in this pass.
        uint32_t n = std::min(total - done, m_mask + 1 - offset);
        std::memcpy(out + done, m_chunks[m_position >> m_shift].get() + offset, n);
        m_position += n;
        done += n;
    }
    return done;
}

uint32_t RamDiskFile::write(const void* buffer, uint32_t count) {
    if (failUnless(MODE_WRITE))
        return 0;
    // A write that would pass the size limit is cut here and reported below as a full disk, with
    // the part that fits written.
    uint32_t total = std::min(count, MAX_FILE_SIZE - m_position);
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < total) {
        uint32_t index = m_position >> m_shift;
        // Positions do not run past the end of the data, so at most one chunk is missing at a time
        // and appending one is enough.
        if (index >= m_chunks.size()) {
            // Out of memory is a full disk here, not an exception.
            std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[m_mask + 1u]);
            bool added = false;
            if (chunk) {
                try {
                    m_chunks.push_back(std::move(chunk));
                    added = true;
                } catch (std::bad_alloc&) {
                    // chunk still holds the block and frees it
                }
            }
            // Bytes copied in earlier passes stay in the file and are counted in the result.
            if (!added)
                break;
        }
        uint32_t offset = m_position & m_mask;
        uint32_t n = std::min(total - done, m_mask + 1 - offset);
        std::memcpy(m_chunks[index].get() + offset, in + done, n);
        m_position += n;
        done += n;
    }
    // Overwriting inside the file leaves the size alone; it grows when the position has passed the
    // old end.
    m_size = std::max(m_size, m_position);
    if (done < count)
        fileFail(ERROR_DISK_FULL, m_info.name);
    return done;
}

bool RamDiskFile::truncate() {
    if (failUnless(MODE_WRITE))
        return false;
    // Keeps the chunk that holds the position. When the position is on a chunk border that chunk
    // may not exist yet, and without the minimum resize would add a null chunk that write takes
    // for a real one.
    size_t keep = std::min<size_t>(m_chunks.size(), (m_position >> m_shift) + 1u);
    m_chunks.resize(keep);
    m_size = m_position;
    return true;
}

uint32_t RamDiskFile::seek(int origin, int32_t offset) {
    if (!isOpen()) {
        fileFail(ERROR_INVALID_HANDLE, m_info.name);
        return INVALID_POSITION;
    }
    // In append mode the position is left where it is and 0 is returned, which is not a failure.
    if (m_mode & MODE_APPEND)
        return 0;
    uint32_t target = 0;
    if (!seekTarget(origin, offset, L"RamDiskFile", target))
        return INVALID_POSITION;
    m_position = target;
    return m_position;
}

bool RamDiskFile::flush() {
    if (isOpen())
        return true;
    return fileFail(ERROR_INVALID_HANDLE, m_info.name);
}

// ---- RamDisk ----

RamDisk::RamDisk() : FlatFileDevice(L"RamDisk") {}

// Turns a chunk size in bytes into a shift. Zero and sizes that are not a power of two fall back
// to the default, while a valid but too small one is raised to the minimum.
uint32_t RamDisk::chunkShiftFor(uint32_t bytes) {
    uint32_t source = FileIFC::instance().logSource();
    if (!isPowerOfTwo(bytes)) {
        logMessage(LOG_INFO, source, L"RamDisk: bad chunk size %d, defaulting to %d bytes\n", static_cast<int>(bytes),
                   1 << DEFAULT_CHUNK_SHIFT);
        return DEFAULT_CHUNK_SHIFT;
    }
    if (bytes < (1u << MIN_CHUNK_SHIFT)) {
        logMessage(LOG_INFO, source, L"RamDisk: chunk size %d is too small, defaulting to %d bytes\n",
                   static_cast<int>(bytes), 1 << MIN_CHUNK_SHIFT);
        return MIN_CHUNK_SHIFT;
    }
    uint32_t shift = 0;
    // Ends exactly on the size because it is a power of two by now: 65536 would give 16.
    while ((1u << shift) < bytes)
        ++shift;
    return shift;
}

uint32_t RamDisk::parameterFor(const FileRequest& request) {
    uint32_t bytes = 0;
    return parseDeviceParam(request, bytes) ? chunkShiftFor(bytes) : m_chunkShift;
}

FlatFilePtr RamDisk::createFile(uint32_t chunkShift, const wchar_t* fullPath, uint64_t now) {
    return FlatFilePtr(new RamDiskFile(this, chunkShift, fullPath, now));
}

bool RamDisk::move(FileRequest& request, const wchar_t* source, const wchar_t* destination, uint32_t flags) {
    if (!(flags & MOVE_REPLACE))
        return FlatFileDevice::move(request, source, destination, flags);
    return replaceFile(request, source, destination);
}

bool RamDisk::control(uint32_t code, uintptr_t argument, void* out) {
    CriticalSectionLock guard(m_lock);
    if (code == CONTROL_PURGE) {
        // Going from the end keeps the indices still to visit valid when an entry leaves the
        // table. Open files are passed over, and the result tells whether none remained.
        for (size_t i = m_files.size(); i-- > 0;) {
            if (!m_files[i]->isOpen())
                destroy(m_files[i].get());
        }
        return m_files.empty();
    }
    if (code == CONTROL_MEMORY_USED && argument == sizeof(uint32_t) && out) {
        // Whole chunks are counted, not file sizes, so a one-byte file costs a full chunk. The sum
        // is 64 bits wide so that it can be capped, not wrapped, when stored in 32 bits.
        uint64_t bytes = 0;
        for (const FlatFilePtr& entry : m_files) {
            // Every file of the table was made by createFile.
            const RamDiskFile* file = static_cast<const RamDiskFile*>(entry.get());
            bytes += uint64_t(file->m_chunks.size()) * (file->m_mask + 1u);
        }
        *static_cast<uint32_t*>(out) = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
        return true;
    }
    return false;
}

} // namespace zem
