/*
 * Regular expression values hold a pattern and an options string, and a clone takes over the
 * location as well.
 */
#include "zem/value/RegExpValue.h"

namespace zem {

std::unique_ptr<Value> RegExpValue::clone() const {
    std::unique_ptr<RegExpValue> copy = std::make_unique<RegExpValue>(m_pattern, m_options);
    copy->location() = location();
    return copy;
}

// Both strings must match exactly, so options gi and ig differ; locations are ignored and null
// gives false.
bool RegExpValue::equals(const Value* other) const {
    if (!other || other->kind() != KIND_REGEXP)
        return false;
    const RegExpValue* regExp = static_cast<const RegExpValue*>(other);
    return regExp->m_pattern == m_pattern && regExp->m_options == m_options;
}

std::unique_ptr<RegExpValue> createRegExpValue(const std::wstring& pattern, const std::wstring& options) {
    return std::make_unique<RegExpValue>(pattern, options);
}

} // namespace zem
