// A document's scopes: each distinct (grammar rule, parent scope) pair once, named by a
// 16-bit index that the parser's line results refer to. Index 0 is the root scope,
// named after the document's grammar.
#pragma once
#include "corvel/document/DocumentScope.h"
#include "zem/base/Allocator.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvel {

class Document;

class DocumentScopeStore {
public:
    explicit DocumentScopeStore(Document* document);
    ~DocumentScopeStore();
    DocumentScopeStore(const DocumentScopeStore&) = delete;
    DocumentScopeStore& operator=(const DocumentScopeStore&) = delete;

    DocumentScope* createRoot(uint16_t ruleId, const wchar_t* name);
    // The scope of (rule, parent), created on first use. The name takes no part in the
    // key; a parent index beyond the store gives a scope without parent.
    DocumentScope* intern(uint16_t ruleId, uint16_t parentIndex, const wchar_t* name);
    // The scope of (rule, parent, name), for a rule whose name is made from the text it
    // matched: each name it takes is a scope of its own.
    DocumentScope* internNamed(uint16_t ruleId, uint16_t parentIndex, const std::wstring& name);
    // Null when the index is not in the store. Safe beside a thread that adds scopes (a
    // worker parsing a copy of a long line outside the document's lock): a scope is in
    // place before its index is counted in, and scopes never move.
    DocumentScope* getScope(uint16_t index) const;
    size_t size() const { return m_count.load(std::memory_order_acquire); }
    void clear();
    // Unique in the process to this store's contents since its last clear: a cache of its
    // indices stays good while the epoch does.
    uint32_t getEpoch() const { return m_epoch; }

    // For tests: the node pool's chunks and its spare empty ones.
    size_t getPoolChunkCount() const { return m_pool.blockCount(); }
    int getPoolSpareCount() const { return m_pool.supplyDepot(); }

private:
    typedef zem::TAllocator<sizeof(DocumentScope), 40, 2> NodePool;

    DocumentScope* create(uint16_t rootId, uint16_t ruleId, DocumentScope* parent, const wchar_t* name);

    Document* m_document;
    NodePool m_pool;
    static constexpr size_t CHUNK_BITS = 8;
    static constexpr size_t CHUNK_SIZE = size_t(1) << CHUNK_BITS;
    static constexpr size_t MAX_SCOPES = 0x10000;
    // Entry i has index i; nodes from m_pool. Chunks are made as needed and kept until the
    // store ends.
    std::atomic<DocumentScope**> m_chunks[MAX_SCOPES / CHUNK_SIZE] = {};
    std::atomic<uint32_t> m_count{0};
    std::unordered_map<uint32_t, uint16_t> m_interned; // (rule << 16) + parent + 1, or the root's rule
    // Units: the rule, the parent, then the name.
    std::unordered_map<std::wstring, uint16_t> m_internedNamed;
    uint32_t m_epoch;
};

} // namespace corvel
