// The line breaker's attributes (SCRIPT_LOGATTR bytes, one a unit) of items broken before. A
// line with a unit outside the simple scripts (a word of Arabic or Hebrew, a joined emoji, a
// combining mark) goes through the itemizer and the breaker, and a window of wrapped JSON with
// such a word in each object is hundreds of short items, the same few over and over, each a
// quarter of a microsecond to break under Wine: a key that moved the words of a view's rows
// broke them all again.
#pragma once
#include "corvel/ui/ItemMemory.h"

#include <cstdint>
#include <vector>

namespace corvel {

class BreakMemory : public ItemMemory<std::vector<uint8_t>, 32> {};

} // namespace corvel
