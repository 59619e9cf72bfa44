// Items shaped and placed before, kept with the font that shaped them: shaping and placing
// depend on the font, the analysis and the text alone.
#pragma once
#include "corvel/ui/ItemMemory.h"

#include <vector>

namespace corvel {

struct ItemShape {
    SCRIPT_ANALYSIS analysis{}; // as shaping left it
    std::vector<WORD> clusters; // one a unit
    std::vector<WORD> glyphs;
    std::vector<SCRIPT_VISATTR> visattrs;
    std::vector<int> advances;
    std::vector<GOFFSET> offsets;
};

class ShapeMemory : public ItemMemory<ItemShape, 24> {
public:
    typedef ItemShape Shape;
};

} // namespace corvel
