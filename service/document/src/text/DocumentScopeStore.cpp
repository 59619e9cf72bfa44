/*
 * Owns the scopes of a document and numbers them in the order of creation, with the root at 0. The
 * intern methods return the existing scope for a known combination and otherwise go through
 * create, which places it in a table of chunks. Lookups rely on m_count: a scope counts as present
 * only once the count has passed its index. clear destroys the scopes but keeps the chunks for
 * reuse, and takes a new epoch.
 */
#include "corvel/document/DocumentScopeStore.h"

#include <atomic>
#include <new>

namespace corvel {

namespace {

const size_t INITIAL_BUCKETS = 8;

std::atomic<uint32_t> g_nextEpoch{1};

uint32_t internKey(uint16_t ruleId, uint16_t parentIndex) {
    return (uint32_t(ruleId) << 16) + parentIndex + 1;
}

} // namespace

DocumentScopeStore::DocumentScopeStore(Document* document)
    : m_document(document), m_interned(INITIAL_BUCKETS), m_epoch(g_nextEpoch++) {}

DocumentScopeStore::~DocumentScopeStore() {
    clear();
    for (std::atomic<DocumentScope**>& chunk : m_chunks)
        delete[] chunk.load(std::memory_order_relaxed);
}

DocumentScope* DocumentScopeStore::create(uint16_t rootId, uint16_t ruleId, DocumentScope* parent,
                                          const wchar_t* name) {
    const uint32_t index = m_count.load(std::memory_order_relaxed);
    // The table is full. The intern methods pass the null on without storing it in their maps.
    if (index >= MAX_SCOPES)
        return nullptr;
    std::atomic<DocumentScope**>& chunk = m_chunks[index >> CHUNK_BITS];
    DocumentScope** entries = chunk.load(std::memory_order_relaxed);
    if (!entries) {
        entries = new DocumentScope*[CHUNK_SIZE]();
        // Relaxed is enough here, as the release store of m_count below makes the chunk and its
        // entry visible together.
        chunk.store(entries, std::memory_order_relaxed);
    }
    void* node = m_pool.allocate();
    try {
        entries[index & (CHUNK_SIZE - 1)] =
            new (node) DocumentScope(rootId, static_cast<uint16_t>(index), ruleId, parent, name);
    } catch (...) {
        // The count has not moved yet, so after a failed construction only the memory has to go
        // back.
        m_pool.free(node);
        throw;
    }
    // Counted in once it is in place (and its chunk with it): readers look no further.
    m_count.store(index + 1, std::memory_order_release);
    return entries[index & (CHUNK_SIZE - 1)];
}

DocumentScope* DocumentScopeStore::createRoot(uint16_t ruleId, const wchar_t* name) {
    // Sets the count to 0, which is what gives the root index 0.
    clear();
    DocumentScope* root = create(ruleId, ruleId, nullptr, name);
    m_interned[ruleId] = 0;
    return root;
}

DocumentScope* DocumentScopeStore::intern(uint16_t ruleId, uint16_t parentIndex, const wchar_t* name) {
    const uint32_t key = internKey(ruleId, parentIndex);
    const auto found = m_interned.find(key);
    if (found != m_interned.end())
        return getScope(found->second);
    const DocumentScope* root = getScope(0);
    DocumentScope* scope = create(root ? root->getRuleId() : 0, ruleId, getScope(parentIndex), name);
    if (scope)
        m_interned[key] = scope->getIndex();
    return scope;
}

DocumentScope* DocumentScopeStore::internNamed(uint16_t ruleId, uint16_t parentIndex, const std::wstring& name) {
    std::wstring key;
    key.reserve(name.size() + 2);
    // Rule and parent take exactly one unit each in front of the name, so different combinations
    // cannot run into the same key.
    key += static_cast<wchar_t>(ruleId);
    key += static_cast<wchar_t>(parentIndex);
    key += name;
    const auto found = m_internedNamed.find(key);
    if (found != m_internedNamed.end())
        return getScope(found->second);
    const DocumentScope* root = getScope(0);
    DocumentScope* scope = create(root ? root->getRuleId() : 0, ruleId, getScope(parentIndex), name.c_str());
    if (scope)
        m_internedNamed[key] = scope->getIndex();
    return scope;
}

DocumentScope* DocumentScopeStore::getScope(uint16_t index) const {
    // Pairs with the release store in create: an index below the count has its chunk and entry in
    // place.
    if (index >= m_count.load(std::memory_order_acquire))
        return nullptr;
    return m_chunks[index >> CHUNK_BITS].load(std::memory_order_relaxed)[index & (CHUNK_SIZE - 1)];
}

void DocumentScopeStore::clear() {
    const uint32_t count = m_count.load(std::memory_order_relaxed);
    // Lowered before the first scope is destroyed, so that lookups from here on give null instead
    // of a dying scope.
    m_count.store(0, std::memory_order_release);
    for (uint32_t index = 0; index < count; ++index) {
        DocumentScope*& entry = m_chunks[index >> CHUNK_BITS].load(std::memory_order_relaxed)[index & (CHUNK_SIZE - 1)];
        entry->~DocumentScope();
        m_pool.free(entry);
        entry = nullptr;
    }
    m_interned.clear();
    m_interned.rehash(INITIAL_BUCKETS);
    m_internedNamed.clear();
    // Taken from a counter shared by all stores, so scopes from before the clear can be told from
    // those after it, even where the indices are the same.
    m_epoch = g_nextEpoch++;
}

} // namespace corvel
