// Joining the itemizer's neighbouring items, in one pass over them.
#pragma once
#include <windows.h>
#include <usp10.h>

#include <cstddef>
#include <vector>

namespace corvel {

// Walks the items (the last one is the itemizer's end mark) pair by pair: where
// mergeable(previous, current, combinedLength) holds, current is dropped into previous,
// whose script becomes SCRIPT_UNDEFINED, and the walk goes on with the pair after it, so a
// merged item is not merged again in the same pass. Items are moved down in place: erasing
// each merged one made a line of many items cost the square of their count.
template <typename Mergeable> void mergeItemPairs(std::vector<SCRIPT_ITEM>& items, Mergeable mergeable) {
    const size_t count = items.size();
    if (count < 2)
        return;
    size_t kept = 0; // the last item kept
    size_t next = 1; // the next one to look at
    while (next + 1 < count) {
        SCRIPT_ITEM& previous = items[kept];
        const int combined = items[next + 1].iCharPos - previous.iCharPos;
        if (mergeable(previous, items[next], combined)) {
            previous.a.eScript = SCRIPT_UNDEFINED;
            items[++kept] = items[next + 1];
            next += 2;
        } else {
            items[++kept] = items[next];
            next += 1;
        }
    }
    while (next < count)
        items[++kept] = items[next++];
    items.resize(kept + 1);
}

} // namespace corvel
