// A layout context for the layout fuzzers: in the tests' monospaced face, or in a
// proportional one, whose kerning moves letters by their pairs.
#pragma once
#include "support/MonoFace.h"

#include "corvel/ui/afUnicodeContext.h"
#include "corvel/ui/afUnicodeFontManager.h"

#include <memory>

namespace fuzz {

inline std::unique_ptr<corvel::afUnicodeContext> makeLayoutContext(bool monospaced) {
    std::unique_ptr<corvel::afUnicodeContext> context;
    if (monospaced) {
        corvel::afUnicodeFontManager& fonts = uitest::monoFontManager();
        context.reset(new corvel::afUnicodeContext(&fonts));
        context->setFontFamily(fonts.getFontGroup({L"CorvelMono"}, uitest::MONO_POINTS), 0, 0);
    } else {
        static corvel::afUnicodeFontManager* fonts = new corvel::afUnicodeFontManager();
        context.reset(new corvel::afUnicodeContext(fonts));
        // A face missing from the system is replaced by a monospaced one: the first installed.
        static const wchar_t* proportional = uitest::proportionalFace(*fonts);
        context->setFontFamily(fonts->getFontGroup({proportional ? proportional : L"Tahoma"}, 10), 0, 0);
    }
    return context;
}

} // namespace fuzz
