/*
 * A lookup-only dictionary laid over a stack of owned layers, where the layer added last wins. The
 * lookups let findLayer choose the topmost layer that has the key, then fetch the value from that
 * layer alone; set and clone throw.
 */
#include "corvel/config/DictionaryValueMerger.h"

#include "zem/base/Exception.h"

#include <utility>

namespace corvel {

DictionaryValueMerger::~DictionaryValueMerger() = default;

void DictionaryValueMerger::addLayer(std::unique_ptr<zem::AbstractDictionaryValue> layer) {
    m_layers.push_back(std::move(layer));
}

void DictionaryValueMerger::set(const std::wstring&, std::unique_ptr<zem::Value>, int32_t) {
    throw zem::NotImplementedException(L"Not implemented");
}

std::unique_ptr<zem::Value> DictionaryValueMerger::clone() const {
    throw zem::NotImplementedException(L"Not implemented");
}

// Searches from the last layer down and skips null ones: a key in layers 0 and 2 gives 2. The
// index is signed so the loop can run past 0 and end, also when there are no layers.
std::ptrdiff_t DictionaryValueMerger::findLayer(const std::wstring& key) const {
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(m_layers.size()) - 1; i >= 0; --i) {
        const zem::AbstractDictionaryValue* layer = m_layers[static_cast<size_t>(i)].get();
        if (layer && layer->find(key))
            return i;
    }
    return -1;
}

zem::Value* DictionaryValueMerger::findInLayers(const std::wstring& key, size_t* outLayer) const {
    std::ptrdiff_t index = findLayer(key);
    if (index < 0)
        return nullptr;
    // Written only when a layer has the key; otherwise the caller's variable keeps its value.
    if (outLayer)
        *outLayer = static_cast<size_t>(index);
    return m_layers[static_cast<size_t>(index)]->find(key);
}

zem::Value* DictionaryValueMerger::findTypedInLayers(const std::wstring& key, int32_t kind, size_t* outLayer) const {
    std::ptrdiff_t index = findLayer(key);
    if (index < 0)
        return nullptr;
    if (outLayer)
        *outLayer = static_cast<size_t>(index);
    // The kind plays no part in choosing the layer, so lower layers are not asked when the chosen
    // one holds another kind.
    return m_layers[static_cast<size_t>(index)]->findTyped(key, kind);
}

zem::Value* DictionaryValueMerger::findTyped(const std::wstring& key, int32_t kind) const {
    return findTypedInLayers(key, kind, nullptr);
}

zem::Value* DictionaryValueMerger::find(const std::wstring& key) const {
    return findInLayers(key, nullptr);
}

} // namespace corvel
