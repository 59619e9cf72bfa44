// One style for every unit: the layout benches time the itemizing, breaking and shaping of
// text, which styles would only split further.
#pragma once
#include "corvel/ui/afUnicode.h"

namespace bench {

class PlainStyles : public corvel::afUnicodeStyleProvider {
public:
    const corvel::afUnicodeStyle& styleFor(uint16_t) override { return m_style; }

private:
    corvel::afUnicodeStyle m_style{0xFFFFFFFF, 0xFF000000, 0, 0};
};

} // namespace bench
