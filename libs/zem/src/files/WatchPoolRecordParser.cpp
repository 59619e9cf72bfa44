/*
 * Turns the records of a directory read into change events, appended to the caller's list. A
 * rename comes as two records, so the old name is held in the parser, across reads if need be,
 * until the new one arrives. Any other known action, or a lost read, first reports the held name
 * as removed.
 */
#include "zem/files/WatchPoolRecordParser.h"

#include <cstddef>

namespace zem {

void WatchPoolRecordParser::parse(const void* records, DWORD bytes, uint64_t readTime,
                                  std::vector<FileChangeEvent*>& out) {
    // The name starts at byte 12, while sizeof gives 16 and would refuse a last record with a
    // one-character name.
    const size_t header = offsetof(FILE_NOTIFY_INFORMATION, FileName);
    const BYTE* base = static_cast<const BYTE*>(records);
    size_t offset = 0;
    // A record that claims more than the read returned is not trusted: it would make us
    // read past the buffer.
    while (records && offset + header <= bytes) {
        const FILE_NOTIFY_INFORMATION* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + offset);
        if (offset + header + record->FileNameLength > bytes)
            break;
        // The length is in bytes and the name has no terminator: 10 bytes make 5 characters.
        onRecord(record->Action, std::wstring(record->FileName, record->FileNameLength / sizeof(wchar_t)), readTime,
                 out);
        // Zero marks the last record; going on would parse it again forever.
        if (record->NextEntryOffset == 0)
            break;
        offset += record->NextEntryOffset;
    }
}

void WatchPoolRecordParser::lost(uint64_t readTime, std::vector<FileChangeEvent*>& out) {
    flushOldName(out);
    out.push_back(new FileChangeEvent(FileChangeEvent::LOST, readTime, std::wstring()));
}

void WatchPoolRecordParser::onRecord(DWORD action, const std::wstring& name, uint64_t readTime,
                                     std::vector<FileChangeEvent*>& out) {
    switch (action) {
    case FILE_ACTION_RENAMED_OLD_NAME:
        // Of two old names in a row, the first becomes a removal before the second replaces it.
        flushOldName(out);
        m_renameTime = readTime;
        m_oldFileName = name;
        m_hasOldName = true;
        return;
    case FILE_ACTION_RENAMED_NEW_NAME:
        if (!m_hasOldName) {
            // The old half was lost (an overflowed read): all we know is that the name appeared.
            out.push_back(new FileChangeEvent(FileChangeEvent::ADDED, readTime, name));
            return;
        }
        out.push_back(new FileChangeEvent(FileChangeEvent::RENAMED, m_renameTime, m_oldFileName, name));
        m_oldFileName.clear();
        m_hasOldName = false;
        return;
    case FILE_ACTION_ADDED:
        flushOldName(out);
        out.push_back(new FileChangeEvent(FileChangeEvent::ADDED, readTime, name));
        return;
    case FILE_ACTION_REMOVED:
        flushOldName(out);
        out.push_back(new FileChangeEvent(FileChangeEvent::REMOVED, readTime, name));
        return;
    case FILE_ACTION_MODIFIED:
        flushOldName(out);
        out.push_back(new FileChangeEvent(FileChangeEvent::MODIFIED, readTime, name));
        return;
    default:
        return;
    }
}

// The removal carries the time of the read that brought the old name, not of the one that flushes
// it.
void WatchPoolRecordParser::flushOldName(std::vector<FileChangeEvent*>& out) {
    if (!m_hasOldName)
        return;
    out.push_back(new FileChangeEvent(FileChangeEvent::REMOVED, m_renameTime, m_oldFileName));
    m_oldFileName.clear();
    m_hasOldName = false;
}

} // namespace zem
