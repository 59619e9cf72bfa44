/*
 * Shares expressions through one cache, created on first use. Pattern, options and global flag
 * together form the key, so one pattern under two option sets takes two entries.
 */
#include "corvel/text/RegExCache.h"

#include "corvel/text/SharedCache.h"

#include <tuple>

namespace corvel {

namespace {

typedef std::tuple<std::wstring, uint32_t, uint8_t> Key;

SharedCache<Key, RegEx>& cache() {
    static SharedCache<Key, RegEx> instance;
    return instance;
}

} // namespace

RegExPtr RegExCache::get(const std::wstring& pattern, uint32_t options, uint8_t globalFlag) {
    return cache().get(Key(pattern, options, globalFlag), [&] { return RegEx::create(pattern, options, globalFlag); });
}

size_t RegExCache::prune() {
    return cache().prune();
}

} // namespace corvel
