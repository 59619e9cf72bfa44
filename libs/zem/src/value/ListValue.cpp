/*
 * Holds an ordered sequence of values that it owns and hands out as plain pointers. Copying,
 * comparing and destroying whole trees goes through ValueTreeAccess.
 */
#include "zem/value/ListValue.h"

#include "value/ValueTreeAccess.h"
#include "zem/base/Assert.h"
#include "zem/value/DictionaryValue.h"
#include "zem/value/ValueException.h"

#include <utility>

namespace zem {

ListValue::~ListValue() {
    std::vector<std::unique_ptr<Value>> pending;
    // The swap leaves the list empty before destroyAll() starts on its items.
    pending.swap(m_items);
    ValueTreeAccess::destroyAll(pending);
}

std::unique_ptr<Value> ListValue::clone() const {
    return ValueTreeAccess::cloneTree(this);
}

std::unique_ptr<ListValue> ListValue::cloneList() const {
    // cloneTree copies a list root, whatever class derives from it, as a plain list.
    return std::unique_ptr<ListValue>(static_cast<ListValue*>(ValueTreeAccess::cloneTree(this).release()));
}

bool ListValue::equals(const Value* other) const {
    return ValueTreeAccess::equalTrees(this, other);
}

void ListValue::append(std::unique_ptr<Value> value) {
    ZEM_ASSERT_MSG(value != nullptr, L"val != NULL");
    m_items.push_back(std::move(value));
}

Value* ListValue::at(size_t index) const {
    // A bad index is a caller's mistake here, while getDictionaryAt() reports it with an
    // exception.
    ZEM_ASSERT(index < m_items.size());
    return m_items[index].get();
}

DictionaryValue* ListValue::getDictionaryAt(unsigned index) const {
    if (index >= m_items.size())
        throw ListIndexNotFoundValueException(this, index);
    Value* item = m_items[index].get();
    // The kind is tested before the cast, and failing either gives null, so both cases end in the
    // same exception.
    DictionaryValue* dict = item->kind() == KIND_DICTIONARY ? dynamic_cast<DictionaryValue*>(item) : nullptr;
    if (!dict)
        throw InvalidTypeInListValueException(item, KIND_DICTIONARY, this, index);
    return dict;
}

std::unique_ptr<ListValue> createListValue() {
    return std::make_unique<ListValue>();
}

} // namespace zem
