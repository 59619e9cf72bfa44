// Values made once from their key and shared while anything holds them: compiled patterns
// by text and options. Any thread. A value is made outside the lock, so that other keys are
// not held up meanwhile; when two threads make one, the first stored is kept.
#pragma once
#include "zem/thread/CriticalSection.h"

#include <cstddef>
#include <map>
#include <memory>
#include <utility>

namespace corvel {

template <class Key, class Value> class SharedCache {
public:
    // The value held for the key, or the one make() returns; a null one is not kept.
    template <class Make> std::shared_ptr<Value> get(const Key& key, Make make) {
        {
            zem::CriticalSectionLock guard(m_lock);
            auto found = m_values.find(key);
            if (found != m_values.end())
                return found->second;
        }
        std::shared_ptr<Value> made = make();
        if (!made)
            return made;
        zem::CriticalSectionLock guard(m_lock);
        return m_values.insert(std::make_pair(key, std::move(made))).first->second;
    }

    // Lets go of the values that nothing but the cache holds; returns how many are left.
    size_t prune() {
        zem::CriticalSectionLock guard(m_lock);
        for (auto it = m_values.begin(); it != m_values.end();) {
            if (it->second.use_count() == 1)
                it = m_values.erase(it);
            else
                ++it;
        }
        return m_values.size();
    }

private:
    zem::CriticalSection m_lock;
    std::map<Key, std::shared_ptr<Value>> m_values; // guarded by m_lock
};

} // namespace corvel
