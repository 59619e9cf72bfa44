/*
 * Text values own their string, and equality looks at kind and text, not at the location.
 */
#include "zem/value/StringValue.h"

#include "zem/base/Assert.h"

namespace zem {

bool StringValue::getString(std::wstring* out) const {
    ZEM_ASSERT_MSG(out != nullptr, L"o_val");
    *out = m_text;
    return true;
}

std::unique_ptr<Value> StringValue::clone() const {
    std::unique_ptr<StringValue> copy = std::make_unique<StringValue>(m_text);
    copy->location() = location();
    return copy;
}

bool StringValue::equals(const Value* other) const {
    return other && other->kind() == KIND_STRING && static_cast<const StringValue*>(other)->m_text == m_text;
}

// A negative length means that text ends at its first NUL. Otherwise exactly length characters are
// taken, embedded NULs included, so text must hold at least that many.
std::unique_ptr<StringValue> createStringValue(const wchar_t* text, int length) {
    ZEM_ASSERT_MSG(text != nullptr, L"string");
    if (length < 0)
        return std::make_unique<StringValue>(std::wstring(text));
    return std::make_unique<StringValue>(std::wstring(text, static_cast<size_t>(length)));
}

std::unique_ptr<StringValue> createStringValue(const std::wstring& text) {
    return std::make_unique<StringValue>(text);
}

} // namespace zem
