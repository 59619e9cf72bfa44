/*
 * One class serves booleans, integers and reals through a shared payload, with kind() telling
 * which member to read. The getters, clone and equals go by kind first, so nothing is converted
 * between the three.
 */
#include "zem/value/ScalarValue.h"

#include "zem/base/Assert.h"

namespace zem {

bool ScalarValue::getBool(bool* out) const {
    ZEM_ASSERT_MSG(out != nullptr, L"o_val");
    if (kind() != KIND_BOOLEAN)
        return false;
    *out = m_payload.b;
    return true;
}

bool ScalarValue::getInt(int* out) const {
    ZEM_ASSERT_MSG(out != nullptr, L"o_val");
    if (kind() != KIND_INTEGER)
        return false;
    *out = m_payload.i;
    return true;
}

// An integer 3 gives false here and leaves out untouched, so callers must look at the result
// first.
bool ScalarValue::getDouble(double* out) const {
    ZEM_ASSERT_MSG(out != nullptr, L"o_val");
    if (kind() != KIND_REAL)
        return false;
    *out = m_payload.d;
    return true;
}

std::unique_ptr<Value> ScalarValue::clone() const {
    std::unique_ptr<ScalarValue> copy;
    switch (kind()) {
    case KIND_BOOLEAN:
        copy.reset(new ScalarValue(BooleanTag(), m_payload.b));
        break;
    case KIND_INTEGER:
        copy = std::make_unique<ScalarValue>(m_payload.i);
        break;
    default:
        copy = std::make_unique<ScalarValue>(m_payload.d);
        break;
    }
    copy->location() = location();
    return copy;
}

bool ScalarValue::equals(const Value* other) const {
    // Equal kinds are required before the cast, so integer 1 does not equal real 1.0.
    if (!other || other->kind() != kind())
        return false;
    const ScalarValue* scalar = static_cast<const ScalarValue*>(other);
    switch (kind()) {
    case KIND_BOOLEAN:
        return m_payload.b == scalar->m_payload.b;
    case KIND_INTEGER:
        return m_payload.i == scalar->m_payload.i;
    default:
        // Plain double comparison: NaN differs even from its own clone, while 0.0 equals -0.0.
        return m_payload.d == scalar->m_payload.d;
    }
}

std::unique_ptr<ScalarValue> createBoolValue(bool value) {
    // The tagged constructor is private, out of make_unique's reach.
    return std::unique_ptr<ScalarValue>(new ScalarValue(ScalarValue::BooleanTag(), value));
}

} // namespace zem
