/*
 * The base class doubles as the null value: its getters assert the out pointer and report false
 * without writing to it, and its clone is another null with the same location.
 */
#include "zem/value/Value.h"

#include "zem/base/Assert.h"

namespace zem {

namespace {
// Indexed by kind number, so the order must follow the KIND_ constants.
const wchar_t* const KIND_NAMES[] = {L"Null",   L"Boolean", L"Integer", L"Real",
                                     L"String", L"RegExp",  L"List",    L"Dictionary"};
}

const wchar_t* getValueKindName(int32_t kind) {
    // With eight names, kinds 0 to 7 are looked up, while -1 and 8 give Unknown.
    if (kind < 0 || kind >= static_cast<int32_t>(sizeof(KIND_NAMES) / sizeof(KIND_NAMES[0])))
        return L"Unknown";
    return KIND_NAMES[kind];
}

bool Value::getBool(bool* out) const {
    ZEM_ASSERT_MSG(out != nullptr, L"o_val");
    return false;
}

bool Value::getInt(int* out) const {
    ZEM_ASSERT_MSG(out != nullptr, L"o_val");
    return false;
}

bool Value::getDouble(double* out) const {
    ZEM_ASSERT_MSG(out != nullptr, L"o_val");
    return false;
}

bool Value::getString(std::wstring* out) const {
    ZEM_ASSERT_MSG(out != nullptr, L"o_val");
    return false;
}

std::unique_ptr<Value> Value::clone() const {
    std::unique_ptr<Value> copy = std::make_unique<Value>();
    copy->m_location = m_location;
    return copy;
}

// Null carries no payload, so the kind alone decides.
bool Value::equals(const Value* other) const {
    return other && other->kind() == KIND_NULL;
}

std::unique_ptr<Value> createNullValue() {
    return std::make_unique<Value>();
}

} // namespace zem
