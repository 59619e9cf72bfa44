/*
 * Gives undo operations numeric ids by name, maps those ids to the handlers that process their
 * records, and lends rollback files to undo contexts. A rollback file moves between the free list
 * and the holder list, and is closed and deleted only when the registry is destroyed. Files are
 * opened and closed through a pair of hooks, so that the write-back wrapper added by one is taken
 * off by the other.
 */
#include "corvel/document/UndoRegistry.h"

#include "corvel/document/UndoContext.h"
#include "corvel/document/UndoDocIO.h"
#include "undo/WriteBackFile.h"
#include "zem/files/FileIO.h"
#include "zem/log/LogManager.h"
#include "zem/thread/Thread.h"

#include <algorithm>
#include <atomic>

namespace corvel {

namespace {

// A rollback file that grew past this is emptied when it is given back.
constexpr uint32_t ROLLBACK_KEEP_SIZE = 0x4000;

} // namespace

UndoRegistry::UndoRegistry() {
    // A keystroke writes a dozen small pieces of records: they reach the file together.
    m_hooks.open = [](const std::wstring& path) -> zem::File* {
        // A failed open must yield null rather than a wrapper around null, since takeRollbackFile
        // tests the result.
        zem::File* file = zem::fileOpen(path.c_str(), zem::FILE_MODE_READ_WRITE_TRUNCATE);
        return file ? new WriteBackFile(file) : nullptr;
    };
    m_hooks.close = [](zem::File* file) {
        // The cast relies on the open hook having made a WriteBackFile. The wrapper does not own
        // the inner file, so that one is closed explicitly, after the flush; the wrapper itself is
        // freed on return.
        std::unique_ptr<WriteBackFile> held(static_cast<WriteBackFile*>(file));
        // The file is deleted after it is closed, but a close still leaves it whole.
        held->flush();
        zem::fileClose(held->inner());
    };
    // The ids must exist before UndoDocIO is built at the end, because its constructor reads them
    // back to claim its handler slots.
    m_transactionId = registerOperation(L"TRANSACTION");
    m_insertId = registerOperation(L"DOC-INSERT");
    m_removeId = registerOperation(L"DOC-REMOVE");
    m_shortInsertId = registerOperation(L"DOC-INSERT-S");
    m_shortRemoveId = registerOperation(L"DOC-REMOVE-S");
    m_docIO.reset(new UndoDocIO(*this));
}

UndoRegistry::~UndoRegistry() {
    // Files still lent out are closed as well, so a context must not touch its rollback file once
    // the registry is gone.
    for (auto& held : m_rollbackHolders)
        closeAndDelete(held.second);
    m_rollbackHolders.clear();
    for (const RollbackFile& rollback : m_freeRollback)
        closeAndDelete(rollback);
    m_freeRollback.clear();
    // The handler slots are cleared while m_docIO still exists, since members are destroyed after
    // this body.
    unregisterOperation(m_insertId);
    unregisterOperation(m_removeId);
    unregisterOperation(m_shortInsertId);
    unregisterOperation(m_shortRemoveId);
}

// Registering a name again returns the id it already has, so callers may repeat it without using
// up ids.
uint32_t UndoRegistry::registerOperation(const wchar_t* name) {
    zem::checkMainThread();
    auto found = m_operations.find(name);
    if (found != m_operations.end())
        return found->second.id;
    uint32_t id = m_nextId++;
    m_operations.emplace(name, Operation{id, name});
    return id;
}

void UndoRegistry::unregisterOperation(uint32_t id) {
    if (id >= SLOT_COUNT || !m_handlers[id])
        return;
    m_handlers[id] = nullptr;
    // The map is keyed by name, so finding an id means walking all of it.
    for (auto it = m_operations.begin(); it != m_operations.end();) {
        if (it->second.id == id)
            it = m_operations.erase(it);
        else
            ++it;
    }
}

// The first handler keeps the slot: a second one for the same id is refused, not swapped in. An id
// beyond the table is refused too.
bool UndoRegistry::setHandler(uint32_t id, UndoListener* handler) {
    if (id >= SLOT_COUNT || m_handlers[id])
        return false;
    m_handlers[id] = handler;
    return true;
}

uint32_t UndoRegistry::findOperation(const wchar_t* name) const {
    auto found = m_operations.find(name);
    return found == m_operations.end() ? NO_OPERATION : found->second.id;
}

std::unique_ptr<UndoContext> UndoRegistry::createContext(Document* document) {
    return std::unique_ptr<UndoContext>(new UndoContext(document, this));
}

void UndoRegistry::addTransactionListener(UndoListener* listener) {
    if (std::find(m_transactionListeners.begin(), m_transactionListeners.end(), listener) == m_transactionListeners.end())
        m_transactionListeners.push_back(listener);
}

void UndoRegistry::removeTransactionListener(UndoListener* listener) {
    m_transactionListeners.erase(std::remove(m_transactionListeners.begin(), m_transactionListeners.end(), listener),
                                 m_transactionListeners.end());
}

std::wstring UndoRegistry::uniquePath(const wchar_t* base) {
    // The counter is shared by all registries in the process, so two of them never produce the
    // same path from the same base.
    static std::atomic<uint32_t> s_counter{0};
    return base + std::to_wstring(++s_counter);
}

// A reused file is handed over as it was given back: it can still hold up to ROLLBACK_KEEP_SIZE
// old bytes, and its position is not reset here. If a new file cannot be opened, the result is
// null and no holder is recorded.
zem::File* UndoRegistry::takeRollbackFile(UndoContext* holder) {
    RollbackFile rollback{nullptr, std::wstring()};
    if (!m_freeRollback.empty()) {
        rollback = m_freeRollback.back();
        m_freeRollback.pop_back();
    } else {
        rollback.path = uniquePath(L"vtmp:undoRollback/");
        rollback.file = m_hooks.open(rollback.path);
        if (!rollback.file) {
            zem::logMessage(zem::LOG_ERROR, zem::LOG_UNKNOWN_SOURCE,
                            L"UndoRegistry: cannot open the rollback file '%s'\n", rollback.path.c_str());
            return nullptr;
        }
    }
    m_rollbackHolders.emplace_back(holder, rollback);
    return rollback.file;
}

void UndoRegistry::giveBackRollbackFile(UndoContext* holder, zem::File* file) {
    auto held = std::find_if(m_rollbackHolders.begin(), m_rollbackHolders.end(),
                             [&](const std::pair<UndoContext*, RollbackFile>& entry) {
                                 return entry.first == holder && entry.second.file == file;
                             });
    // Holder and file must both match an entry. A file given back twice in a row finds none the
    // second time, so it cannot enter the free list twice.
    if (held == m_rollbackHolders.end())
        return;
    // Copied first, because erasing the entry invalidates the iterator.
    RollbackFile rollback = held->second;
    m_rollbackHolders.erase(held);
    // A file of exactly 16384 bytes keeps its content; one byte more and it is emptied. The seek
    // comes first because truncate cuts at the current position.
    if (rollback.file->getSize() > ROLLBACK_KEEP_SIZE) {
        rollback.file->seek(zem::FILE_SEEK_BEGIN, 0);
        rollback.file->truncate();
    }
    m_freeRollback.push_back(rollback);
}

void UndoRegistry::closeAndDelete(const RollbackFile& rollback) {
    m_hooks.close(rollback.file);
    zem::fileDelete(rollback.path.c_str());
}

} // namespace corvel
