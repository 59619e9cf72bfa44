/*
 * Keeps entries in a list, in the order their keys were first set, with a map from key text to
 * list position for lookup. The map's keys are views of the text inside the list entries, so a map
 * key must go before its entry does. The dictionary owns its values until take() hands one out,
 * and leaves work on whole trees to ValueTreeAccess.
 */
#include "zem/value/DictionaryValue.h"

#include "value/ValueTreeAccess.h"
#include "zem/base/Assert.h"

#include <utility>
#include <vector>

namespace zem {

DictionaryValue::~DictionaryValue() {
    clear();
}

std::unique_ptr<Value> DictionaryValue::clone() const {
    return ValueTreeAccess::cloneTree(this);
}

std::unique_ptr<DictionaryValue> DictionaryValue::cloneDictionary() const {
    // cloneTree copies a dictionary root, whatever class derives from it, as a plain dictionary.
    return std::unique_ptr<DictionaryValue>(static_cast<DictionaryValue*>(ValueTreeAccess::cloneTree(this).release()));
}

bool DictionaryValue::equals(const Value* other) const {
    return ValueTreeAccess::equalTrees(this, other);
}

// A key already present keeps its place: setting a, b and then a again leaves the order a, b, with
// the new value under a.
void DictionaryValue::set(const std::wstring& key, std::unique_ptr<Value> value, int32_t keyToken) {
    ZEM_ASSERT_MSG(value != nullptr, L"value != NULL");
    KeyMap::iterator found = m_keys.find(std::wstring_view(key));
    if (found != m_keys.end()) {
        DictionaryEntry& entry = *found->second;
        entry.keyToken = keyToken;
        if (entry.value == value) {
            // The node this entry holds, wrapped a second time by a caller: the entry stays
            // its one owner, and the second wrapper must not delete it.
            value.release();
            return;
        }
        entry.value = std::move(value);
        return;
    }
    m_list.push_back(DictionaryEntry{key, std::move(value), keyToken});
    EntryList::iterator added = std::prev(m_list.end());
    try {
        // The view must be of the entry's own key, since the caller's string may be gone after
        // this call. If the insertion throws, the entry is removed again, so list and map still
        // agree.
        m_keys.emplace(std::wstring_view(added->key), added);
    } catch (...) {
        m_list.pop_back();
        throw;
    }
}

Value* DictionaryValue::find(const std::wstring& key) const {
    KeyMap::const_iterator found = m_keys.find(std::wstring_view(key));
    return found == m_keys.end() ? nullptr : found->second->value.get();
}

Value* DictionaryValue::findTyped(const std::wstring& key, int32_t kind) const {
    Value* value = find(key);
    return value && value->kind() == kind ? value : nullptr;
}

void DictionaryValue::clear() {
    std::vector<std::unique_ptr<Value>> pending;
    // Reserving first means a failed allocation throws before any value has been moved out of its
    // entry.
    pending.reserve(m_list.size());
    for (DictionaryEntry& entry : m_list)
        pending.push_back(std::move(entry.value));
    m_keys.clear();
    m_list.clear();
    ValueTreeAccess::destroyAll(pending);
}

bool DictionaryValue::erase(const std::wstring& key) {
    // The value taken out is destroyed at the end of this statement.
    return take(key) != nullptr;
}

std::unique_ptr<Value> DictionaryValue::take(const std::wstring& key) {
    KeyMap::iterator found = m_keys.find(std::wstring_view(key));
    if (found == m_keys.end())
        return nullptr;
    EntryList::iterator entry = found->second;
    std::unique_ptr<Value> value = std::move(entry->value);
    m_keys.erase(found); // before the entry whose key text the map's key views
    m_list.erase(entry);
    return value;
}

// Copies other's entries into this dictionary; for a key in both, other's value wins but the entry
// keeps its place here.
void DictionaryValue::adopt(const DictionaryValue& other) {
    if (&other == this)
        return;
    for (const DictionaryEntry& entry : other)
        set(entry.key, entry.value->clone(), 0);
}

std::unique_ptr<DictionaryValue> createDictionaryValue() {
    return std::make_unique<DictionaryValue>();
}

} // namespace zem
