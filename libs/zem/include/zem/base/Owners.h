// Lists that own their objects through unique_ptr hand them out only to observe.
#pragma once
#include <memory>
#include <vector>

namespace zem {

// The objects owners holds, in its order: a copy that a caller may keep walking while the
// list itself changes (an object ending during the walk is still the caller's to skip).
template <class T> std::vector<T*> observers(const std::vector<std::unique_ptr<T>>& owners) {
    std::vector<T*> observed;
    observed.reserve(owners.size());
    for (const std::unique_ptr<T>& owner : owners)
        observed.push_back(owner.get());
    return observed;
}

} // namespace zem
